/*
 * Checks how a month of events becomes a report: one line per day when the month holds at most one
 * item, or a section per day with a row per item when it holds several. The events go straight to
 * the model as a MonthOfEvents, so the tests do not fill the store. Days come newest first; rows
 * within a day go by longest time, then by name.
 */
#include "history/MonthReportViewModel.h"

#include <gtest/gtest.h>

#include "history/HistoryTestSupport.h"
#include "model/DateFormatters.h"
#include "platform/foundation/Log.h"

namespace tarn {
namespace {

class MonthReportTest : public testing::HistoryTest {
 protected:
  // The start of the month is fixed here and not derived from the events, so callers keep their
  // dates in March 2024.
  std::shared_ptr<MonthReportViewModel> make(std::vector<HistoryEvent> events) {
    return std::make_shared<MonthReportViewModel>(singletons().history(), MonthOfEvents{at(2024, 3, 1), std::move(events)});
  }
};

TEST_F(MonthReportTest, AMonthWithoutEventsIsAnEmptySingleItemReport) {
  LogCapture log;
  const auto model = make({});
  EXPECT_EQ(log.consoleLines(), std::vector<std::string>{"MonthReportViewModel.init"});
  EXPECT_EQ(model->mode(), MonthReportViewModel::Mode(MonthReportViewModel::SingleExercise{}));
  EXPECT_EQ(model->startOfMonth(), at(2024, 3, 1));
}

TEST_F(MonthReportTest, OneItemGivesOneLinePerPractisedDayNewestFirst) {
  // The dates are handed over out of order, so the newest-first lines are the model's own work.
  // The two events of 15 March add up to 60 + 5 = 65 minutes, 1h 5m.
  const auto model = make({event(at(2024, 3, 2, 9), "Scales", 10), event(at(2024, 3, 15, 9), "Scales", 60),
                           event(at(2024, 3, 15, 18), "Scales", 5), event(at(2024, 3, 9, 9), "Scales", 120)});
  const auto* single = std::get_if<MonthReportViewModel::SingleExercise>(&model->mode());
  ASSERT_NE(single, nullptr);
  std::vector<std::string> lines;
  for (const auto& row : single->rows) {
    // The title can serve as the id because a day gives one line and its date is part of the text.
    EXPECT_EQ(row.id, row.title);
    lines.push_back(row.title);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"03/15/24: 1h 5m", "03/09/24: 2h", "03/02/24: 10m"}));
}

TEST_F(MonthReportTest, SeveralItemsGiveADaySectionWithOneRowPerItem) {
  const HistoryEvent a1 = event(at(2024, 3, 15, 9), "A", 20);
  const HistoryEvent b = event(at(2024, 3, 15, 10), "B", 45);
  const HistoryEvent a2 = event(at(2024, 3, 15, 11), "A", 25);
  const HistoryEvent lone = event(at(2024, 3, 3, 11), "A", 5);
  // On 15 March A has 20 + 25 = 45 minutes and B has 45: 90 for the section title, and a tie
  // between the rows.
  const auto model = make({a2, b, a1, lone});
  const auto* several = std::get_if<MonthReportViewModel::MultipleExercises>(&model->mode());
  ASSERT_NE(several, nullptr);
  ASSERT_EQ(several->sections.size(), 2u);
  const auto& day = several->sections[0];
  EXPECT_EQ(day.sectionTitle, DateFormatters::shortStyle().string(at(2024, 3, 15)) + ": 1h 30m");
  EXPECT_EQ(day.sectionTitle, "3/15/24: 1h 30m") << "en_US short style";
  ASSERT_EQ(day.rows.size(), 2u);
  EXPECT_EQ(day.rows[0].title(), "A, 45m") << "equal sums keep ascending name order";
  EXPECT_EQ(day.rows[1].title(), "B, 45m");
  EXPECT_EQ(day.rows[0].dayOfEvents, (DayOfEvents{at(2024, 3, 15), {a2, a1}})) << "only that item's events";
  EXPECT_EQ(day.rows[0].id(), "A, 45m");
  EXPECT_EQ(several->sections[1].rows.size(), 1u) << "a day of one item is still a section";

  // Five more minutes for B, 50 against 45, break the tie, and the longer time now beats the name
  // order.
  const HistoryEvent longerB = event(at(2024, 3, 15, 10), "B", 50);
  const auto reordered = make({a2, longerB, a1});
  const auto& rows = std::get<MonthReportViewModel::MultipleExercises>(reordered->mode()).sections[0].rows;
  EXPECT_EQ(rows[0].title(), "B, 50m");
}

TEST_F(MonthReportTest, NamesThatDifferOnlyInLetterCaseAreTwoItems) {
  // Equal minutes leave the order of the rows to the names.
  const auto model = make({event(at(2024, 3, 15, 9), "Scales", 10), event(at(2024, 3, 15, 10), "scales", 10)});
  const auto* several = std::get_if<MonthReportViewModel::MultipleExercises>(&model->mode());
  ASSERT_NE(several, nullptr);
  ASSERT_EQ(several->sections.size(), 1u);
  EXPECT_EQ(several->sections[0].rows.size(), 2u);
  EXPECT_EQ(several->sections[0].rows[0].exerciseName, "Scales") << "capitals sort first";
}

}  // namespace
}  // namespace tarn
