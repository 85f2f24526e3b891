#include "app/PracticeNavigationStack.h"

#include <cassert>
#include <optional>
#include <utility>

#include "app/PracticeList.h"
#include "navigation/Coordinator.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Views.h"

namespace tarn {

ui::Node PracticeNavigationStack::body() const {
  assert(viewModel && "the practice stack needs its model");
  return ui::Component("PracticeNavigationStack", [initial = viewModel](ui::Scope& scope) {
    auto model = scope.stateObject<PracticeNavigationStackViewModel>("viewModel", [&] { return initial; });
    const auto coordinator = Coordinator::from(scope);
    auto launch = scope.state<std::optional<Destinations::FromPracticeList>>("destinationToLaunchDirectlyTo",
                                                                             model->practiceViewToShowOnAppLaunch());
    auto path = scope.state<ui::NavigationPath>("path", ui::NavigationPath());

    return ui::NavigationStack(path, PracticeList{model->practiceList(), path}.body())
        .navigationDestination<Destinations::FromPracticeList>(
            [coordinator](const Destinations::FromPracticeList& destination) {
              return coordinator->practiceDestination(destination);
            })
        .navigationDestination<Destinations::FromPracticeTimeDetailView>(
            [coordinator](const Destinations::FromPracticeTimeDetailView& destination) {
              return coordinator->practiceTimeDetailDestination(destination);
            })
        .onAppear([launch, path] {
          if (!launch.get()) return;
          mainQueue().asyncAfter(kLaunchPushDelaySeconds, [launch, path] {
            // The first wait to end takes the value (an appearance during the wait starts a
            // second one, which then finds none), and pushes it only over the bare list: a
            // screen the user opened meanwhile is not covered by a second one.
            const std::optional<Destinations::FromPracticeList> value = launch.get();
            if (!value) return;
            launch.set(std::nullopt);
            ui::NavigationPath pushed = path.get();
            if (!pushed.isEmpty()) return;
            pushed.append(*value);
            path.set(std::move(pushed));
          });
        });
  });
}

}  // namespace tarn
