// Calendar: the Gregorian calendar in one time zone, for everything that speaks of days and
// months: the start of a day or a month, stepping by calendar days and months, and the fields of
// an instant. Backed by ICU. The calendar is proleptic Gregorian (no switch to the Julian
// calendar in 1582).
//
// Days are calendar days, never blocks of 86,400 seconds: across a daylight-saving change a day
// is 23 or 25 hours long, and addingDays steps over it without skipping or repeating a day.
// Where a wall-clock time does not exist (the hour skipped in spring, or a zone whose clocks jump
// over midnight) the first instant after the gap is taken; where it occurs twice (the hour
// repeated in autumn) the first occurrence is taken. So startOfDay is always the first instant of
// the day.
//
// Total: every Date gives a result. Dates are clamped to [kEarliest, kLatest] (about 1.58 million
// years either side of 2001) before use; +infinity reads as kLatest, -infinity and NaN as
// kEarliest (NaN has no place in time; the earliest date keeps such a value out of every "recent"
// window). Results of the adding operations are clamped to the same range; start-of results may
// lie up to a month before kEarliest (the start of kEarliest's own month).
//
// Precision: instants pass through ICU as milliseconds since 1970 in double precision, so an
// instant within about a microsecond of a day boundary may count to either side of it. The
// adding operations keep the fraction below a millisecond; the start-of operations give whole
// seconds.
//
// Threads: one Calendar per thread. Its const operations share an ICU calendar and a small
// cache, so one object must not be used from two threads at once. Calendar::current() gives each
// thread its own.
#pragma once

#include <unicode/uversion.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/foundation/Date.h"
#include "platform/foundation/DateComponents.h"
#include "platform/foundation/TimeZone.h"

U_NAMESPACE_BEGIN
class Calendar;
U_NAMESPACE_END

namespace tarn {

class Calendar {
 public:
  /// The supported range of dates (seconds since 2001), see the header comment.
  static constexpr Date kEarliest{-5.0e13};
  static constexpr Date kLatest{5.0e13};

  /// `date` moved into [kEarliest, kLatest]; NaN gives kEarliest.
  static Date clamped(Date date);

  explicit Calendar(const TimeZone& zone);
  Calendar(const Calendar& other);
  Calendar& operator=(const Calendar& other);
  Calendar(Calendar&&) noexcept;
  Calendar& operator=(Calendar&&) noexcept;
  ~Calendar();

  /// This thread's Gregorian calendar in the process's current default zone (TimeZone::current).
  /// The object lives as long as the thread; each call re-binds it to the default zone when that
  /// has changed since the last call.
  static Calendar& current();

  const TimeZone& timeZone() const { return zone_; }

  /// The fields of `date` (clamped) in this calendar's zone.
  DateComponents components(Date date) const;
  /// The instant of the given wall-clock fields; none when a field is out of its range (month
  /// 1 to 12, a day that the month has, hour 0 to 23, minute 0 to 59, second in [0, 60)) or the
  /// year lies outside the supported range. A wall time that the zone skips gives the first
  /// instant after the gap; one that it repeats gives its first occurrence. `weekday` is ignored.
  std::optional<Date> date(const DateComponents& components) const;

  /// The first instant of the calendar day of `date`.
  Date startOfDay(Date date) const;
  /// The first instant of the calendar month of `date` (00:00 on day 1).
  Date startOfMonth(Date date) const;
  /// The same wall-clock time `days` calendar days later (earlier when negative); a time that
  /// does not exist on that day moves past the gap. Saturates at the supported range.
  Date addingDays(Date date, std::int64_t days) const;
  /// The same day of the month and wall-clock time `months` months later (earlier when
  /// negative), the day clamped to the target month's length: Jan 31 + 1 month is Feb 28 or 29.
  /// Saturates at the supported range.
  Date addingMonths(Date date, std::int64_t months) const;
  /// True when both dates lie in the same calendar day.
  bool isDateInSameDay(Date a, Date b) const { return startOfDay(a) == startOfDay(b); }

 private:
  TimeZone zone_;
  std::unique_ptr<icu::Calendar> calendar_;
  std::uint64_t zoneGeneration_ = 0;  // the default zone's generation, for current()
  // The last day startOfDay answered, [dayStart_, dayEnd_): history runs ask for the same day
  // many times in a row.
  mutable double dayStart_ = 0.0;
  mutable double dayEnd_ = 0.0;
};

}  // namespace tarn
