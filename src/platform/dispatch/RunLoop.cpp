/*
 * Runs the main thread's jobs from a schedule that other threads fill under one mutex. Posting
 * adds an entry and wakes run(), which pops one due entry at a time, unlocks to call it and the
 * after-job observers, then locks again. Two conditions carry the signals: wake tells the loop to
 * look again, idle tells waitUntilDrained that nothing was due. The destructor marks the shared
 * core dead, after which posts are discarded.
 */
#include "platform/dispatch/RunLoop.h"

#include <cassert>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/dispatch/Schedule.h"

namespace tarn {

namespace dispatch_detail {

struct RunLoopCore {
  std::mutex mutex;
  std::condition_variable wake;  // a job was posted, or quit() was called
  std::condition_variable idle;  // the loop found nothing due
  Schedule schedule;             // guarded by mutex
  // Set in the constructor before install() and only read afterwards, so it needs no lock.
  std::shared_ptr<Lane> lane;
  bool isAlive = true;         // guarded by mutex
  bool isRunning = false;      // guarded by mutex
  // Covers the after-job observers as well as the job itself.
  bool isExecuting = false;    // guarded by mutex
  bool quitRequested = false;  // guarded by mutex

  void post(double due, Job job) {
    {
      std::lock_guard lock(mutex);
      if (isAlive) {
        schedule.add(due, lane, std::move(job));
      }
    }
    // A discarded job is destroyed here, unlocked.
    job = nullptr;
    wake.notify_all();
  }
};

}  // namespace dispatch_detail

namespace {

double steadyNow() { return dispatch_detail::steadySeconds(); }

std::chrono::steady_clock::time_point timePoint(double seconds) {
  using namespace std::chrono;
  // The cast drops fractions of a tick, so a wait may end slightly early; both waiting loops check
  // the time again.
  return steady_clock::time_point(duration_cast<steady_clock::duration>(duration<double>(seconds)));
}

// Longest single wait, so a far-off due time never overflows the clock's arithmetic.
constexpr double kLongestWait = 3600.0;

}  // namespace

RunLoop::RunLoop() : core_(std::make_shared<dispatch_detail::RunLoopCore>()) {
  // The lane must exist before install(), which makes the loop reachable by other threads.
  core_->lane = std::make_shared<dispatch_detail::Lane>(this);
  install();
}

RunLoop::~RunLoop() {
  uninstall();
  std::vector<dispatch_detail::Entry> discarded;
  {
    std::lock_guard lock(core_->mutex);
    core_->isAlive = false;
    // Entries are moved out and destroyed after the lock is released: a captured object's
    // destructor may post here, which would lock the same mutex.
    discarded = core_->schedule.removeAll(nullptr);
  }
  discarded.clear();
  core_->idle.notify_all();
}

void RunLoop::run() {
  assert(std::this_thread::get_id() == threadId() && "RunLoop::run off the main thread");
  auto core = core_;
  std::unique_lock lock(core->mutex);
  assert(!core->isRunning && "RunLoop::run is not re-entrant");
  core->isRunning = true;
  while (true) {
    // Checked before each pop, so jobs already due stay queued when quit() was called.
    if (core->quitRequested) break;
    const double now = steadyNow();
    std::optional<dispatch_detail::Entry> entry = core->schedule.popDue(now);
    if (!entry) {
      core->idle.notify_all();
      const std::optional<double> due = core->schedule.earliestDue();
      if (due && std::isfinite(*due)) {
        // With now at 0 and a job due at 10000, the loop wakes at 3600, 7200 and 10000, finding
        // nothing due the first two times.
        core->wake.wait_until(lock, timePoint(std::min(*due, now + kLongestWait)));
      } else {
        core->wake.wait(lock);
      }
      continue;
    }
    // Called with the mutex held, so the callback adds a repeating timer's next fire straight to
    // the schedule; scheduleTimer would lock again and deadlock.
    std::shared_ptr<const Job> job = dispatch_detail::takeJob(
        *entry, now, [&](double next, auto lane, auto timer) {
          core->schedule.addTimer(next, std::move(lane), std::move(timer));
        });
    if (!job) continue;
    // Set before unlocking: the entry has left the schedule, and without this flag
    // waitUntilDrained could report Drained while its job runs.
    core->isExecuting = true;
    lock.unlock();
    entry.reset();
    try {
      {
        dispatch_detail::QueueChain::Scope scope(this, true);
        (*job)();
      }
      // Frees the job's captures before the observers run, so they see any changes made by those
      // destructors.
      job.reset();
      notifyAfterJob();
    } catch (...) {
      // Restores the flags so that run() can be called again after the exception. A pending quit
      // request is kept and ends that next call at once.
      lock.lock();
      core->isExecuting = false;
      core->isRunning = false;
      core->idle.notify_all();
      throw;
    }
    lock.lock();
    core->isExecuting = false;
  }
  // Uses up the request, so one quit() ends one run().
  core->quitRequested = false;
  core->isRunning = false;
}

void RunLoop::quit() {
  {
    std::lock_guard lock(core_->mutex);
    core_->quitRequested = true;
  }
  core_->wake.notify_all();
}

WaitResult RunLoop::waitUntilDrained(double timeoutSeconds) {
  const bool isMainThread = std::this_thread::get_id() == threadId();
  assert(!isMainThread && "waitUntilDrained on the main thread would wait for itself");
  if (isMainThread) return WaitResult::TimedOut;
  // An infinite or NaN timeout counts as 0, which gives a single check. Drained is tested before
  // the deadline, so even that check can succeed.
  const double deadline = steadyNow() + (std::isfinite(timeoutSeconds) ? timeoutSeconds : 0.0);
  std::unique_lock lock(core_->mutex);
  while (true) {
    if (!core_->isExecuting && !core_->schedule.hasDue(steadyNow())) return WaitResult::Drained;
    if (steadyNow() >= deadline) return WaitResult::TimedOut;
    // The loop announces idleness when it finds nothing due; a short cap also catches jobs that
    // fall due while nobody runs the loop.
    core_->idle.wait_until(lock, timePoint(std::min(deadline, steadyNow() + 0.05)));
  }
}

void RunLoop::async(Job job) { core_->post(steadyNow(), std::move(job)); }

void RunLoop::asyncAfter(double seconds, Job job) {
  core_->post(dispatch_detail::dueAfter(steadyNow(), seconds), std::move(job));
}

void RunLoop::asyncAt(double monotonicSeconds, Job job) {
  core_->post(dispatch_detail::dueAt(steadyNow(), monotonicSeconds), std::move(job));
}

SyncResult RunLoop::sync(Job job) {
  const bool isMainThread = std::this_thread::get_id() == threadId();
  // On the main thread the loop names itself as the caller's queue, since code outside any job has
  // no entry in the chain.
  if (dispatch_detail::QueueChain::wouldWaitForItself(this, isMainThread ? this : nullptr)) {
    return dispatch_detail::refuseSync(label());
  }
  dispatch_detail::SyncWaiter waiter;
  core_->post(steadyNow(), waiter.wrap(std::move(job)));
  return waiter.wait();
}

const Clock& RunLoop::clock() const { return Clock::system(); }

void RunLoop::scheduleTimer(std::shared_ptr<dispatch_detail::TimerState> state, double firstDue) {
  {
    std::lock_guard lock(core_->mutex);
    // After destruction began the timer is dropped, just as post() drops jobs.
    if (!core_->isAlive) return;
    core_->schedule.addTimer(firstDue, core_->lane, std::move(state));
  }
  core_->wake.notify_all();
}

}  // namespace tarn
