// RunLoop: the real main loop, the event loop of the main thread. main() builds one on the main
// thread (which it then counts as the main queue's thread), posts start-up work or runs it
// directly, and calls run(), which runs jobs and timers as they fall due until quit() is called.
// While alive it is the installed MainQueue (MainQueue::shared()).
//
// Other threads (the web server's, the audio engine's) may post at any time; a poster may also
// wait until the loop has run everything that is due (waitUntilDrained), for example to send a
// snapshot of what an event changed. Due times count the steady clock (Clock::system()'s
// monotonicSeconds), so changing the system time does not move them.
//
// Not supported: nested run() calls; running it on any thread but the one that built it.
#pragma once

#include <memory>

#include "platform/dispatch/MainQueue.h"

namespace tarn {

namespace dispatch_detail {
struct RunLoopCore;
}

/// Outcome of waiting for the loop.
enum class WaitResult { Drained, TimedOut };

class RunLoop final : public MainQueue {
 public:
  /// Installs this loop as the main queue. Requires: no other main loop is installed.
  RunLoop();
  /// Uninstalls the loop and discards the jobs and timers it has not run (sync callers waiting
  /// on them get SyncResult::Discarded). Main thread.
  ~RunLoop() override;

  /// Runs jobs as they fall due until quit() is called; returns after the job in progress.
  /// After-job observers run after every job. Requires: the main thread, not already running.
  void run();
  /// Makes run() return after the job in progress; when the loop is not running, the next run()
  /// returns at once. Any thread.
  void quit();

  /// Blocks until the loop has no job due and none running, or until `timeoutSeconds` passed.
  /// Jobs delayed into the future do not count. Requires: not the main thread (it would wait for
  /// itself; asserted, and answers TimedOut at once).
  [[nodiscard]] WaitResult waitUntilDrained(double timeoutSeconds);

  void async(Job job) override;
  void asyncAfter(double seconds, Job job) override;
  void asyncAt(double monotonicSeconds, Job job) override;
  /// From another thread: posts and waits (without a deadline) until the loop has run the job.
  SyncResult sync(Job job) override;
  const Clock& clock() const override;

 protected:
  void scheduleTimer(std::shared_ptr<dispatch_detail::TimerState> state, double firstDue) override;

 private:
  std::shared_ptr<dispatch_detail::RunLoopCore> core_;
};

}  // namespace tarn
