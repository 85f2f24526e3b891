// PracticeDayBreakdownView: one day's breakdown, a read-only list with one entry per row of its
// model, identified by the event's id: the title, and below it, only when there is one, the
// thumbs subtitle in the caption font on one line. No title, toolbar or identifier.
// The screen owns its model: `viewModel` runs once, when the screen is first installed (the
// Coordinator's makePracticeDayBreakdownViewModel). Main thread.
#pragma once

#include "history/PracticeDayBreakdownViewModel.h"
#include "navigation/Coordinator.h"
#include "platform/ui/Node.h"

namespace tarn {

struct PracticeDayBreakdownView {
  ViewModelFactory<PracticeDayBreakdownViewModel> viewModel;

  /// A component "PracticeDayBreakdownView". Requires: `viewModel` is set.
  ui::Node body() const;
};

}  // namespace tarn
