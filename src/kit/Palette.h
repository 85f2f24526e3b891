// Palette: the named colours the interface draws with, each a pair of a light and a dark colour
// resolved by the appearance being drawn (see dynamicColorProvider). Every read builds a new
// colour value; nothing is cached here (screens keep what they use in their own style
// constants). Main thread, like all drawing.
#pragma once

#include <optional>

#include "platform/ui/Color.h"

namespace tarn {

struct Palette {
  /// Light "#FAFBFCFF", dark the system's grouped background.
  static ui::Color groupedBackground();
  /// Light "#2E3440FF", dark "#ECEFF4FF".
  static ui::Color primaryText();
  /// Light "#FAFBFCFF", dark the system's secondary grouped background.
  static ui::Color secondaryGroupedBackground();
  /// Light "#FAFBFCFF", dark "#242426FF".
  static ui::Color elevatedBackground();
  /// Light "#88C0D0FF", dark the system's cyan.
  static ui::Color highlight();
  /// Light the accent colour at 30 % opacity, dark fully transparent.
  static ui::Color accentTint();

  /// The grouped backgrounds: "#FAFBFCFF" for the light side, `darkSystemColor` for the dark.
  static ui::Color makeGroupedBackground(const ui::Color& darkSystemColor);

  /// The rule of every palette colour: the dark colour for the dark style, the light colour for
  /// the light style and for an unspecified one (none).
  static const ui::Rgba& dynamicColorProvider(std::optional<ui::ColorScheme> style, const ui::Rgba& dark,
                                              const ui::Rgba& light);
};

}  // namespace tarn
