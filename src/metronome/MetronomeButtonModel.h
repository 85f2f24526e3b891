// MetronomeButtonModel: what the kit needs to draw one of the metronome's step buttons (minus,
// plus, and the previous and next bookmark buttons): label, icon, size, tap action and an
// optional long-press action. Handed out afresh by MetronomeViewModel on every read; its actions
// hold the view model weakly and do nothing once it is gone. These four buttons are always drawn
// as rounded squares, never circles. The label doubles as the accessibility identifier
// ("minus button", "plus button", "down button", "up button"). Main thread (the actions).
#pragma once

#include <functional>
#include <string>

#include "metronome/ButtonSize.h"
#include "metronome/MetronomeIcon.h"

namespace tarn {

struct MetronomeButtonModel {
  std::string accessibilityLabel;
  MetronomeIcon image = MetronomeIcon::minus;
  ButtonSize size = ButtonSize::regular;
  std::function<void()> onTap;
  /// Empty when the button has no long-press action (the bookmark buttons).
  std::function<void()> onLongPress;
};

}  // namespace tarn
