/*
 * Checks the integer raw values that stand for the time ranges in stored JSON, the errors for
 * other input, and the shorter list of ranges on offer. Encoding, decoding and raw-value lookup
 * must agree for each of the five ranges.
 */
#include "model/TimeRange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace tarn {
namespace {

TEST(TimeRange, RawValuesAreTheStoredFormAlsoAsAWholeDocument) {
  struct Case {
    TimeRange range;
    const char* text;
    // The index follows the table order over all five ranges, including the one that is not
    // offered.
    std::size_t index;
  };
  const Case cases[] = {
      {TimeRange::last7Days, "7", 0},     {TimeRange::last30Days, "30", 1},
      {TimeRange::last90Days, "90", 2},   {TimeRange::last12Months, "365", 3},
      {TimeRange::allMonths, "0", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(encodeJsonText(c.range).valueOr(""), c.text);
    EXPECT_EQ(decodeJsonText<TimeRange>(c.text).valueOr(TimeRange::last7Days), c.range);
    EXPECT_EQ(timeRangeFromRawValue(rawValue(c.range)), c.range);
    EXPECT_EQ(caseIndex(c.range), c.index);
  }
}

TEST(TimeRange, ReadingFailsForAnythingButTheFiveRawValues) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"12", "no TimeRange has the raw value 12"},
      {"1", "no TimeRange has the raw value 1"},
      {"-7", "no TimeRange has the raw value -7"},
      {"30.5", "expected an integer, found 30.5"},
      {"\"30\"", "expected an integer, found \"30\""},
      {"{\"last30Days\":{}}", "expected an integer, found an object"},
      {"", "invalid JSON: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JsonResult<TimeRange> range = decodeJsonText<TimeRange>(c.text);
    ASSERT_FALSE(range);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(range.error().message.rfind(c.error, 0), 0u) << range.error().message;
  }
  EXPECT_EQ(timeRangeFromRawValue(31), std::nullopt);
}

// A stored 90 still decodes, as the first test shows; it is merely absent from the choices.
TEST(TimeRange, OfferedRangesLeaveOutTheLast90Days) {
  const auto offered = timeRangeAllCases();
  EXPECT_EQ(offered, (std::array<TimeRange, 4>{TimeRange::last7Days, TimeRange::last30Days,
                                                TimeRange::last12Months, TimeRange::allMonths}));
  EXPECT_EQ(std::count(offered.begin(), offered.end(), TimeRange::last90Days), 0);
}

}  // namespace
}  // namespace tarn
