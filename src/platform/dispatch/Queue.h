// Queue: where work runs. Every queue of the program (the main queue, each serial queue, the
// global queue) is reached through this interface, so code that posts work does not care which
// loop runs it and tests can run all of it on virtual time (see VirtualMainLoop).
//
// Any thread may post to any queue. A job is a std::function<void()>; a queue copies nothing but
// the job and runs each job exactly once, unless the queue is destroyed first (then the job is
// discarded: destroyed without running, on whichever thread drops it).
//
// Lifetimes: a job owns what it captures until it has run or been discarded. Objects that queued
// work reaches are held as shared_ptr; capture them weakly where the work must not keep them
// alive, and check the weak pointer when the job runs:
//     queue.async([weak = weak_from_this()] { if (auto self = weak.lock()) self->refill(); });
//
// Throwing jobs (decided here, for every queue):
// - async/asyncAfter/asyncAt on the main queue: the exception leaves the loop's run(), drain() or
//   advance() call that ran the job. That job is consumed; the jobs behind it stay queued and run
//   on the next call. In the app that ends the program, which is what an unexpected exception
//   should do; in tests it fails the test that drained.
// - The same on a serial or the global queue under a VirtualMainLoop (their jobs run inside the
//   loop's drain() and advance()).
// - The same on a serial queue's own thread: nobody can catch it there, so the queue writes
//   "<label>: job threw: <what>" to the console log and calls std::terminate.
// - sync: the exception is caught where the job ran and rethrown to the caller of sync(); the
//   queue goes on with its next job.
#pragma once

#include <functional>
#include <string>

#include "platform/foundation/Clock.h"

namespace tarn {

using Job = std::function<void()>;

/// What became of a job handed to sync().
enum class SyncResult {
  /// The job ran to its end (or threw; then sync rethrew and did not return this).
  Ran,
  /// The caller was already running on that queue (or on a queue that waits for the caller):
  /// the job did not run. A programming error: asserted in debug builds, logged always.
  Refused,
  /// The queue was destroyed, or its loop stopped for good, before the job ran.
  Discarded,
};

class Queue {
 public:
  virtual ~Queue() = default;

  /// The queue's name, fixed when it was made ("main", "Metronome", "History", "global").
  virtual const std::string& label() const = 0;

  /// Runs `job` later, after every job posted to this queue before it. Any thread. Never runs the
  /// job before returning, also when called on the queue itself.
  virtual void async(Job job) = 0;
  /// Runs `job` once `seconds` have passed on this queue's clock. Jobs run in due-time order;
  /// equal due times run in posting order. Negative and NaN delays count as 0 (the job then
  /// follows the jobs already due); +infinity means never. Any thread.
  virtual void asyncAfter(double seconds, Job job) = 0;
  /// Runs `job` when this queue's clock reaches `monotonicSeconds` (a deadline in clock().
  /// monotonicSeconds() terms; a past deadline is due at once, NaN counts as now). Any thread.
  virtual void asyncAt(double monotonicSeconds, Job job) = 0;

  /// Runs `job` on this queue and returns once it has run, after the jobs already due on this
  /// queue (jobs delayed into the future do not hold it up). Any thread except the queue's own:
  /// sync into the queue one is running on would wait for itself forever, so it is refused
  /// loudly instead (console line "<label>: sync called from inside the queue; refused", assert in
  /// debug builds) and returns SyncResult::Refused. A job that throws: see above.
  /// Not detected: two different queues syncing into each other from their own threads.
  virtual SyncResult sync(Job job) = 0;

  /// True while the calling code runs on this queue: inside one of its jobs, or, for the main
  /// queue, anywhere on the main thread outside other queues' jobs. Any thread.
  virtual bool isCurrent() const = 0;

  /// The clock whose monotonic seconds this queue's deadlines count: the system clock for real
  /// queues, the virtual clock under a VirtualMainLoop.
  virtual const Clock& clock() const = 0;
};

}  // namespace tarn
