/*
 * Tests the ranking of exercises by minutes behind the detail screen. The model computes a list
 * for each of four ranges when it is created, and setting the range afterwards only selects which
 * list and top exercise it shows. Events therefore have to be in the store before the model is
 * made. The greatest range to offer is also derived from the stored events and the range the
 * screen was opened with.
 */
#include "history/TopExercisesDetailViewModel.h"

#include <gtest/gtest.h>

#include "history/HistoryTestSupport.h"
#include "platform/foundation/Log.h"

namespace tarn {
namespace {

class TopExercisesDetailTest : public testing::HistoryTest {
 protected:
  std::shared_ptr<TopExercisesDetailViewModel> make(TimeRange range) {
    return std::make_shared<TopExercisesDetailViewModel>(singletons().history(), range);
  }
  // Keeps only the names, in list order, so a comparison checks both membership and rank.
  static std::vector<std::string> names(const TopExercisesDetailViewModel::Reports& reports) {
    std::vector<std::string> out;
    for (const auto& report : reports) out.push_back(report.exercise);
    return out;
  }
};

// With the clock in March 2024, twelve months means April 2023 to March 2024: April 1 at 0:00 is
// in, and March 31 at 23:59, a minute earlier, is out. Minutes rise with the age of the events, so
// each wider range puts its oldest event first.
TEST_F(TopExercisesDetailTest, RanksEveryRangeAtCreationByCalendarMonthsForTwelveMonths) {
  setEvents({event(at(2024, 3, 14), "Week", 5), event(at(2024, 2, 20), "Month", 6),
             event(at(2023, 4, 1, 0, 0), "FirstOfElevenBack", 7), event(at(2023, 3, 31, 23, 59), "Before", 8),
             event(at(2023, 2, 1), "ThirteenBack", 9)});
  LogCapture log;
  const auto model = make(TimeRange::last30Days);
  EXPECT_EQ(log.consoleLines(), std::vector<std::string>{"TopExercisesDetailViewModel.init"});
  EXPECT_EQ(names(model->last7DaysData()), std::vector<std::string>{"Week"});
  EXPECT_EQ(names(model->last30DaysData()), (std::vector<std::string>{"Month", "Week"}));
  EXPECT_EQ(names(model->last12MonthsData()), (std::vector<std::string>{"FirstOfElevenBack", "Month", "Week"}));
  EXPECT_EQ(names(model->allMonthsData()),
            (std::vector<std::string>{"ThirteenBack", "Before", "FirstOfElevenBack", "Month", "Week"}));
  // The top exercise follows the chosen 30 days, where Month leads with 6 minutes against 5, and
  // not the longer lists.
  EXPECT_EQ(model->topExercise(), "Month");
}

TEST_F(TopExercisesDetailTest, ThePickerOnlyChoosesAmongTheComputedLists) {
  setEvents({event(now(), "Scales", 90), event(now(), "Etude", 90)});
  const auto model = make(TimeRange::last7Days);
  const auto firstId = model->data().front().id;
  EXPECT_EQ(names(model->data()), (std::vector<std::string>{"Etude", "Scales"})) << "equal minutes: name order";
  int changes = 0;
  const Cancellable watch = model->objectWillChange().sink([&](auto) { ++changes; });
  // Emptying the store would empty the lists if a range change computed them anew, so the
  // unchanged id below is telling.
  setEvents({});
  model->setTimeRange(TimeRange::allMonths);
  model->setTimeRange(TimeRange::last7Days);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(model->data().front().id, firstId) << "no recomputation";
  // The same exercise has a different id in each list, so ids can't be used to match rows across
  // ranges.
  EXPECT_NE(model->last7DaysData().front().id, model->last30DaysData().front().id);
}

TEST_F(TopExercisesDetailTest, AnEmptyWindowHasNoTopItem) {
  setEvents({event(at(2024, 1, 1), "Scales", 10)});
  const auto model = make(TimeRange::last7Days);
  EXPECT_TRUE(model->data().empty());
  EXPECT_EQ(model->topExercise(), std::nullopt);
  model->setTimeRange(TimeRange::last12Months);
  EXPECT_EQ(model->topExercise(), "Scales");
}

// Twelve months is the least that is offered, even without history. One event before April 1, 2023
// is enough to widen it to all months, wherever it stands in the list, and so is opening the
// screen on all months, which keeps the selected range among those offered.
TEST_F(TopExercisesDetailTest, GreatestTimeRange) {
  struct Case {
    const char* name;
    std::vector<Date> dates;
    TimeRange opened;
    TimeRange want;
  };
  const Case cases[] = {
      {"no history", {}, TimeRange::last30Days, TimeRange::last12Months},
      {"all inside twelve months", {at(2023, 4, 1)}, TimeRange::last30Days, TimeRange::last12Months},
      {"one event before the twelve months", {at(2024, 3, 1), at(2023, 3, 31)}, TimeRange::last30Days,
       TimeRange::allMonths},
      {"only old events", {at(2020, 3, 31)}, TimeRange::last7Days, TimeRange::allMonths},
      {"opened on all months", {at(2024, 3, 1)}, TimeRange::allMonths, TimeRange::allMonths},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<HistoryEvent> events;
    for (Date date : c.dates) events.push_back(event(date));
    setEvents(events);
    EXPECT_EQ(make(c.opened)->greatestTimeRange(), c.want);
  }
}

}  // namespace
}  // namespace tarn
