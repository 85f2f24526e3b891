// ToolbarButton: an icon button for a navigation bar, drawn from a ButtonModel: the icon as its
// label, the model's action on a tap, the model's label (verbatim) as its accessibility label.
// Place it in a toolbar item. Holds no state; main thread.
#pragma once

#include "kit/ButtonModel.h"
#include "platform/ui/Node.h"

namespace tarn {

struct ToolbarButton {
  ButtonModel viewModel;

  ui::Node body() const;
};

}  // namespace tarn
