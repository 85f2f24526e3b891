#include "platform/reactive/TickPublisher.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/dispatch/VirtualMainLoop.h"

namespace tarn {
namespace {

class TickPublisherTest : public ::testing::Test {
 protected:
  // Seconds since the loop's start of each tick.
  std::vector<double> since(const std::vector<Date>& ticks) const {
    std::vector<double> out;
    for (Date tick : ticks) out.push_back(tick - start_);
    return out;
  }

  VirtualMainLoop loop_;
  Date start_ = loop_.now();
};

TEST_F(TickPublisherTest, FirstTickComesOnePeriodAfterSubscribingThenEveryPeriod) {
  std::vector<Date> ticks;
  loop_.advance(0.5);
  Cancellable sub = tickPublisher(1.0).sink([&](Date now) { ticks.push_back(now); });
  loop_.drain();
  EXPECT_TRUE(ticks.empty());  // no immediate value
  loop_.advance(0.99);
  EXPECT_TRUE(ticks.empty());
  loop_.advance(3.01);
  EXPECT_EQ(since(ticks), (std::vector<double>{1.5, 2.5, 3.5, 4.5}));
}

TEST_F(TickPublisherTest, ThirtyTicksASecondAtAThirtiethOfASecond) {
  int ticks = 0;
  Cancellable sub = tickPublisher(1.0 / 30).sink([&](Date) { ++ticks; });
  // Fires are counted from the subscription, not summed period by period, so the thirtieth
  // falls exactly on the second and a minute holds exactly 1,800.
  loop_.advance(1.0);
  EXPECT_EQ(ticks, 30);
  loop_.advance(59.0);
  EXPECT_EQ(ticks, 1800);
  // Stepping one period at a time gives one tick per step, despite rounding.
  for (int step = 0; step < 300; ++step) loop_.advance(1.0 / 30);
  EXPECT_EQ(ticks, 2100);
}

TEST_F(TickPublisherTest, EverySubscriptionHasItsOwnTimer) {
  const Publisher<Date> ticks = tickPublisher(1.0);
  std::vector<Date> first;
  std::vector<Date> second;
  Cancellable a = ticks.sink([&](Date now) { first.push_back(now); });
  loop_.advance(0.25);
  Cancellable b = ticks.sink([&](Date now) { second.push_back(now); });
  loop_.advance(2);
  EXPECT_EQ(since(first), (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(since(second), (std::vector<double>{1.25, 2.25}));
}

TEST_F(TickPublisherTest, CancellingStopsTheTimerAlsoFromInsideATick) {
  std::vector<Date> ticks;
  Cancellable sub;
  sub = tickPublisher(0.5).sink([&](Date now) {
    ticks.push_back(now);
    if (ticks.size() == 2) sub.cancel();
  });
  loop_.advance(5);
  EXPECT_EQ(since(ticks), (std::vector<double>{0.5, 1.0}));
  Cancellable other = tickPublisher(0.5).sink([&](Date now) { ticks.push_back(now); });
  other.cancel();
  loop_.advance(5);
  EXPECT_EQ(ticks.size(), 2u);
  EXPECT_EQ(loop_.pendingCount(), 0u);  // the cancelled timers left the schedule
}

}  // namespace
}  // namespace tarn
