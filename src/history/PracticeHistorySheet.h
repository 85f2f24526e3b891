// PracticeHistorySheet: the practice screen's history sheet: the practice-time detail of one item
// (PracticeTimeDetailView at "30 Days", the average line off) as the root of a navigation stack
// of its own, on which Destinations::FromPracticeTimeDetailView is resolved by the environment's
// Coordinator (practiceTimeDetailDestination), so day and month rows open within the sheet. It
// adds no title, toolbar, close button or identifier; the presenter closes it.
//
// The sheet owns its model: `viewModel` (the practice screen's
// PracticeTimeDetailViewModel(singletons, item, last30Days)) runs once, when the sheet is first
// shown; the detail screen takes that same instance. Each presentation starts from a new model.
// Needs the Coordinator in the ui environment. Main thread.
#pragma once

#include "history/PracticeTimeDetailViewModel.h"
#include "navigation/Coordinator.h"
#include "platform/ui/Node.h"

namespace tarn {

struct PracticeHistorySheet {
  ViewModelFactory<PracticeTimeDetailViewModel> viewModel;

  /// A component "PracticeHistorySheet". Requires: `viewModel` is set.
  ui::Node body() const;
};

}  // namespace tarn
