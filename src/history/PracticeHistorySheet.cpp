/*
 * Makes the sheet's model in its own scope, hands it to the detail screen and wraps that screen in
 * a stack whose destinations go to the coordinator.
 */
#include "history/PracticeHistorySheet.h"

#include <cassert>

#include "history/PracticeTimeDetailView.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Views.h"

namespace tarn {

ui::Node PracticeHistorySheet::body() const {
  assert(viewModel && "the history sheet needs its model's constructor");
  return ui::Component("PracticeHistorySheet", [factory = viewModel](ui::Scope& scope) {
    const std::shared_ptr<Coordinator> coordinator = Coordinator::from(scope);
    const auto model = scope.stateObject<PracticeTimeDetailViewModel>("viewModel", factory);
    // The factory returns the existing model instead of making one, so the sheet and the detail
    // screen share a single instance.
    PracticeTimeDetailView detail{TimeRange::last30Days, false, [model] { return model; }};
    return ui::NavigationStack(detail.body())
        .navigationDestination<Destinations::FromPracticeTimeDetailView>(
            [coordinator](const Destinations::FromPracticeTimeDetailView& value) {
              return coordinator->practiceTimeDetailDestination(value);
            });
  });
}

}  // namespace tarn
