/*
 * Checks the text that date formatters produce from a pattern or a date style. The expected
 * strings depend on process-wide defaults for locale and time zone, so the tests pin these with
 * scoped objects before calling string(). Dates are built from UTC fields, which makes the instant
 * independent of the machine's zone. Further tests cover defaults that change between calls, a
 * formatter's own locale and zone, and doubles far outside the calendar.
 */
#include "platform/foundation/DateFormatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/foundation/Calendar.h"
#include "support/ScopedLocale.h"
#include "support/ScopedTimeZone.h"

namespace tarn {
namespace {

// Builds the instant for the given UTC fields, with seconds fixed at zero. The calendar's result
// is dereferenced unchecked, so pass only fields that form a real date.
Date utc(int year, int month, int day, int hour = 0, int minute = 0) {
  return *Calendar(TimeZone::utc()).date({year, month, day, hour, minute, 0});
}

TEST(DateFormatter, WritesPatternsAndStylesInEnUs) {
  testing::ScopedLocale locale("en_US");
  // Must match the zone used by utc(): most rows are at midnight, and a zone west of UTC would
  // print the day before.
  testing::ScopedTimeZone zone("UTC");
  struct Case {
    const char* label;
    DateFormatter formatter;
    Date date;
    const char* want;
  };
  Case cases[] = {
      {"numeric", DateFormatter::withPattern("MM/dd/yy"), utc(2024, 3, 15, 12), "03/15/24"},
      {"numeric new year", DateFormatter::withPattern("MM/dd/yy"), utc(2025, 1, 1), "01/01/25"},
      {"month year", DateFormatter::withPattern("MMM yyyy"), utc(2024, 3, 15), "Mar 2024"},
      {"month day year", DateFormatter::withPattern("MMM dd yyyy"), utc(2024, 3, 5), "Mar 05 2024"},
      {"short style", DateFormatter::withDateStyle(DateFormatter::Style::Short), utc(2024, 3, 15), "3/15/24"},
      {"medium style", DateFormatter::withDateStyle(DateFormatter::Style::Medium), utc(2024, 3, 15), "Mar 15, 2024"},
      {"long style", DateFormatter::withDateStyle(DateFormatter::Style::Long), utc(2024, 3, 15), "March 15, 2024"},
      {"full style", DateFormatter::withDateStyle(DateFormatter::Style::Full), utc(2024, 3, 15), "Friday, March 15, 2024"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.formatter.string(c.date), c.want);
  }
}

// "yyyy" is the calendar year; "YYYY" would be the week-based year, which differs around New
// Year (2024-12-30 lies in week 1 of 2025).
TEST(DateFormatter, ShowsTheCalendarYearAroundNewYear) {
  testing::ScopedLocale locale("en_US");
  testing::ScopedTimeZone zone("UTC");
  const DateFormatter numeric = DateFormatter::withPattern("MM/dd/yy");
  const DateFormatter monthYear = DateFormatter::withPattern("MMM yyyy");
  EXPECT_EQ(numeric.string(utc(2024, 12, 30)), "12/30/24");
  EXPECT_EQ(numeric.string(utc(2024, 12, 31, 23, 59)), "12/31/24");
  EXPECT_EQ(monthYear.string(utc(2024, 12, 30)), "Dec 2024");
  EXPECT_EQ(numeric.string(utc(2027, 1, 1)), "01/01/27");  // week 53 of 2026
  EXPECT_EQ(monthYear.string(utc(2027, 1, 2)), "Jan 2027");
}

// Both formatters are created before any scoped default exists, so the differing results show that
// the defaults are read in string(), not at construction.
TEST(DateFormatter, FollowsTheDefaultZoneAndLocaleAtEachCall) {
  const DateFormatter formatter = DateFormatter::withPattern("MM/dd/yy");
  const DateFormatter shortStyle = DateFormatter::withDateStyle(DateFormatter::Style::Short);
  const Date instant = utc(2024, 7, 1, 2);  // June 30 in New York, July 1 in Berlin
  {
    // New York is four hours behind UTC in July, so 02:00 on July 1 is 22:00 on June 30.
    testing::ScopedTimeZone zone("America/New_York");
    EXPECT_EQ(formatter.string(instant), "06/30/24");
  }
  {
    testing::ScopedTimeZone zone("Europe/Berlin");
    EXPECT_EQ(formatter.string(instant), "07/01/24");
    testing::ScopedLocale locale("de_DE");
    // A style, unlike a fixed pattern, also takes field order and separators from the locale.
    EXPECT_EQ(shortStyle.string(instant), "01.07.24");
  }
  testing::ScopedTimeZone zone("UTC");
  testing::ScopedLocale locale("en_US");
  EXPECT_EQ(shortStyle.string(instant), "7/1/24");
}

TEST(DateFormatter, FixedLocaleAndZoneWin) {
  testing::ScopedTimeZone zone("UTC");
  testing::ScopedLocale locale("en_US");
  DateFormatter formatter = DateFormatter::withPattern("MMM dd yyyy");
  formatter.setLocale(Locale::named("de_DE"));
  formatter.setTimeZone(*TimeZone::named("America/New_York"));
  // 02:00 UTC on March 1 is 21:00 the evening before in New York, and 2024 is a leap year. The
  // German month abbreviation brings its own period, though the pattern has none.
  EXPECT_EQ(formatter.string(utc(2024, 3, 1, 2)), "Feb. 29 2024");
}

TEST(DateFormatter, WritesEveryDouble) {
  testing::ScopedLocale locale("en_US");
  testing::ScopedTimeZone zone("UTC");
  const DateFormatter formatter = DateFormatter::withPattern("MM/dd/yy");
  constexpr double kInf = std::numeric_limits<double>::infinity();
  for (double value : {std::nan(""), kInf, -kInf, 1e300, -1e300, 5e-324}) {
    SCOPED_TRACE(value);
    // Values with no usable calendar date must print as their clamped counterpart, so the
    // expectation does not depend on where the limits lie.
    EXPECT_EQ(formatter.string(Date{value}), formatter.string(Calendar::clamped(Date{value})));
    EXPECT_FALSE(formatter.string(Date{value}).empty());
  }
  // The smallest positive double is practically zero, which is the 2001 reference date itself.
  EXPECT_EQ(formatter.string(Date{5e-324}), "01/01/01");
}

}  // namespace
}  // namespace tarn
