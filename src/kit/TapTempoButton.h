// TapTempoButton: the tap-tempo tool, drawn as a rounded-square ActionShortcutButton with the
// tap-tempo icon: small in the compact metronome row, regular (with the detail line's room
// reserved) on the practice screen; a tap runs the tool's onTap, a long press nothing. The whole
// control carries the identifier "tap_tempo_tool" and the label "tap tempo tool".
// Holds no state; main thread.
#pragma once

#include <optional>

#include "kit/ActionShortcutButton.h"
#include "metronome/MetronomeViewModel.h"

namespace tarn {

struct TapTempoButton {
  MetronomeViewModel::TapTempoTool viewModel;
  std::optional<ui::Color> backgroundColor;  // none: the palette's elevated background

  ActionShortcutButton content() const;
  ui::Node body() const;
};

}  // namespace tarn
