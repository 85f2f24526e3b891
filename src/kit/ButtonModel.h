// ButtonModel: the model of a small icon button (the toolbar button, the practice list's swipe
// buttons): its spoken label, what a tap does, and its icon. View models build them with action
// closures that hold the view model weakly. A plain value; the action runs on the main thread.
#pragma once

#include <functional>
#include <string>

#include "kit/Assets.h"

namespace tarn {

struct ButtonModel {
  std::string accessibilityLabel;
  std::function<void()> action;
  Assets::Image image = Assets::Image::plus;
};

}  // namespace tarn
