// TappableSectionHeader: the header of a list section: one text made of the icon set inline, a
// space and the title, spread over the full width with its content at the leading edge; a tap
// anywhere in that rectangle runs the action (the practice list folds or unfolds the section).
// An empty title still shows the icon and takes taps. Holds no state; main thread.
#pragma once

#include <functional>
#include <string>

#include "kit/Assets.h"
#include "platform/ui/Node.h"

namespace tarn {

struct TappableSectionHeader {
  struct ImageTitle {
    Assets::Image image = Assets::Image::checkmark;
    std::string text;
  };

  ImageTitle imageTitle;
  std::function<void()> action;

  ui::Node body() const;
};

}  // namespace tarn
