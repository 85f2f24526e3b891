/*
 * Checks how a History hands out its statistics object: the same one while events, calendar day
 * and time zone stay the same, and another after a change of one of them. The single test walks
 * through these changes in turn, keeping the earlier objects to show that their values do not
 * move. Its steps build on each other, since the clock and the event list carry over from one to
 * the next.
 */
#include "model/HistoryStatistics.h"

#include <gtest/gtest.h>

#include <memory>

#include "model/History.h"
#include "model/StoreTestSupport.h"
#include "platform/foundation/Calendar.h"
#include "support/ScopedTimeZone.h"

namespace tarn {
namespace {

class HistoryStatisticsMemo : public testing::StoreTest {
 protected:
  HistoryStatisticsMemo() {
    clock().set(Date{731764800.0});  // 2024-03-09 12:00:00 UTC
    dailyLog_ = std::make_shared<DailyLog>(defaults_, clock());
    history_ = std::make_shared<History>(*dailyLog_, defaults_, clock());
    // One event an hour before noon and one a day earlier, so a daily bucket holds one of them
    // while the monthly bucket holds both.
    history_->setEvents({event(now() - 3600, "Scales", 20), event(now() - 86400, "\xC3\x89tude", 15)});
  }
  static HistoryEvent event(Date date, std::string name, std::int64_t minutes) {
    return HistoryEvent{date, std::move(name), minutes, std::nullopt, std::nullopt, Uuid::random()};
  }

  std::shared_ptr<DailyLog> dailyLog_;
  std::shared_ptr<History> history_;
};

// Every screen of one history, day and zone reads one object, so each value is computed once;
// any change of those gives a new one, and a screen holding the old one keeps what it showed.
TEST_F(HistoryStatisticsMemo, OneObjectPerEventsDayAndZone) {
  const auto first = history_->statistics();
  const Exercise etude{"E\xCC\x81tude", Uuid::random()};  // decomposed: the same name
  EXPECT_EQ(history_->statistics(), first) << "nothing changed";
  // The two exercises differ in id and in the bytes of their names, yet share one object.
  EXPECT_EQ(history_->statistics(etude), history_->statistics(Exercise{"\xC3\x89tude", Uuid::random()}))
      << "an item's, by canonical name";
  EXPECT_NE(history_->statistics(etude), first);
  EXPECT_EQ(first->dailyBuckets(7).front().events.size(), 1u);
  // Compares addresses and not contents: both calls must return a reference to the same stored
  // buckets.
  EXPECT_EQ(&first->dailyBuckets(7), &history_->statistics()->dailyBuckets(7)) << "computed once, shared";

  clock().advance(3600);
  EXPECT_EQ(history_->statistics(), first) << "later the same day";

  history_->recordSession(*PracticeSession::create(now(), Exercise{"Scales", Uuid::random()}, 600,
                                                   PracticeSession::SessionType::timer));
  const auto recorded = history_->statistics();
  EXPECT_NE(recorded, first) << "the events changed";
  EXPECT_EQ(recorded->dailyBuckets(7).front().events.size(), 2u);
  EXPECT_EQ(first->dailyBuckets(7).front().events.size(), 1u) << "a held object keeps its values";
  // The months were not asked for before the recording, yet the result has the two original events
  // and not three, so a late computation still uses the events the object was made with.
  EXPECT_EQ(first->monthlyBuckets(std::nullopt).front().events.size(), 2u) << "also those read only now";

  // The clock stood at 13:00 UTC, so this reaches 01:00 of the next day.
  clock().advance(12 * 3600);
  const auto nextDay = history_->statistics();
  EXPECT_NE(nextDay, recorded) << "a new day";
  EXPECT_EQ(nextDay->dailyBuckets(1).front().events.size(), 0u);
  {
    // At 01:00 UTC it is 15:00 of the same date in this zone, 14 hours ahead, so the date alone
    // would not tell the two apart.
    testing::ScopedTimeZone zone("Pacific/Kiritimati");
    EXPECT_NE(history_->statistics(), nextDay) << "another zone";
  }
}

}  // namespace
}  // namespace tarn
