/*
 * Finds day and month starts through the calling thread's current calendar, and turns seconds and
 * minutes into text. Practice-time texts are built from the unsigned size of the total, with the
 * sign put in front.
 */
#include "model/DateFormats.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "model/DurationFormatters.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Log.h"

namespace tarn {
namespace {

// The size of a signed count, without overflow for the most negative one.
std::uint64_t magnitude(std::int64_t value) {
  // Casting before negating keeps the subtraction unsigned, so the most negative value gives 2^63.
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

std::string sign(std::int64_t value) { return value < 0 ? "-" : ""; }

std::string practiceTimeText(std::uint64_t minutes) {
  const std::uint64_t hours = minutes / 60;
  const std::uint64_t rest = minutes % 60;
  if (minutes < 60) return std::to_string(rest) + "m";
  if (rest == 0) return std::to_string(hours) + "h";
  return std::to_string(hours) + "h " + std::to_string(rest) + "m";
}

}  // namespace

Date startOfDay(Date date) { return Calendar::current().startOfDay(date); }

Date startOfMonth(Date date) { return Calendar::current().startOfMonth(date); }

Date startOfDay(std::int64_t daysAgo, Date now) {
  const Calendar& calendar = Calendar::current();
  // The start is taken again after the step because the target day may begin at another clock
  // time, as where a clock change skips midnight.
  return calendar.startOfDay(calendar.addingDays(calendar.startOfDay(now), saturatingNegate(daysAgo)));
}

Date startOfMonth(std::int64_t monthsAgo, Date now) {
  // The calendar answers every month count (it saturates at its range), so the fallback of
  // stepping back 31-day blocks is never needed.
  const Calendar& calendar = Calendar::current();
  return calendar.startOfMonth(calendar.addingMonths(now, saturatingNegate(monthsAgo)));
}

std::string positionalTimeString(double seconds) {
  // The size decides, so -3661 gets an hours field too, while exactly 3600 does not. NaN compares
  // false and takes the second formatter.
  const DurationFormatter& formatter = std::fabs(seconds) > 3600
                                           ? DurationFormatters::hoursMinutesSecondsPositional()
                                           : DurationFormatters::minutesSecondsPositional();
  if (std::optional<std::string> text = formatter.string(seconds)) return *text;
  std::string value;
  if (std::isnan(seconds)) {
    value = "nan";
  } else if (std::isinf(seconds)) {
    value = seconds > 0 ? "inf" : "-inf";
  } else {
    // A finite value fails only when the locale's unit data is missing.
    char text[32];
    // Seventeen significant digits identify a double exactly and need at most 24 characters.
    std::snprintf(text, sizeof text, "%.17g", seconds);
    value = text;
  }
  log::console("Unable to parse time. timeInterval = " + value);
  return std::string();
}

std::string formattedPracticeTime(std::int64_t totalMinutes) {
  return sign(totalMinutes) + practiceTimeText(magnitude(totalMinutes));
}

std::string formattedPracticeTimeWithDays(std::int64_t totalMinutes) {
  const std::uint64_t minutes = magnitude(totalMinutes);
  if (minutes < 1440) return formattedPracticeTime(totalMinutes);
  // For 1505 minutes: 1505 / 1440 is 1 day, the remaining 65 / 60 is 1 hour and 1505 % 60 is 5
  // minutes, so "1d 1h 5m".
  return sign(totalMinutes) + std::to_string(minutes / 1440) + "d " +
         std::to_string(minutes % 1440 / 60) + "h " + std::to_string(minutes % 60) + "m";
}

}  // namespace tarn
