// PracticeTimeDetailChart: the bar chart of the "Total Practice Time" screen, 240 points high:
// one bar per report of the model's current range, minutes per day (7, 30, 90 days) or per month
// (12 months, all months), in the accent colour; while the average line is shown the bars turn
// gray at 30 % opacity and a rule of width 3 marks the average, annotated above its leading end
// with the model's average text (body, bold, accent). Time-axis marks by range (see
// StatisticsChart::dateMarks); minutes-axis marks with grid lines, ticks and hours-and-minutes
// labels. Made by the screen only, over the screen's own model. Main thread.
#pragma once

#include <memory>

#include "history/PracticeTimeDetailViewModel.h"
#include "platform/ui/ChartContent.h"
#include "platform/ui/Node.h"

namespace tarn {

struct PracticeTimeDetailChart {
  std::shared_ptr<PracticeTimeDetailViewModel> viewModel;
  bool showAverageLine = false;

  ui::ChartContent chartContent() const;
  ui::Node body() const;
};

}  // namespace tarn
