/*
 * Feeds tap times in seconds to a TapTempo and checks how each tap is classed, which times are
 * kept and what tempo results. Every tap acts on the series left by the earlier ones, so the order
 * of the calls within a test matters. The average is a fractional tempo, and wholeTempo() turns it
 * into the whole number.
 */
#include "metronome/TapTempo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tarn {
namespace {

/// A start far from zero, as a monotonic clock (or the virtual clock) gives: tap times there
/// carry rounding noise of about 1e-7 s.
constexpr double kBase = 725846400.0;

TEST(TapTempo, FirstTapStartsASeriesWithoutATempo) {
  TapTempo taps;
  EXPECT_EQ(taps.tap(kBase), TapTempo::Tap::StartedSeries);
  EXPECT_TRUE(taps.bpms().empty());
  // A tempo needs an interval, hence two taps; until then the average is empty rather than zero.
  EXPECT_EQ(taps.averageBPM(), std::nullopt);
}

TEST(TapTempo, WeighsTheLastIntervalTwiceAndKeepsOnlyThreeTaps) {
  TapTempo taps;
  (void)taps.tap(0.0);
  EXPECT_EQ(taps.tap(0.5), TapTempo::Tap::Continued);
  EXPECT_EQ(taps.bpms(), (std::vector<double>{120.0}));
  EXPECT_EQ(taps.averageBPM(), 120.0);

  EXPECT_EQ(taps.tap(1.1), TapTempo::Tap::Continued);
  ASSERT_EQ(taps.bpms().size(), 2u);
  EXPECT_DOUBLE_EQ(taps.bpms()[1], 100.0);
  // Intervals of 0.5 s and 0.6 s give 120 and 100 BPM; with the later one counted twice the
  // average is 320 / 3, about 106.67, which wholeTempo() cuts to 106.
  EXPECT_NEAR(*taps.averageBPM(), (2.0 * 100.0 + 120.0) / 3.0, 1e-9);
  EXPECT_EQ(TapTempo::wholeTempo(*taps.averageBPM()), 106);

  // A fourth tap drops the first: the intervals are now 0.6 s and 0.4 s.
  (void)taps.tap(1.5);
  EXPECT_EQ(taps.tapTimes(), (std::vector<double>{0.5, 1.1, 1.5}));
  // 60 / 0.6 is 100 and 60 / 0.4 is 150, so the average is 400 / 3, about 133.33. The comparison
  // allows for rounding in the differences of the tap times.
  EXPECT_NEAR(*taps.averageBPM(), (2.0 * 150.0 + 100.0) / 3.0, 1e-9);
}

TEST(TapTempo, AGapOfExactlyThreeSecondsContinuesAndALongerOneRestarts) {
  TapTempo continued;
  (void)continued.tap(10.0);
  EXPECT_EQ(continued.tap(13.0), TapTempo::Tap::Continued);
  EXPECT_EQ(TapTempo::wholeTempo(*continued.averageBPM()), 20);

  TapTempo restarted;
  (void)restarted.tap(10.0);
  (void)restarted.tap(10.5);
  EXPECT_EQ(restarted.tap(13.51), TapTempo::Tap::StartedSeries);
  EXPECT_EQ(restarted.tapTimes(), (std::vector<double>{13.51}));
  EXPECT_EQ(restarted.averageBPM(), std::nullopt);
}

TEST(TapTempo, NeverComputesATempoFromAZeroNegativeOrNonFiniteInterval) {
  TapTempo taps;
  (void)taps.tap(kBase);
  EXPECT_EQ(taps.tap(kBase), TapTempo::Tap::Ignored) << "same instant";
  // An ignored tap is not stored, so the next valid tap is still measured from the last accepted
  // one.
  EXPECT_EQ(taps.tapTimes().size(), 1u);
  EXPECT_EQ(taps.averageBPM(), std::nullopt);

  EXPECT_EQ(taps.tap(std::nan("")), TapTempo::Tap::Ignored);
  EXPECT_EQ(taps.tap(std::numeric_limits<double>::infinity()), TapTempo::Tap::Ignored);
  EXPECT_EQ(taps.tapTimes().size(), 1u);

  EXPECT_EQ(taps.tap(kBase + 0.5), TapTempo::Tap::Continued);
  EXPECT_EQ(taps.tap(kBase + 0.5), TapTempo::Tap::Ignored);
  EXPECT_NEAR(*taps.averageBPM(), 120.0, 1e-3);

  // A clock that went back starts afresh instead of giving a negative tempo.
  EXPECT_EQ(taps.tap(kBase - 1.0), TapTempo::Tap::StartedSeries);
  EXPECT_EQ(taps.averageBPM(), std::nullopt);
  for (double bpm : taps.bpms()) EXPECT_TRUE(std::isfinite(bpm) && bpm > 0.0);
}

// 0.4 has no exact binary form, and near 1.0e9 doubles lie about 1.2e-7 apart. An interval may
// come out slightly long and the tempo slightly under 150, which plain truncation would turn into
// 149.
TEST(TapTempo, ThreeTapsFourTenthsApartGiveExactly150AtAnyClockBase) {
  for (double base : {0.0, 1.0, 86400.0 * 40, kBase, 1.0e9}) {
    SCOPED_TRACE(std::to_string(base));
    TapTempo taps;
    (void)taps.tap(base);
    (void)taps.tap(base + 0.4);
    (void)taps.tap(base + 0.4 + 0.4);
    EXPECT_EQ(TapTempo::wholeTempo(*taps.averageBPM()), 150);
  }
}

// 149.9995 counts as 150 but 149.998 does not, so the allowance lies between 0.0005 and 0.002. NaN
// needs its own answer, 0, because converting it to an integer is undefined in C++.
TEST(TapTempo, WholeTempoTruncatesUnlessJustBelowAWholeNumber) {
  struct Case {
    double bpm;
    std::int64_t whole;
  };
  const Case cases[] = {
      {150.0, 150},       {149.99999999997, 150}, {149.9995, 150}, {149.998, 149},
      {106.6666667, 106}, {20.0, 20},             {600.0, 600},    {0.5, 0},
      {std::nan(""), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bpm));
    EXPECT_EQ(TapTempo::wholeTempo(c.bpm), c.whole);
  }
}

}  // namespace
}  // namespace tarn
