/*
 * Replaces real time with a clock that moves only as work is run or time is advanced. Jobs for the
 * main queue and virtual serial queues share one schedule; runDue pops them in due order, steps
 * the clock to each due time and runs each job under its own queue's identity. The shared core's
 * mutex guards the schedule but is released before a job runs, so jobs may post, cancel or sync.
 * Once the loop is destroyed, the core can live on in serial queues, marked dead so that later
 * posts are dropped.
 */
#include "platform/dispatch/VirtualMainLoop.h"

#include <cassert>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/dispatch/SerialQueue.h"
#include "platform/dispatch/VirtualCore.h"
#include "platform/foundation/Log.h"

namespace tarn {

namespace {

// How long a thread other than the main thread waits in sync() for a drain to run its job.
constexpr double kForeignSyncTimeout = 60.0;

// Dates near the present are doubles of about 1e-7 s resolution, so a fire computed as
// origin + n * period may land an ulp past the time a test advanced to; anything due within this
// much after the target counts as due.
constexpr double kDueTolerance = 1e-6;

// Passes of discarding at destruction: destroying jobs may post more.
constexpr int kDiscardPasses = 100;

}  // namespace

VirtualMainLoop::VirtualMainLoop(Date start)
    : core_(std::make_shared<dispatch_detail::VirtualCore>(start)) {
  mainLane_ = std::make_shared<dispatch_detail::Lane>(this);
  install();
  // Must follow install(): the queue's constructor looks for the installed loop and would
  // otherwise start a thread.
  global_ = std::make_unique<SerialQueue>("global");
}

VirtualMainLoop::~VirtualMainLoop() {
  global_.reset();
  uninstall();
  {
    std::lock_guard lock(core_->mutex);
    // Set before discarding, so jobs posted by the destructors of discarded jobs are dropped
    // rather than queued.
    core_->isAlive = false;
  }
  for (int pass = 0; pass < kDiscardPasses; ++pass) {
    // Local to the pass but outside the lock: the entries die at the end of each pass with the
    // mutex free, since their destructors may post and so lock it.
    std::vector<dispatch_detail::Entry> discarded;
    {
      std::lock_guard lock(core_->mutex);
      discarded = core_->schedule.removeAll(nullptr);
    }
    if (discarded.empty()) break;
  }
}

VirtualMainLoop* VirtualMainLoop::installed() {
  if (!MainQueue::isInstalled()) return nullptr;
  // Yields null when the installed main queue is of another kind.
  return dynamic_cast<VirtualMainLoop*>(&MainQueue::shared());
}

std::size_t VirtualMainLoop::drain() { return runDue(core_->now()); }

std::size_t VirtualMainLoop::advance(double seconds) {
  const bool isValid = std::isfinite(seconds) && seconds >= 0;
  assert((isValid || std::isnan(seconds) || seconds < 0) && "advance by an infinite time");
  // With asserts disabled, positive infinity also ends up here and counts as 0.
  if (!isValid) seconds = 0;
  const double until = core_->now() + seconds;
  const std::size_t ran = runDue(until);
  // Moves forward only: a job due within the tolerance may already have taken the clock slightly
  // past the target.
  if (core_->now() < until) core_->clock.set(Date{until});
  return ran;
}

std::size_t VirtualMainLoop::advanceTo(Date date) {
  return advance(date.secondsSinceReferenceDate - core_->now());
}

std::size_t VirtualMainLoop::runDue(double until) {
  assert(std::this_thread::get_id() == threadId() && "drain or advance off the main thread");
  assert(!isRunning_ && "drain or advance from inside a job");
  isRunning_ = true;
  // Clears the flag on exceptions too, so the loop can be drained again after a job throws or the
  // limit is hit.
  struct RunningScope {
    bool& flag;
    ~RunningScope() { flag = false; }
  } runningScope{isRunning_};

  std::size_t ran = 0;
  while (true) {
    std::shared_ptr<const Job> job;
    std::shared_ptr<dispatch_detail::Lane> lane;
    {
      std::unique_lock lock(core_->mutex);
      std::optional<dispatch_detail::Entry> entry =
          core_->schedule.popDue(until + kDueTolerance);
      if (!entry) break;
      // Step the clock to the job's due time (never back: an overdue job runs at now).
      if (entry->due > core_->now()) core_->clock.set(Date{entry->due});
      lane = entry->lane;
      job = dispatch_detail::takeJob(*entry, core_->now(), [&](double next, auto l, auto timer) {
        core_->schedule.addTimer(next, std::move(l), std::move(timer));
      });
      // The entry is declared after the lock and would be destroyed before it, so the explicit
      // unlock lets the entry's contents go with the mutex free.
      lock.unlock();
    }
    // A cancelled timer's entry ends here, without counting towards the limit.
    if (!job) continue;
    // With a limit of 3, the fourth job is taken off the schedule but not run, and the exception
    // leaves the rest queued.
    if (++ran > jobLimit_) {
      const std::string message = "VirtualMainLoop: more than " + std::to_string(jobLimit_) +
                                  " jobs in one drain or advance; some job keeps posting work";
      log::console(message);
      throw std::runtime_error(message);
    }
    if (lane == mainLane_) {
      {
        dispatch_detail::QueueChain::Scope scope(this, true);
        (*job)();
      }
      // Dropping the job releases a thread blocked in sync() and frees the captures before the
      // observers run.
      job.reset();
      notifyAfterJob();
    } else {
      // Keeps a sync() from another thread from running this lane's jobs at the same time.
      std::lock_guard running(lane->running);
      dispatch_detail::QueueChain::Scope scope(lane->queue, true);
      (*job)();
      job.reset();
    }
  }
  notifyAfterJob();
  return ran;
}

Date VirtualMainLoop::now() const { return core_->clock.now(); }

VirtualClock& VirtualMainLoop::virtualClock() { return core_->clock; }

const Clock& VirtualMainLoop::clock() const { return core_->clock; }

std::size_t VirtualMainLoop::pendingCount() const {
  std::lock_guard lock(core_->mutex);
  return core_->schedule.size();
}

std::optional<double> VirtualMainLoop::secondsUntilNextDue() const {
  std::lock_guard lock(core_->mutex);
  const std::optional<double> due = core_->schedule.earliestDue();
  if (!due) return std::nullopt;
  // An entry due at 5.0 when the clock reads 7.0 gives 0, not -2.
  return std::max(0.0, *due - core_->now());
}

Queue& VirtualMainLoop::globalQueue() { return *global_; }

void VirtualMainLoop::async(Job job) { core_->post(core_->now(), mainLane_, std::move(job)); }

void VirtualMainLoop::asyncAfter(double seconds, Job job) {
  core_->post(dispatch_detail::dueAfter(core_->now(), seconds), mainLane_, std::move(job));
}

void VirtualMainLoop::asyncAt(double monotonicSeconds, Job job) {
  core_->post(dispatch_detail::dueAt(core_->now(), monotonicSeconds), mainLane_, std::move(job));
}

SyncResult VirtualMainLoop::sync(Job job) {
  const bool isMainThread = std::this_thread::get_id() == threadId();
  // Passing this loop on the main thread refuses a sync from plain test code, or from inside a
  // serial queue's sync called there, since the main queue is already busy beneath both. A serial
  // job started by runDue passes.
  if (dispatch_detail::QueueChain::wouldWaitForItself(this, isMainThread ? this : nullptr)) {
    return dispatch_detail::refuseSync(label());
  }
  if (isMainThread) {
    // Inside a virtual serial queue's job: the main queue's due jobs first, then this one.
    dispatch_detail::QueueChain::Scope scope(this, false);
    core_->runDueOf(mainLane_);
    job();
    return SyncResult::Ran;
  }
  dispatch_detail::SyncWaiter waiter;
  // Only a drain or advance on the main thread can run this, so the caller blocks until one does,
  // the job is discarded or the timeout passes. If the job threw, waitFor rethrows its exception
  // here.
  core_->post(core_->now(), mainLane_, waiter.wrap(std::move(job)));
  if (std::optional<SyncResult> result = waiter.waitFor(kForeignSyncTimeout)) return *result;
  log::console("VirtualMainLoop: sync from another thread was not drained within 60 s");
  assert(false && "sync into the virtual main queue from another thread, but nobody drained");
  return SyncResult::Discarded;
}

void VirtualMainLoop::scheduleTimer(std::shared_ptr<dispatch_detail::TimerState> state,
                                    double firstDue) {
  std::lock_guard lock(core_->mutex);
  // After the loop's end the timer is not queued, so its job never fires.
  if (!core_->isAlive) return;
  core_->schedule.addTimer(firstDue, mainLane_, std::move(state));
}

}  // namespace tarn
