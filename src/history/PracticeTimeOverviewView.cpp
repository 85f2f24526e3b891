/*
 * Builds the card from the model's headline, total and reports, with StatisticsChart turning the
 * reports into bars. The drawing uses the rows the model holds at that moment; the appear action
 * then lets the model replace them if its statistics have changed.
 */
#include "history/PracticeTimeOverviewView.h"

#include "history/StatisticsChart.h"
#include "platform/ui/Views.h"

namespace tarn {

ui::Node PracticeTimeOverviewView::body() const {
  ui::ChartContent chart;
  chart.height = 80;
  chart.xLabel = "Day";
  chart.yLabel = "Minutes";
  chart.dateUnit = viewModel->chartUnit() == ChartData::Unit::day ? ui::DateUnit::Day : ui::DateUnit::Month;
  chart.bars = StatisticsChart::sessionBars(viewModel->sessionsReports());
  chart.xAxis.hidden = true;
  chart.yAxis.hidden = true;
  ui::Frame height;
  height.height = 80;
  // The drawn card keeps its model alive: it is the one the appear action reloads.
  return ui::VStack(ui::Text(viewModel->headline()).font(ui::Font::callout()).foreground(ui::Color::secondary()),
                    ui::Text(viewModel->totalPracticeTimeText()).font(ui::Font::title2().bold()),
                    ui::Chart(chart).frame(height))
      .alignment(ui::Alignment::Leading)
      .onAppear([model = viewModel] { model->reload(); });
}

}  // namespace tarn
