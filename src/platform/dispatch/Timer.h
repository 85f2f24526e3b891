// Timer: the handle of a timer on the main queue (MainQueue::scheduleRepeating, scheduleAfter).
// Destroying the handle or calling cancel() stops the timer: its job never runs again and what
// the job captured is released (at once, or right after the run in progress when cancel() is
// called from inside the timer's own job). Move-only; a moved-from or default Timer is inert.
// cancel() may be called from any thread; the job itself always runs on the main queue.
// A timer that outlives its loop is harmless: cancelling it then only releases the job.
#pragma once

#include <memory>

#include "platform/dispatch/Queue.h"

namespace tarn {

namespace dispatch_detail {
struct TimerState;
}

class Timer {
 public:
  Timer() = default;
  explicit Timer(std::shared_ptr<dispatch_detail::TimerState> state);
  ~Timer();

  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  Timer(Timer&& other) noexcept;
  /// Cancels this timer first, then takes over `other`'s.
  Timer& operator=(Timer&& other) noexcept;

  /// Stops the timer; a second call does nothing.
  void cancel();
  /// True until cancelled; a one-shot timer also stops being active once it has fired.
  bool isActive() const;

 private:
  std::shared_ptr<dispatch_detail::TimerState> state_;
};

}  // namespace tarn
