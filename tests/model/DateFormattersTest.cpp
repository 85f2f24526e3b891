/*
 * Checks the text that the shared date formatters produce in several time zones and locales. Each
 * test sets the zone or locale it needs, builds a local date and compares the formatter's string
 * with a literal. The formatters are obtained by reference from accessors that return the same
 * object again, so that object has to follow the zone in force when string() is called.
 */
#include "model/DateFormatters.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/Calendar.h"
#include "support/ScopedLocale.h"
#include "support/ScopedTimeZone.h"

namespace tarn {
namespace {

// Dereferences the result without a check, so pass only wall-clock times that exist in the current
// zone. The default of noon keeps clear of changes around midnight.
Date local(int year, int month, int day, int hour = 12) {
  return *Calendar::current().date({year, month, day, hour, 0, 0});
}

TEST(DateFormatters, AreSharedInstances) {
  EXPECT_EQ(&DateFormatters::numericShortDate(), &DateFormatters::numericShortDate());
  EXPECT_EQ(&DateFormatters::shortStyle(), &DateFormatters::shortStyle());
  // Cast to void pointers so that the addresses can be compared whatever types the two formatters
  // have.
  EXPECT_NE(static_cast<const void*>(&DateFormatters::monthYear()),
            static_cast<const void*>(&DateFormatters::monthDayYear()));
}

// Each row is a local date in the zone; every formatter must show that date's own calendar
// year, month and day, on the last days of December and the first of January too.
TEST(DateFormatters, WriteTheLocalDateInEnUs) {
  testing::ScopedLocale locale("en_US");
  struct Case {
    const char* zone;
    int year, month, day, hour;
    const char* numeric;
    const char* monthYear;
    const char* monthDayYear;
    const char* shortStyle;
  };
  // The turn of the year catches patterns that use the year of the week. By ISO weeks 2024-12-30
  // already belongs to 2025, and 2027-01-01 still belongs to 2026, yet the calendar year must be
  // shown.
  const Case cases[] = {
      {"UTC", 2024, 3, 15, 12, "03/15/24", "Mar 2024", "Mar 15 2024", "3/15/24"},
      {"UTC", 2024, 2, 29, 0, "02/29/24", "Feb 2024", "Feb 29 2024", "2/29/24"},
      {"UTC", 2024, 12, 30, 12, "12/30/24", "Dec 2024", "Dec 30 2024", "12/30/24"},
      {"UTC", 2024, 12, 31, 23, "12/31/24", "Dec 2024", "Dec 31 2024", "12/31/24"},
      {"UTC", 2027, 1, 1, 0, "01/01/27", "Jan 2027", "Jan 01 2027", "1/1/27"},
      {"America/New_York", 2024, 12, 31, 23, "12/31/24", "Dec 2024", "Dec 31 2024", "12/31/24"},
      {"America/New_York", 2025, 1, 1, 0, "01/01/25", "Jan 2025", "Jan 01 2025", "1/1/25"},
      {"America/New_York", 2024, 3, 10, 3, "03/10/24", "Mar 2024", "Mar 10 2024", "3/10/24"},
      {"America/New_York", 2024, 11, 3, 1, "11/03/24", "Nov 2024", "Nov 03 2024", "11/3/24"},
      {"Europe/Berlin", 2025, 1, 1, 0, "01/01/25", "Jan 2025", "Jan 01 2025", "1/1/25"},
      {"Europe/Berlin", 2024, 12, 31, 23, "12/31/24", "Dec 2024", "Dec 31 2024", "12/31/24"},
      {"Europe/Berlin", 2024, 10, 27, 2, "10/27/24", "Oct 2024", "Oct 27 2024", "10/27/24"},
      {"Europe/Berlin", 2024, 3, 31, 0, "03/31/24", "Mar 2024", "Mar 31 2024", "3/31/24"},
  };
  for (const Case& c : cases) {
    testing::ScopedTimeZone zone(c.zone);
    SCOPED_TRACE(std::string(c.zone) + " " + c.numeric);
    // The hour makes the zone matter: 23:00 on December 31 in New York is 04:00 on January 1 in
    // UTC, so a formatter working in UTC would print the wrong day and year.
    const Date date = local(c.year, c.month, c.day, c.hour);
    EXPECT_EQ(DateFormatters::numericShortDate().string(date), c.numeric);
    EXPECT_EQ(DateFormatters::monthYear().string(date), c.monthYear);
    EXPECT_EQ(DateFormatters::monthDayYear().string(date), c.monthDayYear);
    EXPECT_EQ(DateFormatters::shortStyle().string(date), c.shortStyle);
  }
}

TEST(DateFormatters, ShortStyleFollowsTheLocale) {
  testing::ScopedTimeZone zone("UTC");
  testing::ScopedLocale locale("en_GB");
  // British order puts the day first and writes the year in full, unlike the 3/15/24 expected
  // under en_US.
  EXPECT_EQ(DateFormatters::shortStyle().string(local(2024, 3, 15)), "15/03/2024");
  // The fixed patterns keep their field order in every locale.
  EXPECT_EQ(DateFormatters::numericShortDate().string(local(2024, 3, 15)), "03/15/24");
}

}  // namespace
}  // namespace tarn
