/*
 * Checks calendar arithmetic in several time zones, mostly through tables that pair an input
 * instant with the expected one. Small helpers turn wall-clock fields in a named zone into
 * instants and instants back into text for failure messages; the expected values are mostly
 * written in UTC so that they do not depend on the zone's rules being tested. The cases gather
 * around daylight-saving changes, leap days, year ends and the limits of the supported range. The
 * last tests change the process-wide default time zone, through a scoped helper or by setting it
 * and resetting it afterwards.
 */
#include "platform/foundation/Calendar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "support/ScopedTimeZone.h"

namespace tarn {
namespace {

TimeZone zone(const char* identifier) {
  const std::optional<TimeZone> found = TimeZone::named(identifier);
  // EXPECT is used because the fatal ASSERT form returns without a value and so cannot stand in a
  // function that returns one. After the failure is recorded, UTC lets the test go on without
  // reading an empty optional.
  EXPECT_TRUE(found.has_value()) << identifier;
  return found.value_or(TimeZone::utc());
}

// The instant of a wall-clock time in `identifier`; fails the test when it is not a valid time.
Date local(const char* identifier, int year, int month, int day, int hour = 0, int minute = 0,
           double second = 0) {
  const std::optional<Date> date =
      Calendar(zone(identifier)).date({year, month, day, hour, minute, second});
  EXPECT_TRUE(date.has_value()) << identifier << " " << year << "-" << month << "-" << day;
  return date.value_or(Date{});
}

// The tables use this for expected instants. utc(2024, 3, 14, 4), for example, is midnight in New
// York on March 14, when the offset is UTC-4.
Date utc(int year, int month, int day, int hour = 0, int minute = 0, double second = 0) {
  return local("UTC", year, month, day, hour, minute, second);
}

std::string describe(const Calendar& calendar, Date date) {
  const DateComponents c = calendar.components(date);
  char text[64];
  // %06.3f pads the seconds to six characters including the point, so 5.5 prints as 05.500. The
  // text is only for messages, so its rounding to milliseconds affects no comparison.
  std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%06.3f", c.year, c.month, c.day,
                c.hour, c.minute, c.second);
  return text;
}

TEST(Calendar, ReadsTheFieldsOfKnownInstants) {
  const Calendar calendar(TimeZone::utc());
  // 2001-01-01 00:00:00 UTC is the reference date; it was a Monday.
  EXPECT_EQ(calendar.components(Date{0}), (DateComponents{2001, 1, 1, 0, 0, 0, 2}));
  // The seventh field is the weekday, counted from Sunday as 1: this Thursday gives 5, and the
  // Monday above gives 2.
  EXPECT_EQ(calendar.components(Date::fromSecondsSince1970(0)),
            (DateComponents{1970, 1, 1, 0, 0, 0, 5}));
  // 2024-03-15 12:34:56.5 UTC, a Friday.
  EXPECT_EQ(calendar.components(Date::fromSecondsSince1970(1710506096.5)),
            (DateComponents{2024, 3, 15, 12, 34, 56.5, 6}));
  // The same instant read in New York: daylight saving began on March 10, so the offset is UTC-4
  // and 12:34 becomes 8:34, with the fraction of a second kept.
  const Calendar newYork(zone("America/New_York"));
  EXPECT_EQ(newYork.components(Date::fromSecondsSince1970(1710506096.5)),
            (DateComponents{2024, 3, 15, 8, 34, 56.5, 6}));
}

// Start of day in three zones, on ordinary days, around both daylight-saving changes, on a leap
// day and across the turn of the year. Each row gives the expected start in UTC.
TEST(Calendar, StartOfDayIsTheFirstInstantOfTheLocalDay) {
  struct Case {
    const char* zone;
    Date date;
    Date wantStart;
  };
  // To read a row, take 2024-03-15 03:00 UTC in New York: that is 23:00 on the 14th, whose
  // midnight in EDT is 04:00 UTC on the 14th. The rows for March 10 start at 05:00 UTC because
  // that midnight still falls in EST, while the next day starts at 04:00, 23 hours later. In the
  // São Paulo row, 01:00 at UTC-2 is 03:00 UTC.
  const Case cases[] = {
      {"UTC", utc(2024, 3, 15, 12), utc(2024, 3, 15)},
      {"UTC", utc(2024, 3, 15, 23, 59, 59.999), utc(2024, 3, 15)},
      {"UTC", utc(2024, 3, 16), utc(2024, 3, 16)},
      {"UTC", utc(2024, 2, 29, 18), utc(2024, 2, 29)},
      {"UTC", utc(2024, 12, 31, 23, 59, 59), utc(2024, 12, 31)},
      {"UTC", utc(2025, 1, 1, 0, 0, 1), utc(2025, 1, 1)},
      // New York: EST is UTC-5, EDT UTC-4; spring forward 2024-03-10, fall back 2024-11-03.
      {"America/New_York", utc(2024, 3, 15, 3), utc(2024, 3, 14, 4)},
      {"America/New_York", utc(2024, 3, 10, 12), utc(2024, 3, 10, 5)},
      {"America/New_York", utc(2024, 3, 11, 3, 59, 59), utc(2024, 3, 10, 5)},
      {"America/New_York", utc(2024, 3, 11, 4), utc(2024, 3, 11, 4)},
      {"America/New_York", utc(2024, 11, 3, 12), utc(2024, 11, 3, 4)},
      {"America/New_York", utc(2024, 11, 4, 4, 59, 59), utc(2024, 11, 3, 4)},
      {"America/New_York", utc(2024, 11, 4, 5), utc(2024, 11, 4, 5)},
      {"America/New_York", utc(2024, 2, 29, 23), utc(2024, 2, 29, 5)},
      {"America/New_York", utc(2025, 1, 1, 3), utc(2024, 12, 31, 5)},
      // Berlin: CET is UTC+1, CEST UTC+2; spring forward 2024-03-31, fall back 2024-10-27.
      {"Europe/Berlin", utc(2024, 3, 31, 12), utc(2024, 3, 30, 23)},
      {"Europe/Berlin", utc(2024, 3, 31, 21, 59, 59), utc(2024, 3, 30, 23)},
      {"Europe/Berlin", utc(2024, 3, 31, 22), utc(2024, 3, 31, 22)},
      {"Europe/Berlin", utc(2024, 10, 27, 12), utc(2024, 10, 26, 22)},
      {"Europe/Berlin", utc(2024, 10, 27, 22, 59, 59), utc(2024, 10, 26, 22)},
      {"Europe/Berlin", utc(2024, 10, 27, 23), utc(2024, 10, 27, 23)},
      {"Europe/Berlin", utc(2024, 2, 28, 23, 30), utc(2024, 2, 28, 23)},
      {"Europe/Berlin", utc(2024, 12, 31, 23, 30), utc(2024, 12, 31, 23)},
      // São Paulo 2018-11-04: clocks jumped from 00:00 to 01:00, so that day began at 01:00.
      {"America/Sao_Paulo", utc(2018, 11, 4, 15), utc(2018, 11, 4, 3)},
  };
  for (const Case& c : cases) {
    const Calendar calendar(zone(c.zone));
    SCOPED_TRACE(std::string(c.zone) + " " + describe(calendar, c.date));
    // Failures print the computed start as wall-clock time in the row's zone, which shows at once
    // whether it is off by an hour or by a day.
    EXPECT_EQ(calendar.startOfDay(c.date), c.wantStart) << describe(calendar, calendar.startOfDay(c.date));
    // The start is a fixed point and lies in the same day.
    EXPECT_EQ(calendar.startOfDay(c.wantStart), c.wantStart);
    EXPECT_TRUE(calendar.isDateInSameDay(c.date, c.wantStart));
  }
}

TEST(Calendar, StartOfMonthIsMidnightOnTheFirst) {
  struct Case {
    const char* zone;
    Date date;
    Date wantStart;
  };
  // The offset must be the one in force on the first of the month, not on the given date. November
  // 30 in New York is in EST, but November 1 was still in EDT, so the month starts at 04:00 UTC.
  // In the last row, 22:30 UTC is 23:30 on October 31 in Berlin, and October 1 began in CEST, at
  // 22:00 UTC on September 30.
  const Case cases[] = {
      {"UTC", utc(2024, 2, 29, 12), utc(2024, 2, 1)},
      {"UTC", utc(2024, 12, 31, 23, 59, 59), utc(2024, 12, 1)},
      {"UTC", utc(2025, 1, 1), utc(2025, 1, 1)},
      // 2024-04-01 02:00 UTC is still March 31 in New York.
      {"America/New_York", utc(2024, 4, 1, 2), utc(2024, 3, 1, 5)},
      {"America/New_York", utc(2024, 4, 1, 4), utc(2024, 4, 1, 4)},
      {"America/New_York", utc(2024, 11, 30, 12), utc(2024, 11, 1, 4)},
      // 2024-10-31 23:30 UTC is already November 1 in Berlin.
      {"Europe/Berlin", utc(2024, 10, 31, 23, 30), utc(2024, 10, 31, 23)},
      {"Europe/Berlin", utc(2024, 10, 31, 22, 30), utc(2024, 9, 30, 22)},
  };
  for (const Case& c : cases) {
    const Calendar calendar(zone(c.zone));
    SCOPED_TRACE(std::string(c.zone) + " " + describe(calendar, c.date));
    EXPECT_EQ(calendar.startOfMonth(c.date), c.wantStart);
  }
}

// Stepping a day at a time through two whole years visits every calendar day exactly once, at
// the same wall-clock time, in each zone: no day is skipped or repeated at a daylight-saving
// change, as stepping by 86,400 seconds would.
TEST(Calendar, AddingDaysVisitsEveryCalendarDayOnce) {
  for (const char* identifier : {"UTC", "America/New_York", "Europe/Berlin", "America/Sao_Paulo"}) {
    SCOPED_TRACE(identifier);
    const Calendar calendar(zone(identifier));
    // With 30 minutes added, the first and last of these times lie half an hour from midnight, so
    // a slip of one hour in the wrong direction changes the day. None of them falls into an hour
    // that is skipped or repeated in these zones during the two years, so each wall time exists
    // exactly once a day.
    for (int hour : {0, 12, 23}) {
      const Date start = *calendar.date({2023, 1, 1, hour, 30, 0});
      Date date = start;
      DateComponents previous = calendar.components(date);
      int failures = 0;
      // 2023 has 365 days and 2024 has 366, so step 731 lands on 2025-01-01. The loop gives up
      // after three failures to keep the output short when the arithmetic is wrong throughout.
      for (int step = 1; step <= 731 && failures < 3; ++step) {
        const Date next = calendar.addingDays(date, 1);
        const DateComponents c = calendar.components(next);
        // Accepts the next day of the same month, the first of the next month, or January 1 of the
        // next year. A repeated day fails all three.
        const bool consecutive =
            (c.day == previous.day + 1 && c.month == previous.month) ||
            (c.day == 1 && (c.month == previous.month + 1 || (c.month == 1 && c.year == previous.year + 1)));
        // São Paulo's midnight did not exist on 2018-11-04 only; in 2023-2024 it has no DST.
        if (!consecutive || c.hour != hour || c.minute != 30) {
          ADD_FAILURE() << "step " << step << ": " << describe(calendar, date) << " -> "
                        << describe(calendar, next);
          ++failures;
        }
        // One jump of `step` days from the start must agree with `step` single days, so no error
        // may build up along the way.
        EXPECT_EQ(calendar.addingDays(start, step), next) << "step " << step;
        previous = c;
        date = next;
      }
      // Goes all the way back in a single jump, which checks negative counts over the same
      // changes.
      EXPECT_EQ(calendar.addingDays(date, -731), start);
    }
  }
}

TEST(Calendar, AddingDaysAcrossDaylightSavingChangesKeepsWallTime) {
  struct Case {
    const char* zone;
    Date from;
    std::int64_t days;
    Date want;
  };
  // Equal wall times mean unequal numbers of seconds. Noon in Berlin on March 30 is 11:00 UTC and
  // noon on the 31st is 10:00 UTC, 23 hours later; across October 27 the step takes 25 hours.
  // Berlin's 02:15 on March 31 falls in the gap and moves to 03:00 CEST, which is 01:00 UTC. Going
  // back 366 days from 2024-03-01 crosses February 29 and so arrives at 2023-03-01.
  const Case cases[] = {
      // New York: the day of 2024-03-10 has 23 hours, that of 2024-11-03 has 25.
      {"America/New_York", local("America/New_York", 2024, 3, 9), 1, local("America/New_York", 2024, 3, 10)},
      {"America/New_York", local("America/New_York", 2024, 3, 10), 1, local("America/New_York", 2024, 3, 11)},
      {"America/New_York", local("America/New_York", 2024, 3, 11, 0, 30), -1, local("America/New_York", 2024, 3, 10, 0, 30)},
      {"America/New_York", local("America/New_York", 2024, 11, 3, 23, 30), -1, local("America/New_York", 2024, 11, 2, 23, 30)},
      {"America/New_York", local("America/New_York", 2024, 11, 3), 1, local("America/New_York", 2024, 11, 4)},
      // 02:30 does not exist on 2024-03-10: the first instant after the gap, 03:00 EDT.
      {"America/New_York", local("America/New_York", 2024, 3, 9, 2, 30), 1, utc(2024, 3, 10, 7)},
      // 01:30 happens twice on 2024-11-03: the first time, in EDT.
      {"America/New_York", local("America/New_York", 2024, 11, 2, 1, 30), 1, utc(2024, 11, 3, 5, 30)},
      {"Europe/Berlin", local("Europe/Berlin", 2024, 3, 30, 12), 1, utc(2024, 3, 31, 10)},
      {"Europe/Berlin", local("Europe/Berlin", 2024, 10, 26, 12), 1, utc(2024, 10, 27, 11)},
      {"Europe/Berlin", local("Europe/Berlin", 2024, 3, 30, 2, 15), 1, utc(2024, 3, 31, 1)},
      {"UTC", utc(2024, 2, 28, 6), 1, utc(2024, 2, 29, 6)},
      {"UTC", utc(2023, 2, 28, 6), 1, utc(2023, 3, 1, 6)},
      {"UTC", utc(2024, 12, 31, 6), 1, utc(2025, 1, 1, 6)},
      {"UTC", utc(2024, 3, 1), -366, utc(2023, 3, 1)},
      // São Paulo 2018-11-04 began at 01:00.
      {"America/Sao_Paulo", local("America/Sao_Paulo", 2018, 11, 3), 1, utc(2018, 11, 4, 3)},
  };
  for (const Case& c : cases) {
    const Calendar calendar(zone(c.zone));
    SCOPED_TRACE(std::string(c.zone) + " " + describe(calendar, c.from) + " + " + std::to_string(c.days));
    EXPECT_EQ(calendar.addingDays(c.from, c.days), c.want)
        << describe(calendar, calendar.addingDays(c.from, c.days));
  }
}

TEST(Calendar, AddingZeroKeepsTheInstantInsideARepeatedHour) {
  const Calendar calendar(zone("America/New_York"));
  const Date secondOneThirty = utc(2024, 11, 3, 6, 30);  // 01:30 EST, the repeat
  // The wall clock reads 01:30 twice that night. Rebuilding the instant from its fields would pick
  // the first, 05:30 UTC, and move the date back an hour, so adding zero has to return its input
  // unchanged.
  EXPECT_EQ(calendar.addingDays(secondOneThirty, 0), secondOneThirty);
  EXPECT_EQ(calendar.addingMonths(secondOneThirty, 0), secondOneThirty);
  // A step other than zero does go through the wall time: the next day has only one 01:30, and
  // that is the result.
  EXPECT_EQ(calendar.addingDays(secondOneThirty, 1), local("America/New_York", 2024, 11, 4, 1, 30));
}

TEST(Calendar, AddingMonthsClampsTheDayToTheTargetMonth) {
  struct Case {
    Date from;
    std::int64_t months;
    Date want;
  };
  // The day is cut back only if the target month is too short: January 31 plus one month is
  // February 29 in 2024 and February 28 in 2023. Negative counts have to borrow from the year.
  // Counted in months with January as 0, 2024 * 12 + 0 - 13 = 24275, which is 2022 * 12 + 11,
  // December 2022.
  const Case cases[] = {
      {utc(2024, 1, 31, 9), 1, utc(2024, 2, 29, 9)},
      {utc(2023, 1, 31, 9), 1, utc(2023, 2, 28, 9)},
      {utc(2024, 3, 31), -1, utc(2024, 2, 29)},
      {utc(2024, 10, 31), 1, utc(2024, 11, 30)},
      {utc(2024, 2, 29), 12, utc(2025, 2, 28)},
      {utc(2024, 2, 29), 48, utc(2028, 2, 29)},
      {utc(2024, 12, 15), 1, utc(2025, 1, 15)},
      {utc(2024, 1, 15), -1, utc(2023, 12, 15)},
      {utc(2024, 1, 15), -13, utc(2022, 12, 15)},
      {utc(2024, 5, 31), -1200, utc(1924, 5, 31)},
      {utc(2000, 2, 29), 1200, utc(2100, 2, 28)},  // 2100 is not a leap year
  };
  const Calendar calendar(TimeZone::utc());
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(calendar, c.from) + " + " + std::to_string(c.months) + " months");
    EXPECT_EQ(calendar.addingMonths(c.from, c.months), c.want)
        << describe(calendar, calendar.addingMonths(c.from, c.months));
  }
  // Wall time survives a daylight-saving change between the two months.
  const Calendar berlin(zone("Europe/Berlin"));
  EXPECT_EQ(berlin.addingMonths(local("Europe/Berlin", 2024, 3, 15, 12), 1),
            local("Europe/Berlin", 2024, 4, 15, 12));
  // October 31 comes after the change on the 27th, so the offset is the same at both ends; this
  // checks the cut from the 31st to the 30th in a zone other than UTC.
  EXPECT_EQ(berlin.addingMonths(local("Europe/Berlin", 2024, 10, 31, 12), 1),
            local("Europe/Berlin", 2024, 11, 30, 12));
}

TEST(Calendar, BuildsDatesOnlyFromValidFields) {
  const Calendar calendar(TimeZone::utc());
  struct Case {
    const char* label;
    DateComponents fields;
    bool valid;
  };
  // Fields out of range are rejected, never carried over: April 31 does not turn into May 1.
  // Seconds run from 0 up to but not including 60, so there is no leap second, and NaN is refused.
  // Fields a row leaves out keep their defaults.
  const Case cases[] = {
      {"leap day", {2024, 2, 29}, true},
      {"no leap day", {2023, 2, 29}, false},
      {"century not leap", {1900, 2, 29}, false},
      {"400-year leap", {2000, 2, 29}, true},
      {"day 31 of April", {2024, 4, 31}, false},
      {"day 0", {2024, 4, 0}, false},
      {"month 0", {2024, 0, 1}, false},
      {"month 13", {2024, 13, 1}, false},
      {"hour 24", {2024, 1, 1, 24}, false},
      {"minute 60", {2024, 1, 1, 0, 60}, false},
      {"second 60", {2024, 1, 1, 0, 0, 60.0}, false},
      {"negative second", {2024, 1, 1, 0, 0, -0.5}, false},
      {"NaN second", {2024, 1, 1, 0, 0, std::nan("")}, false},
      {"last second", {2024, 12, 31, 23, 59, 59.999}, true},
      {"year 0", {0, 1, 1}, true},
      {"year 1,000,000", {1000000, 1, 1}, true},
      {"year 3,000,000", {3000000, 1, 1}, false},
      {"year -3,000,000", {-3000000, 1, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::optional<Date> date = calendar.date(c.fields);
    // Stops the test on a mismatch, so the round trip below runs only for rows meant to be valid.
    ASSERT_EQ(date.has_value(), c.valid);
    if (date) {
      DateComponents back = calendar.components(*date);
      // components() fills in the weekday, which the rows leave unset, so it is cleared before the
      // comparison.
      back.weekday = 0;
      // A second such as 59.999 may come back slightly rounded after passing through an instant,
      // so it is compared with a margin and then overwritten. The exact comparison below then
      // covers the other fields.
      EXPECT_NEAR(back.second, c.fields.second, 1e-6);
      back.second = c.fields.second;
      EXPECT_EQ(back, c.fields);
    }
  }
}

// Proleptic means that the Gregorian leap-year rule also applies to the years before the calendar
// was introduced. Over the years 1 to 2000 the rule gives 2000/4 - 2000/100 + 2000/400 = 500 - 20
// + 5 = 485 leap days, the number used in the last check.
TEST(Calendar, IsProlepticGregorian) {
  const Calendar calendar(TimeZone::utc());
  // A calendar that switches to Julian dates in October 1582 has no October 10, 1582.
  const std::optional<Date> date = calendar.date({1582, 10, 10});
  ASSERT_TRUE(date);
  EXPECT_EQ(calendar.components(*date).day, 10);
  // In a calendar that switches, October 4, 1582 is followed by October 15; here the next day is
  // the 5th.
  EXPECT_EQ(calendar.addingDays(*calendar.date({1582, 10, 4}), 1), *calendar.date({1582, 10, 5}));
  // 0001-01-01 is 730,485 days before 2001-01-01 in the proleptic Gregorian calendar (2,000
  // years of 365 days and 485 leap days).
  EXPECT_EQ(*calendar.date({1, 1, 1}), Date{-730485.0 * 86400});
}

TEST(Calendar, AddingKeepsFractionsOfASecond) {
  const Calendar calendar(zone("Europe/Berlin"));
  const Date date = local("Europe/Berlin", 2024, 3, 30, 12) + 0.1234567;
  // Noon to noon across the spring change is 23 hours. The margin is needed because a double of
  // this size, about 7e8 seconds, resolves only to about 1e-7.
  EXPECT_NEAR(calendar.addingDays(date, 1) - date, 23 * 3600.0, 1e-6);
  // March 30 to April 30 is 31 days, less the hour lost on March 31: 31 * 24 - 1 = 743 hours.
  EXPECT_NEAR(calendar.addingMonths(date, 1) - date, (31 * 24 - 1) * 3600.0, 1e-6);
  // Unlike the additions, the start of a day drops the fraction, so this comparison can be exact.
  EXPECT_EQ(calendar.startOfDay(date), local("Europe/Berlin", 2024, 3, 30));
}

// Every double is a date: huge, tiny and non-finite values give defined results in range.
TEST(Calendar, IsTotalOverEveryDouble) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kMax = std::numeric_limits<double>::max();
  const double values[] = {std::nan(""), kInf,   -kInf,   kMax,    -kMax,     1e300, -1e300,
                           5e-324,       -5e-324, 1e14,   -1e14,    5.0e13,   -5.0e13,
                           4.9e13,       -4.9e13, 0.0,    -0.0,     1e9};
  // The two int64 limits would overflow if simply added to a day or month count, and the lowest
  // one cannot even be negated. The additions must stop at the ends of the supported range
  // instead.
  const std::int64_t steps[] = {0, 1, -1, 1'000'000'000, -1'000'000'000,
                                std::numeric_limits<std::int64_t>::max(),
                                std::numeric_limits<std::int64_t>::min()};
  // The month or day containing kEarliest may begin before it, so the lower bound allows 32 extra
  // days. The upper bound needs no such room, because a start does not lie after its date.
  const double lowest = Calendar::kEarliest.secondsSinceReferenceDate - 32 * 86400.0;
  const double highest = Calendar::kLatest.secondsSinceReferenceDate;
  auto inRange = [&](Date d) {
    return std::isfinite(d.secondsSinceReferenceDate) && d.secondsSinceReferenceDate >= lowest &&
           d.secondsSinceReferenceDate <= highest;
  };
  for (const char* identifier : {"UTC", "America/New_York", "Europe/Berlin"}) {
    const Calendar calendar(zone(identifier));
    for (double value : values) {
      SCOPED_TRACE(std::string(identifier) + " " + std::to_string(value));
      const Date date{value};
      EXPECT_TRUE(inRange(calendar.startOfDay(date)));
      EXPECT_TRUE(inRange(calendar.startOfMonth(date)));
      // Instants resolve to about a microsecond (see Calendar.h), hence the margin.
      EXPECT_LE(calendar.startOfDay(date), Calendar::clamped(date) + 1e-6);
      // The first of the month can never come after the start of the date's own day; on the first,
      // the two are equal.
      EXPECT_LE(calendar.startOfMonth(date), calendar.startOfDay(date));
      const DateComponents c = calendar.components(date);
      // Even NaN and infinities must give a real month and day, so callers can use the fields as
      // they are.
      EXPECT_TRUE(c.month >= 1 && c.month <= 12 && c.day >= 1 && c.day <= 31);
      for (std::int64_t step : steps) {
        EXPECT_TRUE(inRange(calendar.addingDays(date, step))) << step;
        EXPECT_TRUE(inRange(calendar.addingMonths(date, step))) << step;
      }
    }
  }
  const Calendar calendar(TimeZone::utc());
  // NaN has no place in any order, so it is given a fixed one, the earliest date. The infinities
  // go to the end on their own side, and a value within the range comes back unchanged.
  EXPECT_EQ(Calendar::clamped(Date{std::nan("")}), Calendar::kEarliest);
  EXPECT_EQ(Calendar::clamped(Date{kInf}), Calendar::kLatest);
  EXPECT_EQ(Calendar::clamped(Date{-kInf}), Calendar::kEarliest);
  EXPECT_EQ(Calendar::clamped(Date{12.5}), Date{12.5});
  // Saturation: going past an end gives that end exactly, both for a single day beyond kLatest and
  // for the largest possible counts.
  EXPECT_EQ(calendar.addingDays(Calendar::kLatest, 1), Calendar::kLatest);
  EXPECT_EQ(calendar.addingDays(Date{0}, std::numeric_limits<std::int64_t>::min()), Calendar::kEarliest);
  EXPECT_EQ(calendar.addingMonths(Date{0}, std::numeric_limits<std::int64_t>::max()), Calendar::kLatest);
  EXPECT_EQ(calendar.startOfDay(Date{kInf}), calendar.startOfDay(Calendar::kLatest));
}

TEST(Calendar, CurrentFollowsTheDefaultTimeZone) {
  // 02:00 UTC on July 1 is 22:00 on June 30 in New York but 04:00 on July 1 in Berlin, so the
  // three zones give three different starts for the same instant.
  const Date instant = utc(2024, 7, 1, 2);
  {
    // Each zone is set in its own block, so its guard is gone before the next one is created.
    // Calendar::current() is called anew each time and has to pick up the zone then in force.
    testing::ScopedTimeZone zoneForTest("America/New_York");
    EXPECT_EQ(Calendar::current().timeZone().identifier(), "America/New_York");
    EXPECT_EQ(Calendar::current().startOfDay(instant), utc(2024, 6, 30, 4));
  }
  {
    testing::ScopedTimeZone zoneForTest("Europe/Berlin");
    EXPECT_EQ(Calendar::current().startOfDay(instant), utc(2024, 6, 30, 22));
  }
  testing::ScopedTimeZone zoneForTest("UTC");
  EXPECT_EQ(Calendar::current().startOfDay(instant), utc(2024, 7, 1));
}

TEST(Calendar, CopiesAreIndependent) {
  Calendar berlin(zone("Europe/Berlin"));
  const Calendar copy = berlin;
  // Assigning to the original must leave the earlier copy in its old zone. The checks use
  // startOfDay as well as the identifier, so state shared behind the name would show up too.
  berlin = Calendar(zone("America/New_York"));
  EXPECT_EQ(copy.timeZone().identifier(), "Europe/Berlin");
  EXPECT_EQ(copy.startOfDay(utc(2024, 7, 1, 2)), utc(2024, 6, 30, 22));
  EXPECT_EQ(berlin.startOfDay(utc(2024, 7, 1, 2)), utc(2024, 6, 30, 4));
}

TEST(TimeZone, NamesOffsetsAndDefault) {
  // An unknown name gives an empty optional, not a fallback zone, so callers have to handle the
  // failure themselves.
  EXPECT_FALSE(TimeZone::named("Mars/Olympus_Mons").has_value());
  EXPECT_FALSE(TimeZone::named("").has_value());
  const TimeZone newYork = zone("America/New_York");
  EXPECT_EQ(newYork.identifier(), "America/New_York");
  // Offsets are positive east of Greenwich and depend on the date: New York is at -5 hours in
  // January and -4 in July.
  EXPECT_EQ(newYork.secondsFromGmt(utc(2024, 1, 15)), -5 * 3600.0);
  EXPECT_EQ(newYork.secondsFromGmt(utc(2024, 7, 15)), -4 * 3600.0);
  EXPECT_EQ(zone("Europe/Berlin").secondsFromGmt(utc(2024, 7, 15)), 2 * 3600.0);
  EXPECT_EQ(TimeZone::utc().secondsFromGmt(Date{std::nan("")}), 0.0);
  // The process's zone is the one TZ names (the test runner sets TZ=UTC).
  const char* tz = std::getenv("TZ");
  // getenv returns null when the variable is not set; UTC is then the zone to expect.
  const std::optional<TimeZone> fromEnvironment = TimeZone::named(tz != nullptr ? tz : "UTC");
  ASSERT_TRUE(fromEnvironment.has_value());
  // The expected offset is worked out from the environment before any default is touched, so the
  // later comparisons do not assume a particular zone.
  const double offset = fromEnvironment->secondsFromGmt(utc(2024, 7, 15));
  // Clears a default that an earlier test in this process might have left, so current() goes back
  // to the process's zone.
  TimeZone::resetDefault();
  EXPECT_EQ(TimeZone::current().secondsFromGmt(utc(2024, 7, 15)), offset);

  const std::uint64_t generation = TimeZone::defaultGeneration();
  TimeZone::setDefault(newYork);
  EXPECT_EQ(TimeZone::current(), newYork);
  // Only a difference is required: the generation must change when the default does, but by how
  // much is left open.
  EXPECT_NE(TimeZone::defaultGeneration(), generation);
  // Checks that the reset undoes setDefault, and leaves the process-wide default as other tests
  // expect to find it.
  TimeZone::resetDefault();
  EXPECT_EQ(TimeZone::current().secondsFromGmt(utc(2024, 7, 15)), offset);
}

}  // namespace
}  // namespace tarn
