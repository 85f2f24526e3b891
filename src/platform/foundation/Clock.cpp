/*
 * Supplies the process's real time: wall time from system_clock, converted to a Date counted from
 * 2001, and a separate steady_clock reading for measuring intervals.
 */
#include "platform/foundation/Clock.h"

#include <chrono>

namespace tarn {

Clock& Clock::system() {
  static SystemClock clock;
  return clock;
}

Date SystemClock::now() const {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  return Date::fromSecondsSince1970(std::chrono::duration<double>(sinceEpoch).count());
}

double SystemClock::monotonicSeconds() const {
  const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double>(sinceStart).count();
}

}  // namespace tarn
