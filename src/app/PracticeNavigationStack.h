// PracticeNavigationStack: the Practice tab's content: a navigation stack over its own path,
// rooted at the practice list, on which the environment's Coordinator resolves
// Destinations::FromPracticeList (the practice screen) and FromPracticeTimeDetailView.
//
// Opening the only item: the view state `destinationToLaunchDirectlyTo` starts as the model's
// launch value; each time the stack comes on screen with a value left, a wait of 100 ms starts
// (on the main queue's clock). The wait is never cut short: leaving the tab in the meantime does
// not stop the push, which is there on returning. The first wait to end takes the value and
// pushes it only when the path is still empty, so neither a quick return to the tab nor a row
// the user tapped during the wait leaves two screens of the item; afterwards nothing is pushed.
// Needs the Coordinator in the ui environment. Main thread.
#pragma once

#include <memory>

#include "app/PracticeNavigationStackViewModel.h"
#include "platform/ui/Node.h"

namespace tarn {

struct PracticeNavigationStack {
  std::shared_ptr<PracticeNavigationStackViewModel> viewModel;

  static constexpr double kLaunchPushDelaySeconds = 0.1;

  /// A component "PracticeNavigationStack". Requires: `viewModel` is set.
  ui::Node body() const;
};

}  // namespace tarn
