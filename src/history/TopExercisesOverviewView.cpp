/*
 * Turns the model's ranked reports into one bar each and stacks the caption, the top name and the
 * chart. The model is read afresh at each call of body(), and the appear handler asks it to
 * refresh.
 */
#include "history/TopExercisesOverviewView.h"

#include "kit/Palette.h"
#include "platform/ui/Views.h"

namespace tarn {

ui::Node TopExercisesOverviewView::body() const {
  ui::ChartContent chart;
  chart.orientation = ui::ChartOrientation::Horizontal;
  chart.xLabel = "Name";
  chart.yLabel = "Minutes";
  for (const auto& report : viewModel->data()) {
    ui::ChartBar bar;
    bar.x = report.exercise;
    bar.y = static_cast<double>(report.minutes);
    bar.color = Palette::highlight();
    // Names are compared, not positions, so the highlight follows topExercise().
    bar.opacity = report.exercise == viewModel->topExercise() ? 1.0 : 0.5;
    chart.bars.push_back(std::move(bar));
  }
  // Computed after the loop because it needs the final bar count: five reports give 16 * 5 = 80
  // points. The frame below takes the same height.
  chart.height = 16.0 * static_cast<double>(chart.bars.size());
  chart.xAxis.hidden = true;
  chart.yAxis.hidden = true;
  ui::Frame frame = ui::Frame::fullWidth(ui::Alignment::Center);
  frame.height = chart.height;
  return ui::VStack(ui::Text("You most practiced").foreground(ui::Color::secondary()),
                    ui::Text(viewModel->topExercise()).font(ui::Font::title2().bold()),
                    ui::Chart(chart).frame(frame))
      .alignment(ui::Alignment::Leading)
      .id("TopExercisesOverviewView")
      .onAppear([model = viewModel] { model->refresh(); });
}

}  // namespace tarn
