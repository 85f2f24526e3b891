/*
 * Tests the card that ranks the five most practiced exercises of a range. Creation goes through a
 * factory function that gives no model when the window holds no events, so tests check the pointer
 * before they use it. A refresh is posted to the main queue and takes effect when the test drains
 * it, publishing only changed results. The model's lifetime matters too, because posted work
 * doesn't keep it alive.
 */
#include "history/TopExercisesOverviewViewModel.h"

#include <gtest/gtest.h>

#include "history/HistoryTestSupport.h"
#include "platform/foundation/Log.h"

namespace tarn {
namespace {

class TopExercisesOverviewTest : public testing::HistoryTest {
 protected:
  std::shared_ptr<TopExercisesOverviewViewModel> make(TimeRange range) {
    return TopExercisesOverviewViewModel::make(singletons().history(), range);
  }
  // Reduces the rows to name and minutes, leaving out the ids, so that a whole ranking can be
  // compared at once.
  static std::vector<std::pair<std::string, std::int64_t>> ranking(const TopExercisesOverviewViewModel& model) {
    std::vector<std::pair<std::string, std::int64_t>> out;
    for (const auto& report : model.data()) out.emplace_back(report.exercise, report.minutes);
    return out;
  }
};

TEST_F(TopExercisesOverviewTest, NoEventInTheWindowGivesNoModelButStillLogs) {
  // Seven days counted from March 15 begin on March 9 at 0:00, so this event misses the window by
  // a minute, while 30 days include it.
  setEvents({event(at(2024, 3, 8, 23, 59), "Scales", 30)});
  LogCapture log;
  EXPECT_EQ(make(TimeRange::last7Days), nullptr);
  EXPECT_EQ(log.consoleLines(), std::vector<std::string>{"TopExercisesOverviewViewModel.init"});
  EXPECT_NE(make(TimeRange::last30Days), nullptr);
}

// Minutes are added up per exercise before the cut: a has 7 + 1 = 8. The events come in nearly
// rising order, so the result can't simply be their order; e precedes d in the store but follows
// it in the ranking, and f with 2 and g with 1 drop out.
TEST_F(TopExercisesOverviewTest, KeepsTheFiveWithTheMostMinutes) {
  setEvents({event(now(), "g", 1), event(now(), "f", 2), event(now(), "e", 3), event(now(), "d", 3),
             event(now(), "c", 5), event(now(), "b", 6), event(now(), "a", 7), event(now(), "a", 1)});
  const auto model = make(TimeRange::last7Days);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(ranking(*model), (std::vector<std::pair<std::string, std::int64_t>>{
                                 {"a", 8}, {"b", 6}, {"c", 5}, {"d", 3}, {"e", 3}}))
      << "d and e tie for fifth place: d sorts first and stays";
  EXPECT_EQ(model->topExercise(), "a");
}

// The detail screen's model goes by calendar months and would start at April 1, 2023. This one
// starts at March 17, so the two can rank different events for the same range.
TEST_F(TopExercisesOverviewTest, WindowsOfTheRanges) {
  // last12Months counts 365 days: 364 days back is in at any time of that day, 365 is not.
  const Date day364 = at(2023, 3, 17, 0, 0);
  const Date day365 = at(2023, 3, 16, 23, 59);
  setEvents({event(day364, "Inside", 5), event(day365, "Outside", 50), event(at(2022, 3, 1), "Old", 100)});
  const auto year = make(TimeRange::last12Months);
  ASSERT_NE(year, nullptr);
  EXPECT_EQ(ranking(*year), (std::vector<std::pair<std::string, std::int64_t>>{{"Inside", 5}}));
  const auto all = make(TimeRange::allMonths);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->topExercise(), "Old");
  EXPECT_EQ(all->data().size(), 3u);
}

TEST_F(TopExercisesOverviewTest, RefreshRunsLaterOnTheMainQueue) {
  setEvents({event(now(), "Scales", 10), event(now(), "Etude", 5)});
  const auto model = make(TimeRange::last7Days);
  ASSERT_NE(model, nullptr);
  std::vector<std::string> journal;
  const Cancellable data = model->dataPublisher().sink([&](const auto& reports) {
    // Taking the front is valid because an empty result isn't published, as the last part of this
    // test shows.
    journal.push_back("data " + reports.front().exercise);
  });
  const Cancellable top = model->topExercisePublisher().sink([&](const std::string& name) {
    journal.push_back("top " + name);
  });
  // Drops whatever the subscriptions delivered at once, so that the journal holds only the effects
  // of a refresh.
  journal.clear();

  model->refresh();
  drain();
  EXPECT_TRUE(journal.empty()) << "nothing changed since the rows were made";

  setEvents({event(now(), "Etude", 20), event(now(), "Scales", 10), event(now(), "Etude", 5)});
  model->refresh();
  EXPECT_TRUE(journal.empty()) << "posted, not run at once";
  drain();
  // Etude now has 20 + 5 = 25 minutes against 10. The rows are published before the top exercise,
  // and each just once.
  EXPECT_EQ(journal, (std::vector<std::string>{"data Etude", "top Etude"}));
  EXPECT_EQ(model->topExercise(), "Etude");

  // A window that has meanwhile become empty leaves the card as it was.
  journal.clear();
  setEvents({});
  model->refresh();
  drain();
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(model->topExercise(), "Etude");
}

TEST_F(TopExercisesOverviewTest, ARefreshOfAReleasedModelIsDropped) {
  setEvents({event(now(), "Scales", 10)});
  auto model = make(TimeRange::last7Days);
  ASSERT_NE(model, nullptr);
  std::weak_ptr<TopExercisesOverviewViewModel> weak = model;
  model->refresh();
  // This was the only strong reference, so the model is destroyed while its refresh is still
  // waiting in the queue.
  model.reset();
  EXPECT_TRUE(weak.expired()) << "the posted work holds the model weakly";
  // Runs the waiting work, which must cope with finding its model gone.
  drain();
}

}  // namespace
}  // namespace tarn
