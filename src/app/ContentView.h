// ContentView: the window's root view: the tab container over the tab model of a
// ContentViewModel that the view owns, made by `viewModel` (a deferred constructor) the first
// time the root is installed. Needs the Coordinator in the ui environment. Main thread.
//
// While the disk refuses the user's changes (SaveHealth), the root shows an alert that says so
// and why ("The disk is full: your changes are kept until they can be saved"). Its OK button
// hides it until another change cannot be saved either; it goes by itself once all is saved.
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
