/*
 * Checks a clock that moves only by explicit calls, the system clock, and the conversion between
 * the 1970 and 2001 reference dates.
 */
#include "platform/foundation/Clock.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(Clock, VirtualClockMovesOnlyWhenTold) {
  VirtualClock clock(Date{100});
  EXPECT_EQ(clock.now(), Date{100});
  // Wall time and monotonic time start from the same value here.
  EXPECT_EQ(clock.monotonicSeconds(), 100);
  clock.advance(2.5);
  EXPECT_EQ(clock.now(), Date{102.5});
  clock.advance(-10);
  EXPECT_EQ(clock.now(), Date{92.5});
  clock.set(Date::fromSecondsSince1970(0));
  // The 1970 epoch lies before the 2001 reference date, so its offset is negative.
  EXPECT_EQ(clock.now().secondsSinceReferenceDate, -Date::kSecondsFrom1970To2001);
}

TEST(Clock, SystemClockReadsThePresent) {
  const Date now = Clock::system().now();
  // Any time after 2020 and before 2200 is a sane present.
  EXPECT_GT(now.secondsSince1970(), 1.58e9);
  EXPECT_LT(now.secondsSince1970(), 7.26e9);
  const double first = Clock::system().monotonicSeconds();
  EXPECT_LE(first, Clock::system().monotonicSeconds());
}

TEST(Date, ConvertsBetweenReferenceDates) {
  EXPECT_EQ(Date::fromSecondsSince1970(978307200).secondsSinceReferenceDate, 0);
  // One second before the reference date: 978307200 - 1.
  EXPECT_EQ(Date{-1}.secondsSince1970(), 978307199);
  EXPECT_EQ(Date{10} - Date{4}, 6);
  EXPECT_EQ(Date{10} + 5, Date{15});
  EXPECT_LT(Date{1}, Date{2});
}

}  // namespace
}  // namespace tarn
