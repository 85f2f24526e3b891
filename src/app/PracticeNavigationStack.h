// PracticeNavigationStack: the Practice tab's content: a navigation stack over its own path,
// rooted at the practice list, on which the environment's Coordinator resolves
// Destinations::FromPracticeList (the practice screen) and FromPracticeTimeDetailView.
//
// Opening the only item: the view state `destinationToLaunchDirectlyTo` starts as the model's
// launch value; each time the stack comes on screen with a value left, it is taken and pushed
// 100 ms later (on the main queue's clock). The wait is never cut short: leaving the tab in the
// meantime does not stop the push, which is there on returning. The value is taken when the wait
// starts, so a quick return to the tab cannot push it twice; afterwards nothing is pushed again.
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
