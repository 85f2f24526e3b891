// SwipeButton: a trailing swipe action of a practice-list row, drawn from a button model: a
// button that runs the model's action, shows only the model's icon, carries the model's label as
// its accessibility label and is tinted with `tint`. Holds no state; main thread.
#pragma once

#include "kit/ButtonModel.h"
#include "platform/ui/Color.h"
#include "platform/ui/Node.h"

namespace tarn {

struct SwipeButton {
  ButtonModel model;
  ui::Color tint;

  ui::Node body() const;
};

}  // namespace tarn
