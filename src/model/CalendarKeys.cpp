#include "model/CalendarKeys.h"

#include <algorithm>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/TimeZone.h"

namespace tarn {

CalendarKeys& CalendarKeys::forCurrentThread() {
  thread_local CalendarKeys keys;
  return keys;
}

Date CalendarKeys::startOfDay(Date date) {
  dropIfZoneChanged();
  return keyOf(date, days_, Unit::day);
}

Date CalendarKeys::startOfMonth(Date date) {
  dropIfZoneChanged();
  return keyOf(date, months_, Unit::month);
}

void CalendarKeys::dropIfZoneChanged() {
  const std::uint64_t generation = TimeZone::defaultGeneration();
  if (hasGeneration_ && generation == zoneGeneration_) return;
  zoneGeneration_ = generation;
  hasGeneration_ = true;
  days_ = Intervals{};
  months_ = Intervals{};
}

Date CalendarKeys::keyOf(Date date, Intervals& intervals, Unit unit) {
  const double seconds = Calendar::clamped(date).secondsSinceReferenceDate;
  if (seconds >= intervals.last.start && seconds < intervals.last.end) {
    return Date{intervals.last.start};
  }
  auto after = std::upper_bound(intervals.sorted.begin(), intervals.sorted.end(), seconds,
                                [](double value, const Interval& interval) {
                                  return value < interval.start;
                                });
  if (after != intervals.sorted.begin()) {
    const Interval& candidate = *std::prev(after);
    if (seconds < candidate.end) {
      intervals.last = candidate;
      return Date{candidate.start};
    }
  }

  // Unknown: ask the calendar for the start of this unit and of the next one. Every date in
  // between lies in this unit, since the next one has not begun.
  Calendar& calendar = Calendar::current();
  const Date start = unit == Unit::day ? calendar.startOfDay(Date{seconds})
                                       : calendar.startOfMonth(Date{seconds});
  const Date end = unit == Unit::day ? calendar.startOfDay(calendar.addingDays(start, 1))
                                     : calendar.startOfMonth(calendar.addingMonths(start, 1));
  const Interval interval{start.secondsSinceReferenceDate, end.secondsSinceReferenceDate};
  // At the ends of the supported range the next unit may not exist; such a date is not kept.
  if (!(interval.start <= seconds && seconds < interval.end)) return start;
  if (intervals.sorted.size() >= kMaxIntervals) intervals.sorted.clear();
  auto position = std::upper_bound(intervals.sorted.begin(), intervals.sorted.end(),
                                   interval.start, [](double value, const Interval& known) {
                                     return value < known.start;
                                   });
  intervals.sorted.insert(position, interval);
  intervals.last = interval;
  return start;
}

}  // namespace tarn
