// ContentView: the window's root view: the tab container over the tab model of a
// ContentViewModel that the view owns, made by `viewModel` (a deferred constructor) the first
// time the root is installed. Needs the Coordinator in the ui environment. Main thread.
#pragma once

#include "app/ContentViewModel.h"
#include "navigation/Coordinator.h"
#include "platform/ui/Node.h"

namespace tarn {

struct ContentView {
  ViewModelFactory<ContentViewModel> viewModel;

  /// A component "ContentView". Requires: `viewModel` is set.
  ui::Node body() const;
};

}  // namespace tarn
