// TopExercisesDetailView: the "Most Practiced" screen (inline title): in a vertical scroll view
// with default padding, the TimeRangePicker over the model's range, the text "Most Practiced"
// (callout, dimmed), the top item's name when there is one (title 2, bold, primary) and a
// horizontal bar chart of every ranked item in the highlight colour, 44 points per row, each row
// titled with its name and its time ("Scales (1h 30m)"); the length axis has automatic marks,
// the whole-numbered ones with a grid line, a tick and an hours-and-minutes label; the row axis
// has labels only. Choosing a segment only changes which ranking is shown.
//
// The screen owns its model: `viewModel` runs once, when the screen is first installed (the
// Coordinator's makeTopExercisesDetailViewModel). Main thread.
#pragma once

#include "history/TopExercisesDetailViewModel.h"
#include "navigation/Coordinator.h"
#include "platform/ui/ChartContent.h"
#include "platform/ui/Node.h"

namespace tarn {

struct TopExercisesDetailView {
  ViewModelFactory<TopExercisesDetailViewModel> viewModel;

  /// The chart of the model's current ranking.
  static ui::ChartContent chart(const TopExercisesDetailViewModel& model);
  /// A component "TopExercisesDetailView". Requires: `viewModel` is set.
  ui::Node body() const;
};

}  // namespace tarn
