/*
 * Checks a sorted table of whole tempi and the three searches over it: the neighbour below, the
 * neighbour above and the nearest entry. Inputs lie on entries, between them and far outside the
 * table. The nearest search is tested for whole and for fractional tempi, which must break ties
 * the same way.
 */
#include "metronome/StandardTempi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace tarn {
namespace {

// The extremes guard the distance arithmetic: 30 - kMin, for one, does not fit in 64 bits.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(StandardTempi, HoldsFortyNineAscendingTempiFrom30To252) {
  const auto& values = StandardTempi::values();
  EXPECT_EQ(values.size(), 49u);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  // is_sorted lets equal neighbours pass; finding no such pair makes the order strictly ascending.
  EXPECT_EQ(std::adjacent_find(values.begin(), values.end()), values.end());
  EXPECT_EQ(values.front(), 30);
  EXPECT_EQ(values[15], 60);
  EXPECT_EQ(values[16], 63);
  EXPECT_EQ(values[19], 72);
  EXPECT_EQ(values[31], 120);
  EXPECT_EQ(values[35], 144);
  EXPECT_EQ(values[47], 240);
  EXPECT_EQ(values.back(), 252);
}

// An entry is never its own neighbour: 120 gives 116 and 126. Where no entry lies on the asked
// side the tempo comes back unchanged, so next(253) is 253 while previous(253) is 252.
TEST(StandardTempi, PreviousAndNextAreStrictAndStayPutBeyondTheTable) {
  struct Case {
    std::int64_t tempo;
    std::int64_t previous;
    std::int64_t next;
  };
  const Case cases[] = {
      {120, 116, 126}, {121, 120, 126}, {31, 30, 32},   {30, 30, 32},     {29, 29, 30},
      {20, 20, 30},    {252, 240, 252}, {253, 252, 253}, {500, 252, 500}, {61, 60, 63},
      {0, 0, 30},      {-7, -7, 30},    {kMax, 252, kMax}, {kMin, kMin, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tempo));
    EXPECT_EQ(StandardTempi::previous(c.tempo), c.previous);
    EXPECT_EQ(StandardTempi::next(c.tempo), c.next);
  }
}

// 246 is 6 away from both 240 and 252 and yields 240; 247 is closer to 252.
TEST(StandardTempi, NearestKeepsTheLowerOfTwoEquallyNearTempi) {
  struct Case {
    std::int64_t tempo;
    std::int64_t nearest;
  };
  const Case cases[] = {
      {31, 30},  {74, 72},   {62, 63},   {61, 60},  {0, 30},    {500, 252},
      {60, 60},  {240, 240}, {246, 240}, {247, 252}, {10, 30},  {kMax, 252},
      {kMin, 30}, {-1, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tempo));
    EXPECT_EQ(StandardTempi::nearest(c.tempo), c.nearest);
  }
}

// 106 2/3 is about 2.67 from 104 but 1.33 from 108. Cut to 106 first, it would tie and wrongly
// give 104. Non-finite input yields the first entry, even positive infinity, whereas a finite 600
// yields the last.
TEST(StandardTempi, NearestToAFractionalTempoComparesInDoublePrecision) {
  struct Case {
    double tempo;
    std::int64_t nearest;
  };
  const Case cases[] = {
      {106.0 + 2.0 / 3.0, 108},
      {106.0, 104},  // a tie between 104 and 108 keeps the lower
      {106.000001, 108},
      {20.0, 30},
      {600.0, 252},
      {std::nan(""), 30},
      {std::numeric_limits<double>::infinity(), 30},
      {-std::numeric_limits<double>::infinity(), 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tempo));
    EXPECT_EQ(StandardTempi::nearest(c.tempo), c.nearest);
  }
}

}  // namespace
}  // namespace tarn
