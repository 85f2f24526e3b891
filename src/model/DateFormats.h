// Date and duration helpers of the model: the start of a day and of a month in the Gregorian
// calendar of the process's current time zone, the start of a day or month some days or months
// back, the clock text of a number of seconds and the practice-time texts of whole minutes. Every
// "today", every day window and every shown practice time goes through these. The shared
// formatters are in DateFormatters.h and DurationFormatters.h.
//
// Days and months are calendar days and months (Calendar, platform/foundation): windows step by
// calendar days, so no day is skipped or repeated across a daylight-saving change. Every input
// gives a result: dates are clamped to the calendar's range, counts saturate.
//
// Threads: any thread; each thread has its own calendar (Calendar::current). "Now" is a
// parameter: callers pass their Clock's now().
#pragma once

#include <concepts>
#include <cstdint>
#include <iterator>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/SaturatingArithmetic.h"

namespace tarn {

/// The first instant (normally 00:00) of the calendar day of `date`.
Date startOfDay(Date date);
/// The first instant of the calendar month of `date` (00:00 on day 1).
Date startOfMonth(Date date);

/// The start of the calendar day `daysAgo` days before the day of `now`: 0 gives the start of
/// today, 1 of yesterday, -1 of tomorrow.
Date startOfDay(std::int64_t daysAgo, Date now);
/// The start of the calendar month `monthsAgo` months before the month of `now`: 0 gives the
/// start of this month, 1 of the previous one (on March 31 that is February 1), 12 of the same
/// month a year earlier, -1 of the next one.
Date startOfMonth(std::int64_t monthsAgo, Date now);

/// Clock text, every field of two digits at least: above 3,600 seconds hours, minutes and seconds
/// ("01:00:01"); otherwise minutes and seconds ("60:00" for one hour, "07:00", "00:05"). A
/// negative value is "-" and the text of its size ("-01:05"). A value that is not a finite number gives an empty text and the console line
/// "Unable to parse time. timeInterval = " followed by the value ("nan", "inf" or "-inf").
std::string positionalTimeString(double seconds);

/// The practice-time text of a total of whole minutes: below 60 the minutes and "m" ("45m",
/// "0m"); from 60 on the hours and "h", followed by " ", the minutes and "m" unless those are 0
/// ("2h", "2h 5m", "25h"). A negative total is "-" and the text of its size ("-2h 5m"). The
/// unit letters are fixed, in every locale.
std::string formattedPracticeTime(std::int64_t totalMinutes);
/// As formattedPracticeTime, with a days part from 1,440 minutes on, all three parts always
/// written: "1d 0h 0m", "1d 1h 0m"; below 1,440 minutes the text of formattedPracticeTime.
std::string formattedPracticeTimeWithDays(std::int64_t totalMinutes);

/// A list of records with whole minutes of practice (history events).
template <typename Events>
concept PracticeTimeList = requires(const Events& events) {
  { std::begin(events)->practiceTime } -> std::convertible_to<std::int64_t>;
  std::end(events);
};

/// The total of the records' practiceTime, in order, saturating at the range of 64-bit minutes.
template <PracticeTimeList Events>
std::int64_t totalPracticeMinutes(const Events& events) {
  std::int64_t total = 0;
  for (const auto& event : events)
    total = saturatingAdd(total, static_cast<std::int64_t>(event.practiceTime));
  return total;
}

/// formattedPracticeTime of the records' total (an empty list gives "0m").
template <PracticeTimeList Events>
std::string formattedPracticeTime(const Events& events) {
  return formattedPracticeTime(totalPracticeMinutes(events));
}

/// formattedPracticeTimeWithDays of the records' total.
template <PracticeTimeList Events>
std::string formattedPracticeTimeWithDays(const Events& events) {
  return formattedPracticeTimeWithDays(totalPracticeMinutes(events));
}

}  // namespace tarn
