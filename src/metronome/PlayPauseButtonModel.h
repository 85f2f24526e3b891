// PlayPauseButtonModel: what the kit's play/pause button draws: label (also its identifier,
// "play pause button"), icon (always play.fill), round or rounded-square face, size, the visual
// bell's state and the tap action that starts or stops the metronome. Handed out afresh by
// MetronomeViewModel on every read; the action holds the view model weakly and does nothing once
// it is gone. Main thread (the action).
#pragma once

#include <functional>
#include <string>

#include "metronome/ButtonSize.h"
#include "metronome/MetronomeIcon.h"

namespace tarn {

struct PlayPauseButtonModel {
  std::string accessibilityLabel;
  MetronomeIcon image = MetronomeIcon::playPause;
  /// A circle on a practice screen, a rounded square in the compact row.
  bool circular = true;
  ButtonSize size = ButtonSize::large;
  /// True while the bell is lit: the face takes the bell colour.
  bool visualBellOn = false;
  std::function<void()> onTap;
};

}  // namespace tarn
