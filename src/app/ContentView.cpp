/*
 * Draws the tab container and, while the save health reports a failure, wraps it in an alert whose
 * visibility comes from comparing two counts.
 */
#include "app/ContentView.h"

#include <cassert>
#include <cstdint>
#include <utility>

#include "app/TabView.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Views.h"

namespace tarn {

ui::Node ContentView::body() const {
  assert(viewModel && "the root view needs its model's constructor");
  return ui::Component("ContentView", [factory = viewModel](ui::Scope& scope) {
    auto model = scope.stateObject<ContentViewModel>("viewModel", factory);
    ui::Node root = TabView{model->tabViewModel()}.body();
    const SaveHealth::State& health = model->singletons().saveHealth().state();
    if (!health.failure) return root;
    // The count of refused writes the user last dismissed: a later refusal shows the alert again.
    ui::Binding<std::uint64_t> dismissed = scope.state<std::uint64_t>("dismissedRefusals", 0);
    // Copied so that dismissing marks just the refusals known at this draw; one that arrives later
    // still counts as new.
    const std::uint64_t refusals = health.refusedWrites;
    // Presented while the two counts differ. With 3 refusals and 0 dismissed the alert shows;
    // dismissing stores 3 and hides it; a fourth refusal gives 4 against 3 and shows it again.
    ui::Binding<bool> isPresented([dismissed, refusals] { return dismissed.get() != refusals; },
                                  [dismissed, refusals](bool shown) {
                                    if (!shown) dismissed.set(refusals);
                                  });
    return std::move(root).alert(health.failure->userMessage(), std::move(isPresented));
  });
}

}  // namespace tarn
