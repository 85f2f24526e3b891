// ToolbarMenu: the navigation-bar menu drawn from a ToolbarMenuViewModel: a menu labelled by the
// model's icon, listing its options in order, each identified (and found by tests) by its
// accessibility identifier; a button option is an entry titled verbatim with its icon beside it
// (none when absent), a submenu option a nested menu of its suboptions. The menu itself carries
// the model's identifier ("sort_order_menu"). Holds no state; main thread.
#pragma once

#include "kit/ToolbarMenuViewModel.h"
#include "platform/ui/Node.h"

namespace tarn {

struct ToolbarMenu {
  ToolbarMenuViewModel viewModel;

  ui::Node body() const;
};

}  // namespace tarn
