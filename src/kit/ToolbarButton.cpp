/*
 * Passes the model's action, icon and label straight into one button node.
 */
#include "kit/ToolbarButton.h"

#include "platform/ui/Views.h"

namespace tarn {

ui::Node ToolbarButton::body() const {
  return ui::Button(viewModel.action, Assets::image(viewModel.image)).label(viewModel.accessibilityLabel);
}

}  // namespace tarn
