/*
 * Checks how a number of seconds becomes text for each choice of units, style and zero formatting.
 * The value is cut to whole seconds, limited to the signed 64-bit range and split into the chosen
 * units, with the largest unit taking whatever is left over. Non-finite input gives no text at
 * all. Several tests call the same formatter repeatedly, with another sign or another default
 * locale, so that a text kept from an earlier call would show up if it were wrongly reused.
 */
#include "platform/foundation/DurationFormatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "support/ScopedLocale.h"

namespace tarn {
namespace {

using Units = DurationFormatter::Units;
using Style = DurationFormatter::UnitsStyle;
using Zero = DurationFormatter::ZeroFormatting;

TEST(DurationFormatter, WritesTheTextsOfEachStyleInEnUs) {
  testing::ScopedLocale locale("en_US");
  const DurationFormatter hms(Units::HoursMinutesSeconds, Style::Positional, Zero::Pad);
  const DurationFormatter ms(Units::MinutesSeconds, Style::Positional, Zero::Pad);
  const DurationFormatter abbreviated(Units::HoursMinutes, Style::Abbreviated, Zero::Default);
  const DurationFormatter full(Units::HoursMinutes, Style::Full, Zero::Default);
  struct Case {
    const DurationFormatter* formatter;
    double seconds;
    const char* want;
  };
  // The largest unit is not wrapped: 3600 seconds without an hours field is "60:00", and 90000 is
  // "25h". Units below the smallest one are dropped, not rounded, so 119 seconds is "1 minute". A
  // zero total still shows the smallest unit, and 9000000 / 3600 = 2500 hours gets the locale's
  // grouping separator.
  const Case cases[] = {
      {&hms, 3601, "01:00:01"},
      {&hms, 3661, "01:01:01"},
      {&hms, 5, "00:00:05"},
      {&hms, 36000, "10:00:00"},
      {&hms, 360000, "100:00:00"},
      {&ms, 0, "00:00"},
      {&ms, 5, "00:05"},
      {&ms, 59, "00:59"},
      {&ms, 65, "01:05"},
      {&ms, 3600, "60:00"},
      {&ms, 3599.9, "59:59"},  // whole seconds, truncated
      {&abbreviated, 0, "0m"},
      {&abbreviated, 59, "0m"},
      {&abbreviated, 60, "1m"},
      {&abbreviated, 3600, "1h"},
      {&abbreviated, 7500, "2h 5m"},
      {&abbreviated, 90000, "25h"},
      {&full, 0, "0 minutes"},
      {&full, 60, "1 minute"},
      {&full, 3600, "1 hour"},
      {&full, 3660, "1 hour, 1 minute"},
      {&full, 7500, "2 hours, 5 minutes"},
      {&full, 119, "1 minute"},
      {&full, 9000000, "2,500 hours"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.seconds) + " -> " + c.want);
    // The formatter returns an optional, so the expected text is wrapped to compare like with
    // like.
    EXPECT_EQ(c.formatter->string(c.seconds), std::optional<std::string>(c.want));
  }
}

TEST(DurationFormatter, ZeroFormattingDecidesWhichFieldsShow) {
  // Default drops the leading zero hours and does not pad the first field shown, but later fields
  // keep two digits: 65 seconds is "1:05".
  testing::ScopedLocale locale("en_US");
  EXPECT_EQ(DurationFormatter(Units::HoursMinutesSeconds, Style::Positional, Zero::Default).string(65),
            "1:05");
  EXPECT_EQ(DurationFormatter(Units::HoursMinutesSeconds, Style::Positional, Zero::Default).string(3665),
            "1:01:05");
  // Pad keeps units that are zero, both leading ones as here and trailing ones as in the next
  // check.
  EXPECT_EQ(DurationFormatter(Units::HoursMinutes, Style::Abbreviated, Zero::Pad).string(300), "0h 5m");
  EXPECT_EQ(DurationFormatter(Units::HoursMinutes, Style::Full, Zero::Pad).string(3600),
            "1 hour, 0 minutes");
}

TEST(DurationFormatter, NegativeDurationsTakeAMinusBeforeTheirSize) {
  testing::ScopedLocale locale("en_US");
  const DurationFormatter ms(Units::MinutesSeconds, Style::Positional, Zero::Pad);
  const DurationFormatter abbreviated(Units::HoursMinutes, Style::Abbreviated, Zero::Default);
  const DurationFormatter full(Units::HoursMinutes, Style::Full, Zero::Default);
  // The sign goes once before the whole text, and the fields are those of the size: 65 seconds is
  // 1 minute and 5 seconds.
  EXPECT_EQ(ms.string(-65), "-01:05");
  EXPECT_EQ(abbreviated.string(-7500), "-2h 5m");
  EXPECT_EQ(full.string(-60), "-1 minute");
  // Texts already made for the size, with either sign, come back the same.
  EXPECT_EQ(ms.string(65), "01:05");
  // Truncation goes toward zero, so -65.9 becomes -65, not -66.
  EXPECT_EQ(ms.string(-65.9), "-01:05");
  EXPECT_EQ(abbreviated.string(7500), "2h 5m");
  EXPECT_EQ(abbreviated.string(-7500), "-2h 5m");
  // Less than a whole second either way is zero, without a sign.
  EXPECT_EQ(ms.string(-0.5), "00:00");
  // Negative zero compares equal to zero but carries a sign bit, which must not reach the text.
  EXPECT_EQ(ms.string(-0.0), "00:00");
}

TEST(DurationFormatter, HugeValuesSaturateAndNonFiniteValuesHaveNoText) {
  testing::ScopedLocale locale("en_US");
  const DurationFormatter hms(Units::HoursMinutesSeconds, Style::Positional, Zero::Pad);
  const DurationFormatter abbreviated(Units::HoursMinutes, Style::Abbreviated, Zero::Default);
  // 2^63 - 1 seconds are 2,562,047,788,015,215 hours, 30 minutes and 7 seconds.
  EXPECT_EQ(hms.string(1e300), "2,562,047,788,015,215:30:07");
  // Everything beyond the 64-bit range lands on the same limit, so the two texts are equal.
  EXPECT_EQ(hms.string(std::numeric_limits<double>::max()), hms.string(1e300));
  // 2^63 seconds: one second more on the negative side.
  EXPECT_EQ(hms.string(-1e300), "-2,562,047,788,015,215:30:08");
  // 1e19 is just above 2^63, about 9.22e18, so it saturates too; the 7 seconds fall below the
  // smallest unit.
  EXPECT_EQ(abbreviated.string(1e19), "2,562,047,788,015,215h 30m");
  for (double value : {std::nan(""), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
    // NaN and the infinities are not saturated like 1e300; the caller gets an empty optional.
    EXPECT_EQ(hms.string(value), std::nullopt);
    EXPECT_EQ(abbreviated.string(value), std::nullopt);
  }
}

TEST(DurationFormatter, FollowsTheDefaultLocaleUnlessFixed) {
  // This formatter has no locale of its own and is used under two defaults, while the other is
  // pinned and must ignore them.
  const DurationFormatter full(Units::HoursMinutes, Style::Full, Zero::Default);
  DurationFormatter fixed(Units::HoursMinutes, Style::Full, Zero::Default);
  fixed.setLocale(Locale::named("en_US"));
  {
    testing::ScopedLocale english("en_US");
    EXPECT_EQ(full.string(7500), "2 hours, 5 minutes");
  }
  // A text made in one locale is not given again in another.
  testing::ScopedLocale locale("de_DE");
  EXPECT_EQ(full.string(7500), "2 Stunden, 5 Minuten");
  EXPECT_EQ(fixed.string(7500), "2 hours, 5 minutes");
  // Changing the fixed locale must also change the text of a duration that was already formatted.
  fixed.setLocale(Locale::named("de_DE"));
  EXPECT_EQ(fixed.string(7500), "2 Stunden, 5 Minuten");
}

}  // namespace
}  // namespace tarn
