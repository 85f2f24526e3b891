// IdleTimer: whether the display may dim and lock while nobody touches it. The practice screen
// disables it while it is shown (its appear action) and enables it again when it goes away, so a
// musician reading the screen from the stand is never locked out. This machine has no display
// sleep of its own to control: the flag is observable state that a renderer may show (a "screen
// kept awake" mark) or ignore. One process-wide instance; main queue only.
#pragma once

#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Publisher.h"

namespace tarn {

class IdleTimer final : public ObservableObject {
 public:
  /// The process's idle timer, made on first use.
  static IdleTimer& shared();

  /// True while a screen keeps the display awake. Starts false.
  bool isIdleTimerDisabled() const { return isIdleTimerDisabled_.get(); }
  void setIdleTimerDisabled(bool isDisabled) { isIdleTimerDisabled_ = isDisabled; }
  Publisher<bool> isIdleTimerDisabledPublisher() const { return isIdleTimerDisabled_.publisher(); }

 private:
  IdleTimer() = default;
  Published<bool> isIdleTimerDisabled_{this, false};
};

}  // namespace tarn
