// NeumorphicButton: the raised button style of the metronome controls and tool shortcuts. While
// the button is up, its label (the icon) shows the accent colour over a face: two layers of one
// shape (a circle, or a square with 8-point continuous corners), the lower one in the palette's
// elevated background casting the soft shadow, the upper one in the face colour. While it is held
// down there is no face and no shadow, and the label fades to 25 % opacity.
// A plain value; makeBody() is the style's drawing, style() hands it to a Button node.
// Main thread (colours resolve for the build's scheme).
#pragma once

#include <optional>

#include "platform/ui/Color.h"
#include "platform/ui/Node.h"

namespace tarn {

struct NeumorphicButton {
  struct Shadow {
    ui::Color color;
    double radius = 0;
  };

  /// (Palette::accentTint(), 4): visible only in the light appearance, since the tint is clear
  /// in the dark one. Made once, on first use.
  static const Shadow& defaultShadow();

  /// Takes `shadow`, or defaultShadow() when none is given; the label colour is the accent.
  NeumorphicButton(bool isCircular, ui::Color faceColor, std::optional<Shadow> faceShadow = std::nullopt);

  bool circular = false;
  ui::Color elevatedBackgroundColor;
  ui::Color foregroundColor;
  Shadow shadow;

  /// The styled label for the pressed state.
  ui::Node makeBody(ui::Node label, bool isPressed) const;
  /// This style as a Button node's style.
  ui::ButtonStyle style() const;
};

}  // namespace tarn
