// TopExercisesOverviewView: the History list's top-items card: "You most practiced" (dimmed),
// the top item's name (title 2, bold) and a horizontal bar chart of the ranked items in the
// highlight colour, 16 points per item, the top item's bar opaque and the others at half
// opacity, both axes hidden. The stack carries the identifier "TopExercisesOverviewView";
// coming on screen refreshes its model. Holds its model while its drawing is shown. Main thread.
#pragma once

#include <memory>

#include "history/TopExercisesOverviewViewModel.h"
#include "platform/ui/Node.h"

namespace tarn {

struct TopExercisesOverviewView {
  std::shared_ptr<TopExercisesOverviewViewModel> viewModel;

  ui::Node body() const;
};

}  // namespace tarn
