#include "app/ContentView.h"

#include <cassert>

#include "app/TabView.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Views.h"

namespace tarn {

ui::Node ContentView::body() const {
  assert(viewModel && "the root view needs its model's constructor");
  return ui::Component("ContentView", [factory = viewModel](ui::Scope& scope) {
    auto model = scope.stateObject<ContentViewModel>("viewModel", factory);
    return TabView{model->tabViewModel()}.body();
  });
}

}  // namespace tarn
