/*
 * Tests the date helpers that find the start of a day or month, and those that write durations as
 * text. Most date tests set a default time zone, build instants from wall-clock fields with
 * local() and compare them with the helper's result, above all around daylight-saving changes. The
 * zone has to be set before local() or describe() is called, since both read it through
 * Calendar::current(). The text tests use tables of input and expected string, including the
 * extremes of the number range.
 */
#include "model/DateFormats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Log.h"
#include "support/ScopedLocale.h"
#include "support/ScopedTimeZone.h"

namespace tarn {
namespace {

// The instant of a wall-clock time in the current default zone.
Date local(int year, int month, int day, int hour = 0, int minute = 0, double second = 0) {
  // A wall-clock time that can't be resolved is reported here with its fields, and the test goes
  // on with a default Date. ASSERT_TRUE wouldn't compile, as it needs a function that returns
  // void.
  const std::optional<Date> date = Calendar::current().date({year, month, day, hour, minute, second});
  EXPECT_TRUE(date.has_value()) << year << "-" << month << "-" << day << " " << hour << ":" << minute;
  return date.value_or(Date{});
}

// Text for failure messages. Seconds are rounded to whole numbers, so 59.6 prints as 60; don't use
// it to compare instants.
std::string describe(Date date) {
  const DateComponents c = Calendar::current().components(date);
  char text[64];
  std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02.0f", c.year, c.month, c.day, c.hour,
                c.minute, c.second);
  return text;
}

const char* const kZones[] = {"UTC", "America/New_York", "Europe/Berlin"};

// Local days in each zone that matter: both daylight-saving changes (New York 2024-03-10 and
// 2024-11-03, Berlin 2024-03-31 and 2024-10-27; in UTC just ordinary days), month ends, leap
// days and the turn of the year.
struct Day {
  int year;
  int month;
  int day;
};
const Day kDays[] = {{2024, 3, 10}, {2024, 11, 3},  {2024, 3, 31}, {2024, 10, 27},
                     {2024, 2, 29}, {2023, 2, 28},  {2024, 1, 31}, {2024, 4, 30},
                     {2024, 12, 31}, {2025, 1, 1},  {2000, 2, 29}, {2024, 6, 15}};

TEST(DateFormats, StartOfDayIsTheSameForEveryInstantOfTheDay) {
  for (const char* zone : kZones) {
    // Must stay in scope for the whole loop body, because local() and startOfDay() both depend on
    // the default zone.
    testing::ScopedTimeZone zoneForTest(zone);
    for (const Day& d : kDays) {
      SCOPED_TRACE(std::string(zone) + " " + describe(local(d.year, d.month, d.day, 12)));
      const Date start = local(d.year, d.month, d.day);
      // 01:59:59 and 03:00 sit on either side of the hour from 02:00 that the spring change skips,
      // so every time in this list exists on every day in kDays.
      for (const Date instant : {start, local(d.year, d.month, d.day, 0, 0, 1), local(d.year, d.month, d.day, 1, 59, 59),
                                 local(d.year, d.month, d.day, 3, 0), local(d.year, d.month, d.day, 12),
                                 local(d.year, d.month, d.day, 23, 59, 59)}) {
        EXPECT_EQ(startOfDay(instant), start) << describe(instant);
      }
      // The next day starts exactly where this one ends, at its own midnight.
      const Date next = Calendar::current().addingDays(start, 1);
      // A midnight belongs to the day it opens, and the instant 1 ms earlier to the day before.
      // This pins the boundary from both sides.
      EXPECT_EQ(startOfDay(next), next);
      EXPECT_EQ(startOfDay(next - 0.001), start);
      EXPECT_EQ(Calendar::current().components(next).hour, 0);
      EXPECT_EQ(startOfMonth(local(d.year, d.month, d.day, 12)), local(d.year, d.month, 1));
    }
  }
}

TEST(DateFormats, DayLengthsFollowDaylightSavingTime) {
  struct Case {
    const char* zone;
    Day day;
    double hours;
  };
  const Case cases[] = {
      {"America/New_York", {2024, 3, 10}, 23}, {"America/New_York", {2024, 11, 3}, 25},
      {"Europe/Berlin", {2024, 3, 31}, 23},    {"Europe/Berlin", {2024, 10, 27}, 25},
      {"UTC", {2024, 3, 10}, 24},              {"America/New_York", {2024, 3, 11}, 24},
  };
  for (const Case& c : cases) {
    testing::ScopedTimeZone zoneForTest(c.zone);
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.day.month) + "/" + std::to_string(c.day.day));
    const Date noon = local(c.day.year, c.day.month, c.day.day, 12);
    // -1 days ago is tomorrow, so the difference is the length of today. For New York on March 10
    // it must be 23 * 3600 = 82,800 seconds, and on November 3 it must be 90,000.
    EXPECT_EQ(startOfDay(-1, noon) - startOfDay(0, noon), c.hours * 3600);
  }
}

// Day windows count calendar days back from today. Stepping back by 86,400-second blocks would
// skip the 23-hour day or land twice in the 25-hour one; the rows marked so show where.
TEST(DateFormats, StartOfDayDaysAgoStepsByCalendarDays) {
  struct Case {
    const char* zone;
    Day now;
    int hour;
    int minute;
    // Counts back from now: 0 is today and -1 tomorrow. 366 days before 2024-03-01 is 2023-03-01,
    // because February 29 lies between them.
    std::int64_t daysAgo;
    Day want;
  };
  const Case cases[] = {
      {"UTC", {2024, 3, 1}, 0, 30, 1, {2024, 2, 29}},
      {"UTC", {2024, 3, 1}, 12, 0, 0, {2024, 3, 1}},
      {"UTC", {2024, 3, 1}, 12, 0, -1, {2024, 3, 2}},
      {"UTC", {2025, 1, 1}, 0, 0, 1, {2024, 12, 31}},
      {"UTC", {2024, 3, 1}, 12, 0, 366, {2023, 3, 1}},
      // 24 hours before 00:30 on March 11 is 23:30 on March 9 (blocks would skip March 10).
      {"America/New_York", {2024, 3, 11}, 0, 30, 1, {2024, 3, 10}},
      // 24 hours before 23:30 on November 3 is 00:30 on November 3 (blocks would repeat it).
      {"America/New_York", {2024, 11, 3}, 23, 30, 1, {2024, 11, 2}},
      {"America/New_York", {2024, 11, 10}, 23, 30, 7, {2024, 11, 3}},
      {"America/New_York", {2024, 3, 17}, 0, 30, 7, {2024, 3, 10}},
      {"America/New_York", {2024, 3, 10}, 12, 0, -1, {2024, 3, 11}},
      {"Europe/Berlin", {2024, 4, 1}, 0, 30, 1, {2024, 3, 31}},
      {"Europe/Berlin", {2024, 10, 27}, 23, 30, 1, {2024, 10, 26}},
      {"Europe/Berlin", {2024, 3, 1}, 0, 30, 1, {2024, 2, 29}},
      {"Europe/Berlin", {2024, 4, 29}, 23, 59, 29, {2024, 3, 31}},
  };
  for (const Case& c : cases) {
    testing::ScopedTimeZone zoneForTest(c.zone);
    const Date now = local(c.now.year, c.now.month, c.now.day, c.hour, c.minute);
    SCOPED_TRACE(std::string(c.zone) + " " + describe(now) + " minus " + std::to_string(c.daysAgo));
    // local() gives midnight here, as the hour is left at 0, so the result must be the exact start
    // of the wanted day and not just some time within it.
    EXPECT_EQ(startOfDay(c.daysAgo, now), local(c.want.year, c.want.month, c.want.day))
        << describe(startOfDay(c.daysAgo, now));
  }
}

// A window of n days from any hour of any day of a year holds n distinct calendar days, each
// starting at local midnight one calendar day before the next.
TEST(DateFormats, DayWindowsNeverSkipOrRepeatADay) {
  for (const char* zone : kZones) {
    testing::ScopedTimeZone zoneForTest(zone);
    SCOPED_TRACE(zone);
    for (int hour : {0, 1, 12, 23}) {
      // January 1 is in winter time. From 23:30, steps of 24 hours would arrive at 00:30 of the
      // following day once they reach summer time, and so repeat a day; the late hour is there to
      // catch that.
      const Date now = local(2025, 1, 1, hour, 30);
      Date later = startOfDay(0, now);
      for (std::int64_t i = 1; i <= 370; ++i) {
        const Date day = startOfDay(i, now);
        const DateComponents c = Calendar::current().components(day);
        ASSERT_EQ(c.hour, 0) << describe(day);
        ASSERT_EQ(c.minute, 0) << describe(day);
        // Ties each day to the one found in the previous round. Together with the midnight checks
        // this rules out both a gap and a repeat, since either would break the chain.
        ASSERT_EQ(Calendar::current().addingDays(day, 1), later) << describe(day);
        later = day;
      }
      EXPECT_EQ(later, local(2023, 12, 28));  // 370 days before 2025-01-01 (2024 has 366)
    }
  }
}

TEST(DateFormats, StartOfMonthMonthsAgo) {
  struct Case {
    const char* zone;
    Day now;
    int hour;
    // Counts back from the month of now, and -1 is next month. The day of the month must not
    // matter: three months before May 31 is February 1, though February has no 31st that could
    // spill into March.
    std::int64_t monthsAgo;
    Day want;
  };
  const Case cases[] = {
      {"UTC", {2024, 3, 31}, 12, 1, {2024, 2, 1}},
      {"UTC", {2023, 3, 31}, 12, 1, {2023, 2, 1}},
      {"UTC", {2024, 3, 31}, 12, 0, {2024, 3, 1}},
      {"UTC", {2024, 3, 31}, 12, -1, {2024, 4, 1}},
      {"UTC", {2024, 3, 15}, 12, 12, {2023, 3, 1}},
      {"UTC", {2024, 1, 15}, 12, 1, {2023, 12, 1}},
      {"UTC", {2024, 12, 31}, 23, 11, {2024, 1, 1}},
      {"UTC", {2024, 2, 29}, 0, 12, {2023, 2, 1}},
      {"UTC", {2024, 5, 31}, 12, 3, {2024, 2, 1}},
      {"America/New_York", {2024, 3, 31}, 23, 1, {2024, 2, 1}},
      {"America/New_York", {2024, 11, 3}, 1, 0, {2024, 11, 1}},
      {"America/New_York", {2024, 4, 1}, 0, 1, {2024, 3, 1}},
      {"America/New_York", {2024, 12, 31}, 23, 12, {2023, 12, 1}},
      {"Europe/Berlin", {2024, 11, 1}, 0, 1, {2024, 10, 1}},
      {"Europe/Berlin", {2024, 3, 31}, 23, 1, {2024, 2, 1}},
      {"Europe/Berlin", {2024, 10, 31}, 23, 0, {2024, 10, 1}},
      {"Europe/Berlin", {2025, 1, 1}, 0, 1, {2024, 12, 1}},
  };
  for (const Case& c : cases) {
    testing::ScopedTimeZone zoneForTest(c.zone);
    const Date now = local(c.now.year, c.now.month, c.now.day, c.hour);
    SCOPED_TRACE(std::string(c.zone) + " " + describe(now) + " minus " + std::to_string(c.monthsAgo) + " months");
    // The rows at hour 0 on the first of a month lie at the very edge. Berlin's 2024-11-01 00:00
    // is still October 31 in UTC, so month arithmetic done in UTC would give September instead of
    // October.
    EXPECT_EQ(startOfMonth(c.monthsAgo, now), local(c.want.year, c.want.month, c.want.day))
        << describe(startOfMonth(c.monthsAgo, now));
  }
}

TEST(DateFormats, HelpersAreTotalOverOutsideValues) {
  testing::ScopedTimeZone zoneForTest("Europe/Berlin");
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // A result may lie a little before kEarliest, because the month that contains it can begin
  // earlier. 32 days is more than the longest month, so it covers that.
  const double lowest = Calendar::kEarliest.secondsSinceReferenceDate - 32 * 86400.0;
  for (double value : {std::nan(""), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity(), 1e300, -1e300, 0.0}) {
    SCOPED_TRACE(value);
    const Date now{value};
    // kMin has no positive counterpart in 64 bits, so a helper that simply negated the count would
    // overflow. The extreme counts are also combined with NaN and infinite dates, and the result
    // must still be finite and in range.
    for (const Date result : {startOfDay(now), startOfMonth(now), startOfDay(kMax, now), startOfDay(kMin, now),
                              startOfMonth(kMax, now), startOfMonth(kMin, now)}) {
      EXPECT_TRUE(std::isfinite(result.secondsSinceReferenceDate));
      EXPECT_GE(result.secondsSinceReferenceDate, lowest);
      EXPECT_LE(result, Calendar::kLatest);
    }
  }
  // Months and days far back land at the start of the calendar's range.
  EXPECT_EQ(startOfMonth(kMax, Date{0}), startOfMonth(Calendar::kEarliest));
  // A hugely negative count of days ago points to the far future, so it stops at the last day of
  // the range.
  EXPECT_EQ(startOfDay(kMin, Date{0}), startOfDay(Calendar::kLatest));
}

TEST(DateFormats, PositionalTimeStringSwitchesToHoursAboveOneHour) {
  // The digits and separators depend on the locale, so it is fixed for the comparison with literal
  // text.
  testing::ScopedLocale locale("en_US");
  struct Case {
    double seconds;
    const char* want;
  };
  // Hours appear above 3600 seconds and not at it: 3600 is still 60:00, while 3601 becomes
  // 01:00:01. The sign is put in front of the finished text, so -3601 mirrors 3601. Fractions are
  // cut off and not rounded, which is why 59.9 gives 00:59.
  const Case cases[] = {
      {0, "00:00"},         {5, "00:05"},           {59, "00:59"},         {60, "01:00"},
      {420, "07:00"},       {600, "10:00"},         {3599, "59:59"},       {3600, "60:00"},
      {3601, "01:00:01"},   {3661, "01:01:01"},     {86400, "24:00:00"},   {-65, "-01:05"},
      {-3600, "-60:00"},    {-3601, "-01:00:01"},   {59.9, "00:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(positionalTimeString(c.seconds), c.want);
  }
}

TEST(DateFormats, PositionalTimeStringOfANonNumberIsEmptyAndLogged) {
  testing::ScopedLocale locale("en_US");
  // Each of the three calls returns an empty string and logs one line, in call order. The finite
  // 1e300 below takes another path: it is held at the 64-bit maximum of 9,223,372,036,854,775,807
  // seconds, which is 2,562,047,788,015,215 hours, 30 minutes and 7 seconds.
  LogCapture capture;
  EXPECT_EQ(positionalTimeString(std::nan("")), "");
  EXPECT_EQ(positionalTimeString(std::numeric_limits<double>::infinity()), "");
  EXPECT_EQ(positionalTimeString(-std::numeric_limits<double>::infinity()), "");
  EXPECT_EQ(capture.consoleLines(),
            (std::vector<std::string>{"Unable to parse time. timeInterval = nan",
                                      "Unable to parse time. timeInterval = inf",
                                      "Unable to parse time. timeInterval = -inf"}));
  // Huge finite values saturate instead.
  EXPECT_EQ(positionalTimeString(1e300), "2,562,047,788,015,215:30:07");
}

// A minimal stand-alone type, which shows that the list overloads need no more from an element
// than a practiceTime in minutes.
struct Event {
  std::int64_t practiceTime;
};

TEST(DateFormats, FormattedPracticeTime) {
  struct Case {
    std::int64_t minutes;
    const char* want;
    const char* withDays;
  };
  // The short form leaves out zero parts, so 120 is 2h and 1440 is 24h. The form with days does
  // the same below one day, but from 1440 minutes on it writes all three parts: 1500 is one day of
  // 1440 plus 60, hence 1d 1h 0m. A negative value carries one sign at the front. The minimum has
  // a magnitude one larger than the maximum, so its text ends in 8m instead of 7m.
  const Case cases[] = {
      {0, "0m", "0m"},
      {45, "45m", "45m"},
      {59, "59m", "59m"},
      {60, "1h", "1h"},
      {61, "1h 1m", "1h 1m"},
      {65, "1h 5m", "1h 5m"},
      {120, "2h", "2h"},
      {125, "2h 5m", "2h 5m"},
      {725, "12h 5m", "12h 5m"},
      {1439, "23h 59m", "23h 59m"},
      {1440, "24h", "1d 0h 0m"},
      {1500, "25h", "1d 1h 0m"},
      {2881, "48h 1m", "2d 0h 1m"},
      {-1, "-1m", "-1m"},
      {-125, "-2h 5m", "-2h 5m"},
      {-1500, "-25h", "-1d 1h 0m"},
      {std::numeric_limits<std::int64_t>::max(), "153722867280912930h 7m", "6405119470038038d 18h 7m"},
      {std::numeric_limits<std::int64_t>::min(), "-153722867280912930h 8m", "-6405119470038038d 18h 8m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes);
    EXPECT_EQ(formattedPracticeTime(c.minutes), c.want);
    EXPECT_EQ(formattedPracticeTimeWithDays(c.minutes), c.withDays);
  }
}

TEST(DateFormats, PracticeTimeOfEventListsSaturates) {
  // No events add up to zero minutes, which still prints as 0m and not as empty text.
  EXPECT_EQ(formattedPracticeTime(std::vector<Event>{}), "0m");
  EXPECT_EQ(formattedPracticeTime(std::vector<Event>{{1}, {30}, {45}}), "1h 16m");
  EXPECT_EQ(totalPracticeMinutes(std::vector<Event>{{1}, {30}, {45}}), 76);
  const std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // The sum stops at the maximum instead of wrapping to a negative number, and adding the last 5
  // leaves it there.
  EXPECT_EQ(totalPracticeMinutes(std::vector<Event>{{kMax}, {kMax}, {5}}), kMax);
  EXPECT_EQ(formattedPracticeTime(std::vector<Event>{{kMax}, {60}}), "153722867280912930h 7m");
  // Negative entries are added like any other: -30 + 10 gives -20.
  EXPECT_EQ(formattedPracticeTime(std::vector<Event>{{-30}, {10}}), "-20m");
  EXPECT_EQ(formattedPracticeTimeWithDays(std::vector<Event>{{1000}, {500}}), "1d 1h 0m");
}

}  // namespace
}  // namespace tarn
