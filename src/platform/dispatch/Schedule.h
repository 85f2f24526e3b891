// Private to platform/dispatch: the pieces every loop and queue here is built from.
// - TimerState: what a Timer handle and the schedule share.
// - Lane: one serial stream of jobs (the main queue, a serial queue) inside a schedule.
// - Schedule: entries ordered by (due time, posting sequence); not locked, its owner locks.
// - QueueChain: per thread, the queues whose jobs are running or waited for there, which answers
//   isCurrent() and detects a sync() that would wait for itself.
// - SyncWaiter: the hand-over between a sync() caller and the queue that runs its job.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dispatch/Queue.h"

namespace tarn::dispatch_detail {

struct TimerState {
  /// A timer whose fire n (n = 1, 2, ...) is due at origin + n * period; a one-shot timer has
  /// period 0.
  TimerState(double periodSeconds, double originSeconds, Job timerJob)
      : period(periodSeconds),
        origin(originSeconds),
        job(std::make_shared<const Job>(std::move(timerJob))) {}

  /// The job to run for one fire, or null once cancelled. The copy keeps the job alive while it
  /// runs, also when it cancels its own timer.
  std::shared_ptr<const Job> currentJob() {
    std::lock_guard lock(mutex);
    return job;
  }
  /// Drops the job; its captures are destroyed outside the lock (their destructors may cancel).
  void cancel() {
    std::shared_ptr<const Job> dropped;
    {
      std::lock_guard lock(mutex);
      dropped = std::move(job);
    }
  }
  bool isActive() {
    std::lock_guard lock(mutex);
    return job != nullptr;
  }

  const double period;  // 0 for a one-shot timer
  const double origin;
  /// The number of the fire scheduled next; touched only under the lock of the schedule that
  /// holds the timer (one schedule per timer).
  double nextFire = 1;
  std::mutex mutex;
  std::shared_ptr<const Job> job;  // guarded by mutex
};

struct Lane {
  explicit Lane(const Queue* owner) : queue(owner) {}
  const Queue* queue;
  /// Held while one of the lane's jobs runs, where several threads could run them (virtual
  /// serial queues, whose jobs run on whichever thread drains or syncs).
  std::mutex running;
};

struct Entry {
  double due = 0.0;
  std::shared_ptr<Lane> lane;
  Job job;                            // empty for timer entries
  std::shared_ptr<TimerState> timer;  // set for timer entries
};

/// The steady clock in seconds, as Clock::system().monotonicSeconds() counts it; read directly so
/// that the global queue's thread never touches a static clock being torn down at exit.
double steadySeconds();
/// Seconds to a due time: NaN and negative delays count as 0.
double dueAfter(double now, double seconds);
/// A deadline as given, NaN counting as `now`.
double dueAt(double now, double deadline);
/// Moves a repeating timer that just fired on to its next fire, skipping fires already past
/// `now`; answers that fire's due time. Computed from the origin, so periods never drift.
double advanceTimer(TimerState& timer, double now);

class Schedule {
 public:
  void add(double due, std::shared_ptr<Lane> lane, Job job);
  void addTimer(double due, std::shared_ptr<Lane> lane, std::shared_ptr<TimerState> timer);

  /// Removes and answers the earliest entry due at or before `limit`.
  std::optional<Entry> popDue(double limit);
  /// Removes and answers the earliest entry of `lane` due at or before `limit`.
  std::optional<Entry> popDueOf(const Lane* lane, double limit);
  /// Removes every entry of `lane` (or all, for nullptr); the caller destroys them unlocked.
  std::vector<Entry> removeAll(const Lane* lane);

  std::optional<double> earliestDue() const;
  bool hasDue(double limit) const { return !entries_.empty() && entries_.begin()->first.first <= limit; }
  std::size_t size() const { return entries_.size(); }

 private:
  std::map<std::pair<double, std::uint64_t>, Entry> entries_;
  std::uint64_t nextSequence_ = 0;
};

/// Answers the job of a popped entry: the entry's own job, the current job of a live timer
/// (rescheduling a repeating one first, through `reschedule`), or null for a cancelled timer.
template <class Reschedule>
std::shared_ptr<const Job> takeJob(Entry& entry, double now, Reschedule&& reschedule) {
  if (!entry.timer) return std::make_shared<const Job>(std::move(entry.job));
  auto job = entry.timer->currentJob();
  if (!job) return nullptr;
  if (entry.timer->period > 0) {
    reschedule(advanceTimer(*entry.timer, now), entry.lane, entry.timer);
  } else {
    entry.timer->cancel();  // a one-shot timer is spent; `job` keeps the job for this run
  }
  return job;
}

class QueueChain {
 public:
  /// Marks `queue` as running on this thread for the scope's life. `startsThread` says the job
  /// runs as if on the queue's own thread (a job a loop picked up), not for a caller that waits
  /// (sync).
  class Scope {
   public:
    Scope(const Queue* queue, bool startsThread);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };

  /// The queue whose job runs innermost on this thread, or nullptr.
  static const Queue* innermost();
  /// True when a sync() into `queue` from here would wait for itself: `queue` is running on this
  /// thread, or runs a job that waits (through sync) for what runs here. `mainOfThisThread` is
  /// the main queue when this is the main thread (it runs below everything else there).
  static bool wouldWaitForItself(const Queue* queue, const Queue* mainOfThisThread);
};

class SyncWaiter {
 public:
  /// Wraps `job` so that its end (or its being discarded unrun) releases wait().
  Job wrap(Job job);
  /// Blocks until the wrapped job ran or was discarded; rethrows its exception.
  SyncResult wait();
  /// As wait(), but gives up after `seconds` (answers nullopt then).
  std::optional<SyncResult> waitFor(double seconds);

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable finished;
    bool isFinished = false;  // guarded by mutex
    bool hasRun = false;      // guarded by mutex
    std::exception_ptr error;
  };
  struct Guard {
    explicit Guard(std::shared_ptr<State> s) : state(std::move(s)) {}
    ~Guard();
    std::shared_ptr<State> state;
  };
  SyncResult result();

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

/// Writes the refusal line and asserts; answers SyncResult::Refused.
SyncResult refuseSync(const std::string& label);

}  // namespace tarn::dispatch_detail
