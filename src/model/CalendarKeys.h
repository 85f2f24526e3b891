// CalendarKeys: the start of the day and of the month of many dates, fast. The history queries
// group tens of thousands of events by day and by month; asking the calendar for each one costs
// microseconds, so the answers are remembered as intervals: a date inside a known day
// [start of day, start of next day) gets that day's start without a calendar call. The answers
// are exactly startOfDay(date) and startOfMonth(date) (DateFormats.h).
//
// The remembered intervals belong to the process's default time zone; when that changes
// (TimeZone::defaultGeneration) they are dropped. At most kMaxIntervals of each kind are kept;
// beyond that the memory starts over.
//
// Threads: one object per thread (forCurrentThread); an object must not be shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/foundation/Date.h"

namespace tarn {

class CalendarKeys {
 public:
  static constexpr std::size_t kMaxIntervals = 200000;

  /// This thread's instance.
  static CalendarKeys& forCurrentThread();

  CalendarKeys() = default;
  CalendarKeys(const CalendarKeys&) = delete;
  CalendarKeys& operator=(const CalendarKeys&) = delete;

  /// startOfDay(date).
  Date startOfDay(Date date);
  /// startOfMonth(date).
  Date startOfMonth(Date date);

 private:
  struct Interval {
    double start = 0.0;
    double end = 0.0;  // exclusive
  };
  struct Intervals {
    std::vector<Interval> sorted;  // by start, disjoint
    Interval last;                 // the interval of the latest answer
  };
  enum class Unit { day, month };

  Date keyOf(Date date, Intervals& intervals, Unit unit);
  void dropIfZoneChanged();

  std::uint64_t zoneGeneration_ = 0;
  bool hasGeneration_ = false;
  Intervals days_;
  Intervals months_;
};

}  // namespace tarn
