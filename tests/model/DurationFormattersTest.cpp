/*
 * Checks the texts that duration formatters write under the en_US locale, and that the shared
 * formatters are objects of their own. A table pairs a formatter with a number of seconds and the
 * expected text, and one loop runs the rows; a second test compares addresses.
 */
#include "model/DurationFormatters.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/ScopedLocale.h"

namespace tarn {
namespace {

TEST(DurationFormatters, WriteTheirTextsInEnUs) {
  // Held in a local so that en_US stays in force until the last row has run.
  testing::ScopedLocale locale("en_US");
  struct Case {
    const char* label;
    const DurationFormatter& formatter;
    double seconds;
    const char* want;
  };
  // Minutes do not roll over in the "ms" rows: 3600 is 60:00. 7500 seconds is 2 * 3600 + 5 * 60,
  // hence 2h 5m. A zero hour or minute is left out, but 0 still writes one unit, and a negative
  // value carries its sign on the first unit alone.
  const Case cases[] = {
      {"hms", DurationFormatters::hoursMinutesSecondsPositional(), 3601, "01:00:01"},
      {"ms", DurationFormatters::minutesSecondsPositional(), 3600, "60:00"},
      {"ms", DurationFormatters::minutesSecondsPositional(), 5, "00:05"},
      {"abbreviated", DurationFormatters::hoursMinutesAbbreviated(), 7500, "2h 5m"},
      {"abbreviated", DurationFormatters::hoursMinutesAbbreviated(), 0, "0m"},
      {"abbreviated", DurationFormatters::hoursMinutesAbbreviated(), 3600, "1h"},
      {"full", DurationFormatters::hoursMinutesFull(), 7500, "2 hours, 5 minutes"},
      {"full", DurationFormatters::hoursMinutesFull(), 60, "1 minute"},
      {"full", DurationFormatters::hoursMinutesFull(), 0, "0 minutes"},
      {"abbreviated shared", DurationFormatters::hoursMinutesAbbreviatedShared(), 43500, "12h 5m"},
      {"full shared", DurationFormatters::hoursMinutesFullShared(), 3660, "1 hour, 1 minute"},
      {"full shared", DurationFormatters::hoursMinutesFullShared(), -7500, "-2 hours, 5 minutes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + std::to_string(c.seconds));
    EXPECT_EQ(c.formatter.string(c.seconds), std::optional<std::string>(c.want));
  }
}

TEST(DurationFormatters, SharedOnesAreSeparateInstances) {
  EXPECT_NE(&DurationFormatters::hoursMinutesAbbreviated(), &DurationFormatters::hoursMinutesAbbreviatedShared());
  EXPECT_NE(&DurationFormatters::hoursMinutesFull(), &DurationFormatters::hoursMinutesFullShared());
  EXPECT_EQ(&DurationFormatters::hoursMinutesFull(), &DurationFormatters::hoursMinutesFull());
}

}  // namespace
}  // namespace tarn
