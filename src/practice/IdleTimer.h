// IdleTimer: whether the display may dim and lock while nobody touches it. The practice screen
// disables it while it is shown (its appear action) and enables it again when it goes away, so a
// musician reading the screen from the stand is never locked out. The program has no display
// sleep of its own to control: the practice screen puts the flag into its tree (the prop
// "idleTimerDisabled" of its root node), and the page asks the browser for a screen wake lock
// while a displayed node carries it true. One process-wide instance; main queue only.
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
