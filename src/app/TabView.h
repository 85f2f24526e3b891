// TabView: the app's tab container over TabViewModel: Practice (the practice navigation stack),
// History (the History tab's stack) and Thanks (the letter), selected through the model's
// selectedTabIndex; each tab item shows its title and symbol, carries its identifier and is
// tinted with the accent colour. Each time the container comes on screen it prunes the daily log.
// Observes the model without owning it. Needs the Coordinator in the ui environment.
// Main thread.
#pragma once

#include <memory>

#include "app/TabViewModel.h"
#include "platform/ui/Node.h"

namespace tarn {

struct TabView {
  std::shared_ptr<TabViewModel> viewModel;

  ui::Node body() const;
};

}  // namespace tarn
