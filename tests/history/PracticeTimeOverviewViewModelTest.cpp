/*
 * Drives the view model behind the practice-time card against a history store and a clock that the
 * base fixture controls. Each test puts events in the store, builds a model for one range and
 * reads its rows, total, headline and chart unit. The expected dates rest on a clock that stands
 * at March 15, 2024 until a test moves it. The model takes its rows at creation and again on
 * reload, so the order of setting events, building and reloading decides what a test sees.
 */
#include "history/PracticeTimeOverviewViewModel.h"

#include <gtest/gtest.h>

#include "history/HistoryTestSupport.h"
#include "platform/foundation/Log.h"

namespace tarn {
namespace {

class PracticeTimeOverviewTest : public testing::HistoryTest {
 protected:
  std::shared_ptr<PracticeTimeOverviewViewModel> make(TimeRange range) {
    return std::make_shared<PracticeTimeOverviewViewModel>(singletons().history(), range);
  }
};

TEST_F(PracticeTimeOverviewTest, SevenDaysOfTodaysPracticeOfTwoItems) {
  setEvents({event(at(2024, 3, 15, 10), "Etude", 25), event(at(2024, 3, 15, 9), "Scales", 20)});
  // The capture has to exist before the model does, because the expected line is logged during
  // construction.
  LogCapture log;
  const auto model = make(TimeRange::last7Days);
  EXPECT_EQ(log.consoleLines(), std::vector<std::string>{"PracticeTimeOverviewViewModel.init"});
  ASSERT_EQ(model->sessionsReports().size(), 7u);
  // Rows run from the newest day to the oldest and count today: March 15 back to March 9 makes
  // seven. Both events fall on the first row, so its minutes are 25 + 20 = 45.
  EXPECT_EQ(model->sessionsReports().front().date, at(2024, 3, 15));
  EXPECT_EQ(model->sessionsReports().front().sessions().size(), 2u);
  EXPECT_EQ(model->sessionsReports().front().minutes(), 45);
  EXPECT_EQ(model->sessionsReports().back().date, at(2024, 3, 9));
  EXPECT_EQ(model->totalPracticeTimeText(), "45 minutes");
  EXPECT_EQ(model->chartUnit(), ChartData::Unit::day);
}

// An empty window still gives one row per day in the 7 and 30 day ranges, but no rows at all in
// the twelve-month range. With all months the rows start at the month of the oldest event: January
// 2023 to March 2024 is 12 + 3 = 15, and the 125 minutes read as 2 hours, 5 minutes.
TEST_F(PracticeTimeOverviewTest, RowsPerRange) {
  setEvents({event(at(2023, 1, 20), "Scales", 125)});  // 14 months back
  struct Case {
    TimeRange range;
    std::size_t rows;
    const char* total;
  };
  const Case cases[] = {
      {TimeRange::last7Days, 7, "0 minutes"},
      {TimeRange::last30Days, 30, "0 minutes"},
      {TimeRange::last12Months, 0, "0 minutes"},
      {TimeRange::allMonths, 15, "2 hours, 5 minutes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(rawValue(c.range));
    const auto model = make(c.range);
    EXPECT_EQ(model->sessionsReports().size(), c.rows);
    EXPECT_EQ(model->totalPracticeTimeText(), c.total);
  }
  const auto all = make(TimeRange::allMonths);
  // Month rows are dated on the first of their month, whatever day the event had: the one of
  // January 20 lands in the row of January 1.
  EXPECT_EQ(all->sessionsReports().front().date, at(2024, 3, 1));
  EXPECT_EQ(all->sessionsReports().back().date, at(2023, 1, 1));
  EXPECT_EQ(all->chartUnit(), ChartData::Unit::month);
}

TEST_F(PracticeTimeOverviewTest, Headlines) {
  EXPECT_EQ(make(TimeRange::last7Days)->headline(), "Over the last week you've practiced");
  EXPECT_EQ(make(TimeRange::last30Days)->headline(), "Over the last month you've practiced");
  EXPECT_EQ(make(TimeRange::last90Days)->headline(), "Over the last 90 days you've practiced");
  EXPECT_EQ(make(TimeRange::last12Months)->headline(), "Over the last year you've practiced");
  EXPECT_EQ(make(TimeRange::allMonths)->headline(), "In total, you've practiced");
}

TEST_F(PracticeTimeOverviewTest, NewPracticeShowsOnlyAfterAReload) {
  const auto model = make(TimeRange::last7Days);
  int published = 0;
  // Subscribing delivers the current rows at once, so the count is already 1 before the first
  // reload.
  const Cancellable subscription = model->sessionsReportsPublisher().sink([&](const auto&) { ++published; });
  setEvents({event(at(2024, 3, 15, 11), "Scales", 30)});
  EXPECT_EQ(ChartData::totalMinutes(model->sessionsReports()), 0) << "no subscription to the store";
  model->reload();
  EXPECT_EQ(published, 2) << "the current value, then the reload";
  EXPECT_EQ(model->totalPracticeTimeText(), "30 minutes");
  const auto rows = model->sessionsReports();
  model->reload();
  EXPECT_EQ(published, 2) << "nothing changed: the rows stay, unpublished";
  ASSERT_EQ(model->sessionsReports().size(), rows.size());
  // Equal ids show that the old rows were kept, not replaced by new ones with the same content.
  EXPECT_EQ(model->sessionsReports().front().id, rows.front().id);

  // The next day moves the seven days on, with the same events.
  setNow(2024, 3, 16);
  model->reload();
  EXPECT_EQ(published, 3);
  EXPECT_EQ(model->sessionsReports().front().date, at(2024, 3, 16));
  // The 30 minutes of March 15 have moved from the first row to the second, behind the still empty
  // March 16.
  EXPECT_EQ(model->sessionsReports()[1].minutes(), 30);
}

}  // namespace
}  // namespace tarn
