#include "practice/IdleTimer.h"

namespace tarn {

IdleTimer& IdleTimer::shared() {
  static IdleTimer* const timer = new IdleTimer();  // never destroyed: views may read it at exit
  return *timer;
}

}  // namespace tarn
