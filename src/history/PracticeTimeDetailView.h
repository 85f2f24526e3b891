// PracticeTimeDetailView: the "Total Practice Time" screen (inline title): a first row without
// separators holding the TimeRangePicker over the model's range, the practice-day text (callout,
// dimmed), the total as hours and minutes with unit names (title 2, bold) and the chart; an
// "Options" section with the "Show Average" toggle (identifier "show_average", accent tint); and,
// for the 7- and 30-day ranges, a "Days" section of the model's day rows, for the 12-month and
// all-months ranges a "Months" section of its month rows, each row pushing its route (none for
// 90 days). The enclosing navigation stack must register Destinations::FromPracticeTimeDetailView
// (Coordinator::practiceTimeDetailDestination).
//
// The screen owns its model: `viewModel` runs once, when the screen is first installed, and the
// model lives while the screen stays on its path. `showAverageLine` is the toggle's initial view
// state (off for both creators); `timeRange` is kept for the creators (last30Days) and is not
// read: the layout follows the model's range. Nothing here is stored. Main thread.
#pragma once

#include "history/PracticeTimeDetailViewModel.h"
#include "model/TimeRange.h"
#include "navigation/Coordinator.h"
#include "platform/ui/Node.h"

namespace tarn {

struct PracticeTimeDetailView {
  TimeRange timeRange = TimeRange::last30Days;
  bool showAverageLine = false;
  ViewModelFactory<PracticeTimeDetailViewModel> viewModel;

  /// A component "PracticeTimeDetailView". Requires: `viewModel` is set.
  ui::Node body() const;
};

}  // namespace tarn
