// Clock: where code that needs "now" asks for it. The system clock reads the real time; a
// VirtualClock is set and advanced by tests and by the virtual-time main loop, so time-driven
// behaviour is tested without waiting. Any thread may read either clock.
#pragma once

#include <atomic>

#include "platform/foundation/Date.h"

namespace tarn {

class Clock {
 public:
  virtual ~Clock() = default;

  /// The present instant (wall-clock time; may jump when the system time is changed).
  virtual Date now() const = 0;
  /// Seconds on a clock that never goes back; only differences are meaningful.
  virtual double monotonicSeconds() const = 0;

  /// The process's real clock.
  static Clock& system();
};

class SystemClock final : public Clock {
 public:
  Date now() const override;
  double monotonicSeconds() const override;
};

/// A clock that moves only when told to. Its monotonic time is its "now" in seconds.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(Date start = Date{}) : now_(start.secondsSinceReferenceDate) {}

  Date now() const override { return Date{now_.load()}; }
  double monotonicSeconds() const override { return now_.load(); }

  void set(Date date) { now_.store(date.secondsSinceReferenceDate); }
  /// Moves the clock forward by `seconds` (a negative value moves it back; tests may want that).
  void advance(double seconds) { set(now() + seconds); }

 private:
  std::atomic<double> now_;
};

}  // namespace tarn
