/*
 * Compares CalendarKeys with the free functions startOfDay and startOfMonth, whose answers it must
 * reproduce exactly. One object is reused across many dates and several time zones, so a day
 * remembered under one zone must not answer for another. Dates beyond the calendar's range,
 * infinities and NaN have to give the same result both ways too.
 */
#include "model/CalendarKeys.h"

#include <gtest/gtest.h>

#include <random>

#include "model/DateFormats.h"
#include "support/ScopedTimeZone.h"

namespace tarn {
namespace {

TEST(CalendarKeys, AnswersWhatTheCalendarAnswersInEveryZone) {
  CalendarKeys keys;
  for (const char* zoneName : {"UTC", "Europe/Berlin", "America/New_York", "Pacific/Apia",
                               "Australia/Lord_Howe", "America/Santiago"}) {
    SCOPED_TRACE(zoneName);
    testing::ScopedTimeZone zone(zoneName);
    // Seeded afresh in each zone, so a failure can be repeated and all zones see the same 20,000
    // instants.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> spread(2.5e8, 4.0e8);  // 2008 to 2013, Apia's skipped day
    for (int index = 0; index < 20000; ++index) {
      const Date date{spread(random)};
      ASSERT_EQ(keys.startOfDay(date), startOfDay(date)) << date.secondsSinceReferenceDate;
      ASSERT_EQ(keys.startOfMonth(date), startOfMonth(date)) << date.secondsSinceReferenceDate;
    }
    // Day starts themselves and the instant before them.
    for (Date day = startOfDay(Date{3.0e8}); day < Date{3.0e8 + 400 * 86400.0};
         day = startOfDay(-1, day)) {
      // The walk moves forward, because -1 days ago is tomorrow, and so follows days of 23 or 25
      // hours.
      ASSERT_EQ(keys.startOfDay(day), day);
      ASSERT_EQ(keys.startOfDay(day - 0.001), startOfDay(day - 0.001));
    }
  }
}

TEST(CalendarKeys, ForgetsItsDaysWhenTheZoneChanges) {
  CalendarKeys keys;
  const Date date{725846400.0 + 3600};  // 2024-01-01 01:00 UTC
  {
    testing::ScopedTimeZone zone("UTC");
    EXPECT_EQ(keys.startOfDay(date), Date{725846400.0});
  }
  testing::ScopedTimeZone zone("America/New_York");
  // In New York the same instant is 20:00 on the previous day. That day began at 05:00 UTC, 19
  // hours before the UTC midnight found above.
  EXPECT_EQ(keys.startOfDay(date), startOfDay(date));
  EXPECT_NE(keys.startOfDay(date), Date{725846400.0});
}

TEST(CalendarKeys, CopesWithDatesOutsideTheCalendar) {
  CalendarKeys keys;
  for (double seconds : {1e300, -1e300, std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(), std::nan("")}) {
    SCOPED_TRACE(seconds);
    EXPECT_EQ(keys.startOfDay(Date{seconds}), startOfDay(Date{seconds}));
    EXPECT_EQ(keys.startOfMonth(Date{seconds}), startOfMonth(Date{seconds}));
  }
}

}  // namespace
}  // namespace tarn
