/*
 * Checks the props of the practice time chart: axis marks and labels, height and the average rule.
 * The helper props builds the chart in a short-lived host and returns the root node's props, and
 * labels reduces an axis to its texts. The history has to be set before props is called, because
 * the model made there takes its figures from it.
 */
#include "history/PracticeTimeDetailChart.h"

#include <gtest/gtest.h>

#include "history/HistoryTestSupport.h"
#include "history/StatisticsChart.h"
#include "platform/ui/Host.h"

namespace tarn {
namespace {

class DetailChart : public testing::HistoryTest {
 protected:
  /// The chart's props as a build gives them (colours resolve during a build).
  ui::Value props(TimeRange range, bool showAverageLine) {
    // Without an exercise the model counts the events of all items.
    auto model = std::make_shared<PracticeTimeDetailViewModel>(singletons(), std::nullopt, range);
    ui::Host host([&](ui::Scope&) { return PracticeTimeDetailChart{model, showAverageLine}.body(); });
    host.start();
    return host.tree().props();
  }
  static std::vector<std::string> labels(const ui::Value& axis) {
    std::vector<std::string> out;
    // A mark without a label becomes a dash, so it keeps its place in the expected list.
    for (const auto& mark : axis["marks"]) out.push_back(mark["label"].is_null() ? "-" : mark["label"].get<std::string>());
    return out;
  }
};

TEST_F(DetailChart, DateAxisMarksByRange) {
  setEvents({event(at(2024, 3, 15, 9), "Scales", 90), event(at(2023, 10, 2), "Scales", 30)});  // a Friday
  const ui::Value week = props(TimeRange::last7Days, false);
  EXPECT_EQ(week["height"], 240);
  EXPECT_EQ(week["dateUnit"], "day");
  // The marks run backwards from today, from Friday 15 March to Saturday 9 March.
  EXPECT_EQ(labels(week["xAxis"]), (std::vector<std::string>{"F", "T", "W", "T", "M", "S", "S"}));
  EXPECT_EQ(week["xAxis"]["marks"][0]["centered"], true);
  EXPECT_EQ(week["xAxis"]["marks"][0]["tick"], false);

  const ui::Value month = props(TimeRange::last30Days, false);
  // Thirty days ending on 15 March begin on 15 February, as the leap year gives 15 days in each
  // month. From there a mark falls on every seventh day.
  EXPECT_EQ(labels(month["xAxis"]), (std::vector<std::string>{"Feb 15", "Feb 22", "Feb 29", "Mar 7", "Mar 14"}));
  EXPECT_EQ(month["xAxis"]["marks"][0]["tick"], true);
  EXPECT_EQ(month["xAxis"]["marks"][0]["grid"], false);

  const ui::Value year = props(TimeRange::last12Months, false);
  EXPECT_EQ(year["dateUnit"], "month");
  EXPECT_EQ(labels(year["xAxis"]).front(), "Mar");
  EXPECT_EQ(labels(year["xAxis"]).back(), "Apr");
  const ui::Value all = props(TimeRange::allMonths, false);
  // All months ends at the oldest event, so the marks stop at October 2023.
  EXPECT_EQ(labels(all["xAxis"]), (std::vector<std::string>{"M", "F", "J", "D", "N", "O"}));
}

TEST_F(DetailChart, MinutesAxisLabelsWholeMarksAsHoursAndMinutes) {
  setEvents({event(at(2024, 3, 15, 9), "Scales", 90)});
  const ui::Value week = props(TimeRange::last7Days, false);
  // The largest day has 90 minutes, so steps of 20 run on to 100, the first one that covers it.
  EXPECT_EQ(labels(week["yAxis"]), (std::vector<std::string>{"0m", "20m", "40m", "1h", "1h 20m", "1h 40m"}));
  EXPECT_EQ(week["yAxis"]["marks"][0]["grid"], true);
  EXPECT_EQ(week["yAxis"]["marks"][0]["tick"], true);

  const auto fractional = StatisticsChart::minutesMarks(1);
  ASSERT_GT(fractional.size(), 2u);
  EXPECT_EQ(fractional[1].label, std::nullopt) << "0.2 minutes reads as no whole number";
  EXPECT_TRUE(fractional[1].grid);
  // By default a fractional mark loses its label but keeps its grid line. With this choice the
  // mark itself is dropped, which leaves 0 and 1.
  const auto wholeOnly = StatisticsChart::minutesMarks(1, StatisticsChart::FractionalMarks::nothing);
  ASSERT_EQ(wholeOnly.size(), 2u) << "the top-items axis draws nothing at 0.2, 0.4, ...";
  EXPECT_EQ(wholeOnly[1].label, "1m");
}

TEST_F(DetailChart, TheAverageRuleLiesAtTheAverageAndItsAnnotationRoundsHalfUp) {
  setEvents({event(at(2024, 3, 15, 9), "Scales", 60), event(at(2024, 3, 12, 9), "Scales", 30)});
  const ui::Value week = props(TimeRange::last7Days, true);
  // 90 minutes over the four days from 12 to 15 March give 22.5. The rule lies at the exact value;
  // the rounding is left to the text.
  EXPECT_EQ(week["rules"][0]["y"], 22.5);
  EXPECT_EQ(week["rules"][0]["lineWidth"], 3);
  EXPECT_EQ(week["rules"][0]["annotation"]["text"], "Average: 23m");
}

TEST_F(DetailChart, TheAverageRuleReachesIntoTheMinutesAxis) {
  setEvents({event(at(2024, 3, 15, 9), "Scales", 0), event(at(2024, 3, 9, 9), "Scales", 0)});
  const ui::Value week = props(TimeRange::last7Days, true);
  // With no minutes at all the axis shrinks to the single mark 0m, and the rule is still drawn
  // there.
  EXPECT_EQ(week["rules"][0]["y"], 0.0);
  EXPECT_EQ(week["rules"][0]["annotation"]["text"], "Average: 0m");
  EXPECT_EQ(labels(week["yAxis"]), std::vector<std::string>{"0m"});
}

}  // namespace
}  // namespace tarn
