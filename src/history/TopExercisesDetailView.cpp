/*
 * Draws the most-practised screen: a range picker, the top exercise and a horizontal bar chart.
 * chart() turns the model's data into bars, row labels and a minutes axis in one pass, and body()
 * lays the result out inside a component that obtains the model from its scope. The picker is
 * bound to the model's range, and the chart is computed from the model each time the component's
 * function runs.
 */
#include "history/TopExercisesDetailView.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "history/StatisticsChart.h"
#include "history/TimeRangePicker.h"
#include "kit/Palette.h"
#include "platform/ui/PublishedBinding.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Views.h"

namespace tarn {

ui::ChartContent TopExercisesDetailView::chart(const TopExercisesDetailViewModel& model) {
  ui::ChartContent chart;
  chart.orientation = ui::ChartOrientation::Horizontal;
  chart.xLabel = "Exercise";
  chart.yLabel = "Minutes";
  double longest = 0;
  for (const auto& report : model.data()) {
    // The title names the bar's category and also serves as the mark's value and label, so the two
    // must stay the same string for a label to belong to its bar.
    const std::string title =
        report.exercise + " (" + StatisticsChart::minutesText(static_cast<double>(report.minutes)) + ")";
    ui::ChartBar bar;
    bar.x = title;
    bar.y = static_cast<double>(report.minutes);
    bar.color = Palette::highlight();
    chart.bars.push_back(std::move(bar));
    ui::AxisMark row;
    row.value = title;
    row.label = title;
    chart.xAxis.marks.push_back(std::move(row));
    longest = std::max(longest, static_cast<double>(report.minutes));
  }
  // The height grows with the data, 44 for each bar: five exercises give 220 and none gives 0.
  chart.height = 44.0 * static_cast<double>(chart.bars.size());
  // The longest bar sets the axis's upper end, so this has to follow the loop; with no data it is
  // 0.
  chart.yAxis.marks = StatisticsChart::minutesMarks(longest, StatisticsChart::FractionalMarks::nothing);
  return chart;
}

ui::Node TopExercisesDetailView::body() const {
  assert(viewModel && "the top-items screen needs its model's constructor");
  // The function captures the factory by copy and not this view, so it can run after the view
  // value is gone.
  return ui::Component("TopExercisesDetailView", [factory = viewModel](ui::Scope& scope) {
    const auto model = scope.stateObject<TopExercisesDetailViewModel>("viewModel", factory);
    const ui::ChartContent chartContent = chart(*model);
    ui::Frame frame = ui::Frame::fullWidth(ui::Alignment::Center);
    // The frame takes the height computed with the bars, which is why the chart is built before
    // the layout.
    frame.height = chartContent.height;
    const std::optional<std::string> top = model->topExercise();
    ui::Node content =
        ui::VStack(TimeRangePicker{ui::binding(model->timeRangeProperty()), model->greatestTimeRange()}.body()
                       .padding(ui::Edges::Bottom),
                   ui::Text("Most Practiced").font(ui::Font::callout()).foreground(ui::Color::secondary()),
                   ui::When(top.has_value(),
                            [&] {
                              // The optional is read inside the builder, because reading it
                              // directly as an argument would dereference it even when there is no
                              // top exercise.
                              return ui::Text(*top).font(ui::Font::title2().bold()).foreground(ui::Color::primary());
                            }),
                   ui::Chart(chartContent).frame(frame))
            .alignment(ui::Alignment::Leading)
            .padding();
    return ui::ScrollView(std::move(content), ui::Axis::Vertical, ui::ScrollIndicators::Shown)
        .navigationTitle("Most Practiced")
        .navigationBarTitleDisplayMode(ui::TitleDisplayMode::Inline);
  });
}

}  // namespace tarn
