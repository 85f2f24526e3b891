/*
 * Checks the axis values a chart picks for itself and the props its description turns into. The
 * first test compares value lists case by case. The second fills a ChartContent with bars, rules
 * and marks, builds the Chart node from it and reads the props back.
 */
#include "platform/ui/ChartContent.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/Views.h"

namespace tarn::ui {
namespace {

TEST(ChartContent, AutomaticValuesAreRoundStepsCoveringTheRange) {
  struct Case {
    double minimum, maximum;
    std::vector<double> want;
  };
  // The last value may lie above the maximum: 45 goes up to 50 and 7 to 8. An empty range and a
  // NaN maximum both give just 0.
  const Case cases[] = {
      {0, 45, {0, 10, 20, 30, 40, 50}},
      {0, 100, {0, 20, 40, 60, 80, 100}},
      {0, 7, {0, 2, 4, 6, 8}},
      {0, 0.8, {0, 0.2, 0.4, 0.6, 0.8}},
      {0, 0, {0}},
      {0, NAN, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum);
    auto values = ChartContent::automaticValues(c.minimum, c.maximum);
    ASSERT_EQ(values.size(), c.want.size());
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], c.want[i], 1e-9);
  }
}

TEST(ChartContent, PropsCarryBarsRulesAndMarksWithResolvedColours) {
  ChartContent chartContent;
  chartContent.height = 240;
  chartContent.xLabel = "Day";
  chartContent.yLabel = "Minutes";
  chartContent.dateUnit = DateUnit::Day;
  chartContent.bars.push_back(ChartBar{788918400.0, 45, Color::gray().opacity(0.3), 1});
  chartContent.rules.push_back(ChartRule{6.4, "Average", 3, std::nullopt, "Average: 6m", Font::body().bold(), Color::accent()});
  chartContent.xAxis.marks.push_back(AxisMark{788918400.0, "M", false, false, true});
  chartContent.yAxis.hidden = true;
  chartContent.yAxis.marks.push_back(AxisMark{10, "10m", true, true, false});
  const Node chart = Chart(chartContent);
  // An opacity of 0.3 is 76.5 of 255, rounded to 77, which is the 4D after the six digits of the
  // grey.
  EXPECT_EQ(chart.prop("bars")[0]["color"], "#8E8E934D");
  EXPECT_EQ(chart.prop("rules")[0]["annotation"]["text"], "Average: 6m");
  EXPECT_EQ(chart.prop("rules")[0]["lineWidth"], 3);
  EXPECT_EQ(chart.prop("xAxis")["marks"][0]["label"], "M");
  EXPECT_EQ(chart.prop("yAxis")["marks"], Value::array()) << "a hidden axis has no marks";
  EXPECT_EQ(chart.prop("dateUnit"), "day");
}

}  // namespace
}  // namespace tarn::ui
