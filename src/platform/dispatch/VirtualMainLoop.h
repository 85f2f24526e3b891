// VirtualMainLoop: the main loop of tests, on virtual time. While alive it is the installed
// MainQueue and its VirtualClock is the main queue's clock (mainQueue().clock()), so every
// timer, delayed job and tick publisher runs when the test says so and never on its own:
//
//     VirtualMainLoop loop;            // a member of the test fixture, built first
//     model.start();                   // posts work, starts timers
//     loop.drain();                    // runs everything due now
//     loop.advance(1.5);               // runs everything due in the next 1.5 s, in due order
//
// Serial queues built while a VirtualMainLoop is alive, and globalQueue(), are virtual too: they
// get no thread; their jobs go into this loop's schedule and run inside drain() and advance(),
// interleaved with main jobs by due time and posting order, each on its own queue (isCurrent()
// answers for that queue, not the main queue). sync() into such a queue runs inline on the
// caller's thread, after that queue's jobs that are already due. The whole program thus runs on
// the test's thread, deterministically.
//
// Bounded: one drain() or advance() runs at most jobLimit() jobs (200,000 by default) and then
// fails loudly: console line and std::runtime_error naming the limit; a job that keeps posting
// work shows up as that failure instead of a hung test.
//
// Main thread (the thread that built it) for drain and advance; any thread may post.
// Not supported: two loops at once (asserted), drain() from inside a job (asserted).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"

namespace tarn {

class SerialQueue;

namespace dispatch_detail {
struct Lane;
struct VirtualCore;
}

class VirtualMainLoop final : public MainQueue {
 public:
  /// 2024-01-02 00:00:00 UTC (a Tuesday), the default start of the virtual clock.
  static constexpr Date kDefaultStart{725846400.0};
  static constexpr std::size_t kDefaultJobLimit = 200000;

  /// Installs the loop as the main queue, starting its clock at `start`.
  /// Requires: no other main loop is installed.
  explicit VirtualMainLoop(Date start = kDefaultStart);
  /// Uninstalls the loop and discards every job and timer it has not run.
  ~VirtualMainLoop() override;

  /// The installed virtual loop, or nullptr when none is (or a RunLoop is).
  static VirtualMainLoop* installed();

  /// Runs every job that is due now (including what those jobs post that is due now), then calls
  /// the after-job observers once more. Answers how many jobs ran. Throws std::runtime_error
  /// after jobLimit() jobs. Requires: the main thread, not inside a job.
  std::size_t drain();
  /// Moves time forward by `seconds`, running every job and timer fire due by then in due order
  /// and stepping the clock to each one's due time before it runs; the clock ends at start +
  /// seconds. "Due by then" allows one microsecond for rounding, so advancing by 1.0 runs the
  /// thirtieth fire of a 1/30 s timer. Then calls the after-job observers once more. Answers how many jobs ran. Negative
  /// or NaN `seconds` count as 0. Bounded like drain().
  std::size_t advance(double seconds);
  /// advance() up to `date` (nothing but drain() when `date` is not later than now).
  std::size_t advanceTo(Date date);

  /// Current virtual time.
  Date now() const;
  VirtualClock& virtualClock();
  const Clock& clock() const override;

  /// Entries waiting in the schedule (jobs and timers of every virtual queue, due or not;
  /// a cancelled timer counts until its next due time has passed).
  std::size_t pendingCount() const;
  /// Seconds from now until the earliest waiting entry is due (0 when one is due), or absent.
  std::optional<double> secondsUntilNextDue() const;

  std::size_t jobLimit() const { return jobLimit_; }
  void setJobLimit(std::size_t limit) { jobLimit_ = limit; }

  /// The virtual global queue (globalQueue() answers it while this loop is installed).
  Queue& globalQueue();

  void async(Job job) override;
  void asyncAfter(double seconds, Job job) override;
  void asyncAt(double monotonicSeconds, Job job) override;
  /// From a virtual serial queue's job on the main thread: runs the main jobs due now and then
  /// `job`, inline. From another thread: posts and waits up to 60 s for a drain to run it
  /// (then fails with an assert and answers Discarded).
  SyncResult sync(Job job) override;

  /// Internal: the schedule that virtual serial queues post into.
  std::shared_ptr<dispatch_detail::VirtualCore> core() const { return core_; }

 protected:
  void scheduleTimer(std::shared_ptr<dispatch_detail::TimerState> state, double firstDue) override;

 private:
  std::size_t runDue(double until);

  std::shared_ptr<dispatch_detail::VirtualCore> core_;
  std::shared_ptr<dispatch_detail::Lane> mainLane_;
  std::unique_ptr<SerialQueue> global_;
  std::size_t jobLimit_ = kDefaultJobLimit;
  bool isRunning_ = false;
};

}  // namespace tarn
