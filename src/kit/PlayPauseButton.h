// PlayPauseButton: the play/pause control with the visual bell. It draws a MetronomeButton from
// the view model's play/pause model: its icon 2 points right of centre, the model's label as its
// identifier and (on the whole control) as its accessibility label, the model's shape and size,
// and the model's tap action. While the bell is on, the face is the accent colour at 40 %
// opacity whatever the background colour, with a shadow of radius 4 in the light scheme and 0.5
// in the dark one; while it is off, the face is the background colour (the palette's elevated
// background when none) with the default shadow. Reads the colour scheme of the build.
// Holds no state; main thread.
#pragma once

#include <optional>

#include "kit/MetronomeButton.h"
#include "metronome/PlayPauseButtonModel.h"

namespace tarn {

struct PlayPauseButton {
  struct Style {
    ui::Color bellColor;
    NeumorphicButton::Shadow bellShadowLight;
    NeumorphicButton::Shadow bellShadowOther;
  };
  /// The shared constants, made once on first use.
  static const Style& style();

  PlayPauseButtonModel viewModel;
  std::optional<ui::Color> backgroundColor;

  /// The shadow while the bell is on, for `scheme`; none while it is off.
  std::optional<NeumorphicButton::Shadow> visualBellShadow(ui::ColorScheme scheme) const;
  MetronomeButton button(ui::ColorScheme scheme) const;
  ui::Node body() const;
};

}  // namespace tarn
