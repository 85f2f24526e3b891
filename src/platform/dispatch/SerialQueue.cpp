/*
 * Runs a queue's jobs through one of two cores, chosen when the queue is built: one with its own
 * thread on the steady clock, or one that posts into a virtual loop's schedule. The public methods
 * turn delays and deadlines into due times on the core's clock and forward to it. The threaded
 * core sleeps until the earliest entry is due and runs jobs with its mutex released, so jobs can
 * post more. The virtual core has no thread: the loop runs its jobs, or a sync caller does so
 * inline. Destroying the queue shuts the core down, which discards waiting entries.
 */
#include "platform/dispatch/SerialQueue.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dispatch/Schedule.h"
#include "platform/dispatch/VirtualCore.h"
#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/foundation/Log.h"

namespace tarn {

namespace dispatch_detail {

struct SerialCore {
  virtual ~SerialCore() = default;
  virtual double now() const = 0;
  virtual void post(double due, Job job) = 0;
  virtual SyncResult sync(Job job) = 0;
  virtual const Clock& clock() const = 0;
  virtual bool isVirtual() const = 0;
  /// Called by the queue's destructor: discard what has not started.
  virtual void shutdown() = 0;
};

namespace {

std::chrono::steady_clock::time_point timePoint(double seconds) {
  using namespace std::chrono;
  return steady_clock::time_point(duration_cast<steady_clock::duration>(duration<double>(seconds)));
}

// Caps a single sleep, so a huge finite due time is never converted to a clock time point, where
// it could overflow. The thread just wakes, finds nothing due and sleeps again.
constexpr double kLongestWait = 3600.0;

// A queue with a thread of its own, on the steady clock.
class ThreadCore final : public SerialCore, public std::enable_shared_from_this<ThreadCore> {
 public:
  ThreadCore(const Queue* queue, std::string label)
      : queue_(queue), label_(std::move(label)), lane_(std::make_shared<Lane>(queue)) {}

  // Separate from the constructor because shared_from_this() needs a shared_ptr that already owns
  // the core. The thread's own reference keeps the core alive when the queue is destroyed from one
  // of its jobs.
  void start() {
    thread_ = std::thread([self = shared_from_this()] { self->runThread(); });
  }

  double now() const override { return steadySeconds(); }

  void post(double due, Job job) override {
    {
      std::lock_guard lock(mutex_);
      if (!isStopping_) schedule_.add(due, lane_, std::move(job));
    }
    job = nullptr;  // a discarded job is destroyed unlocked
    wake_.notify_all();
  }

  // If the queue is stopping, post() destroys the wrapped job unrun, which releases the waiter
  // with Discarded. An exception from the job is caught by the wrapper and rethrown here, so it
  // does not reach runJob's terminate.
  SyncResult sync(Job job) override {
    if (QueueChain::wouldWaitForItself(queue_, nullptr)) return refuseSync(label_);
    SyncWaiter waiter;
    post(now(), waiter.wrap(std::move(job)));
    return waiter.wait();
  }

  const Clock& clock() const override { return Clock::system(); }
  bool isVirtual() const override { return false; }

  void shutdown() override {
    {
      std::lock_guard lock(mutex_);
      isStopping_ = true;
    }
    wake_.notify_all();
    // A thread cannot join itself, so this case must be tested before the join.
    if (std::this_thread::get_id() == thread_.get_id()) {
      thread_.detach();  // destroyed from its own job: the thread ends after that job
    } else if (thread_.joinable()) {
      thread_.join();
    }
  }

 private:
  void runThread() {
    std::unique_lock lock(mutex_);
    while (!isStopping_) {
      const double current = now();
      std::optional<Entry> entry = schedule_.popDue(current);
      if (!entry) {
        const std::optional<double> due = schedule_.earliestDue();
        // An infinite due time never arrives, so the thread waits for a notification alone.
        if (due && std::isfinite(*due)) {
          wake_.wait_until(lock, timePoint(std::min(*due, current + kLongestWait)));
        } else {
          wake_.wait(lock);
        }
        // Every wake-up, spurious or not, goes back to test isStopping_ and look for due work
        // again.
        continue;
      }
      Job job = std::move(entry->job);
      lock.unlock();
      entry.reset();
      runJob(std::move(job));
      lock.lock();
    }
    // Destroying entries can run destructors that post here or release sync callers, so they are
    // moved out under the lock and cleared after it.
    std::vector<Entry> discarded = schedule_.removeAll(nullptr);
    lock.unlock();
    discarded.clear();
  }

  void runJob(Job job) {
    QueueChain::Scope scope(queue_, true);
    try {
      job();
    } catch (const std::exception& error) {
      log::console(label_ + ": job threw: " + error.what());
      std::terminate();
    } catch (...) {
      log::console(label_ + ": job threw: unknown exception");
      std::terminate();
    }
  }

  const Queue* queue_;
  const std::string label_;
  std::shared_ptr<Lane> lane_;
  std::mutex mutex_;
  std::condition_variable wake_;
  Schedule schedule_;        // guarded by mutex_
  bool isStopping_ = false;  // guarded by mutex_
  std::thread thread_;
};

// A queue on a VirtualMainLoop's schedule.
class VirtualSerialCore final : public SerialCore {
 public:
  VirtualSerialCore(const Queue* queue, std::string label, std::shared_ptr<VirtualCore> loop)
      : queue_(queue),
        label_(std::move(label)),
        loop_(std::move(loop)),
        lane_(std::make_shared<Lane>(queue)) {}

  double now() const override { return loop_->now(); }

  void post(double due, Job job) override { loop_->post(due, lane_, std::move(job)); }

  SyncResult sync(Job job) override {
    // Must come before locking the lane: its mutex is not recursive, and a job of this queue
    // already holds it on this thread.
    if (QueueChain::wouldWaitForItself(queue_, nullptr)) return refuseSync(label_);
    // Taken before the loop's mutex, never while holding it; runDue likewise releases the loop's
    // mutex before it locks a lane.
    std::lock_guard running(lane_->running);
    {
      std::lock_guard lock(loop_->mutex);
      if (!loop_->isAlive) return SyncResult::Discarded;
    }
    // False because the caller waits here: a nested sync must still see the queues further out on
    // this thread.
    QueueChain::Scope scope(queue_, false);
    loop_->runDueOf(lane_);
    job();
    return SyncResult::Ran;
  }

  const Clock& clock() const override { return loop_->clock; }
  bool isVirtual() const override { return true; }

  void shutdown() override {
    // Declared outside the locked block, so the jobs are destroyed after the mutex is released.
    std::vector<Entry> discarded;
    {
      std::lock_guard lock(loop_->mutex);
      discarded = loop_->schedule.removeAll(lane_.get());
    }
  }

 private:
  const Queue* queue_;
  const std::string label_;
  std::shared_ptr<VirtualCore> loop_;
  std::shared_ptr<Lane> lane_;
};

}  // namespace

}  // namespace dispatch_detail

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {
  if (VirtualMainLoop* loop = VirtualMainLoop::installed()) {
    core_ = std::make_shared<dispatch_detail::VirtualSerialCore>(this, label_, loop->core());
    return;
  }
  auto core = std::make_shared<dispatch_detail::ThreadCore>(this, label_);
  core->start();
  core_ = std::move(core);
}

SerialQueue::~SerialQueue() { core_->shutdown(); }

void SerialQueue::async(Job job) { core_->post(core_->now(), std::move(job)); }

void SerialQueue::asyncAfter(double seconds, Job job) {
  core_->post(dispatch_detail::dueAfter(core_->now(), seconds), std::move(job));
}

void SerialQueue::asyncAt(double monotonicSeconds, Job job) {
  core_->post(dispatch_detail::dueAt(core_->now(), monotonicSeconds), std::move(job));
}

SyncResult SerialQueue::sync(Job job) { return core_->sync(std::move(job)); }

// Only the innermost queue counts: inside a sync into another queue, this one is not current even
// though its job is still on the stack.
bool SerialQueue::isCurrent() const { return dispatch_detail::QueueChain::innermost() == this; }

const Clock& SerialQueue::clock() const { return core_->clock(); }

bool SerialQueue::isVirtual() const { return core_->isVirtual(); }

}  // namespace tarn
