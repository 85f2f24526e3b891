/*
 * Checks the conversion between whole tempi and their decimal text in both directions. Reading is
 * strict: the entire text must be one number that fits in 64 bits, otherwise the result is empty
 * rather than zero or a partial value.
 */
#include "metronome/TempoText.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace tarn {
namespace {

TEST(TempoText, WritesPlainDecimalDigits) {
  EXPECT_EQ(tempoText(120), "120");
  EXPECT_EQ(tempoText(1), "1");
  EXPECT_EQ(tempoText(-5), "-5");
  EXPECT_EQ(tempoText(1000000), "1000000");
}

// The smallest value has a magnitude one above the largest, so reading the digits as a positive
// number and negating afterwards would reject it.
TEST(TempoText, ReadsAnOptionalSignAndAsciiDigitsOnly) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  };
  const Case cases[] = {
      {"90", 90},
      {"+90", 90},
      {"-20", -20},
      {"0", 0},
      {"007", 7},
      {"750", 750},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", std::nullopt},  // one past the range
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {"--5", std::nullopt},
      {" 90", std::nullopt},
      {"90 ", std::nullopt},
      {"9 0", std::nullopt},
      {"abc", std::nullopt},
      {"90.5", std::nullopt},
      {"90.", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {"\xEF\xBC\x99\xEF\xBC\x90", std::nullopt},  // full-width "90"
      {"\xD9\xA9\xD9\xA0", std::nullopt},          // Arabic-Indic "90"
  };
  for (const Case& c : cases) {
    // The quotes make leading and trailing blanks visible in a failure message.
    SCOPED_TRACE(std::string("'") + c.text + "'");
    EXPECT_EQ(parseTempoText(c.text), c.value);
  }
}

TEST(TempoText, StopsAtNoEmbeddedNul) {
  // The explicit length 3 keeps the NUL in the view; built from the bare literal, the view would
  // end after "90" and parse as 90.
  EXPECT_EQ(parseTempoText(std::string_view("90\0", 3)), std::nullopt);
}

}  // namespace
}  // namespace tarn
