/*
 * Translates the model's reports into chart content: bars first, then the optional average rule,
 * and last the axis marks, which need the highest value found along the way.
 */
#include "history/PracticeTimeDetailChart.h"

#include <algorithm>

#include "history/StatisticsChart.h"
#include "platform/ui/Views.h"

namespace tarn {

ui::ChartContent PracticeTimeDetailChart::chartContent() const {
  const auto reports = viewModel->reports();
  const TimeRange range = viewModel->timeRange();
  ui::ChartContent chart;
  chart.height = 240;
  chart.xLabel = "Day";  // also when the unit is months
  chart.yLabel = "Minutes";
  chart.dateUnit = ChartData::unitOf(range) == ChartData::Unit::day ? ui::DateUnit::Day : ui::DateUnit::Month;
  chart.bars = StatisticsChart::sessionBars(reports);
  // Starts at 0, so a chart without bars or average line still has a defined height for its
  // minutes marks.
  double highest = 0;
  for (ui::ChartBar& bar : chart.bars) {
    highest = std::max(highest, bar.y);
    if (showAverageLine) {
      bar.color = ui::Color::gray();
      bar.opacity = 0.3;
    } else {
      bar.color = ui::Color::accent();
    }
  }
  if (showAverageLine) {
    ui::ChartRule rule;
    rule.y = viewModel->averageMinutes();
    rule.label = "Average";
    rule.lineWidth = 3;
    rule.annotation = viewModel->averageText();
    rule.annotationFont = ui::Font::body().bold();
    rule.annotationColor = ui::Color::accent();
    chart.rules.push_back(std::move(rule));
    // The average counts towards the height only while its line is drawn. With bars up to 40 and
    // an average of 50, the marks are worked out for 50.
    highest = std::max(highest, viewModel->averageMinutes());
  }
  chart.xAxis.marks = StatisticsChart::dateMarks(reports, range);
  chart.yAxis.marks = StatisticsChart::minutesMarks(highest);
  return chart;
}

ui::Node PracticeTimeDetailChart::body() const {
  ui::Frame frame = ui::Frame::fullWidth(ui::Alignment::Center);
  // The same height as chartContent() sets; the two must be changed together.
  frame.height = 240;
  return ui::Chart(chartContent()).frame(frame);
}

}  // namespace tarn
