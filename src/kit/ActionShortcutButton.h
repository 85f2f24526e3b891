// ActionShortcutButton: the icon button of the metronome controls and of the practice screen's
// tool shortcuts: an icon on a raised face (NeumorphicButton), round or rounded, in one of four
// sizes, with an optional one-line detail text under it and separate tap and long-press actions.
// A tap or a long press anywhere on the control runs its action once; a long press never also
// taps; an absent action makes that touch do nothing.
//
// Set the fields, then draw with body():
//     ActionShortcutButton button(Assets::image(Assets::Image::minus), ButtonSize::small);
//     button.accessibilityLabel = "minus button";
//     button.identifier = "minus button";
//     button.onTap = [weak] { ... };
//     return button.body();
//
// The tree: a VStack (spacing 2, the whole rectangle takes touches) holding the Button (carrying
// the label and identifier, framed to frameWidth, styled by NeumorphicButton) with the icon
// (22 x 22 points, offset, padded on all sides), then the detail Text, the invisible "00:00" that
// reserves its room, or nothing. Plain value; main thread (colours resolve for the build's scheme).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "kit/NeumorphicButton.h"
#include "metronome/ButtonSize.h"
#include "platform/ui/Node.h"

namespace tarn {

struct ActionShortcutButton {
  using Shadow = NeumorphicButton::Shadow;
  struct Offset {
    double width = 0;
    double height = 0;
  };

  /// Icon frame width plus padding on both sides: small 50.8 / 14.4, regular 58 / 18,
  /// large 94 / 36, extraLarge 112 / 45.
  static double frameWidth(ButtonSize size);
  static double padding(ButtonSize size);
  static constexpr double kIconSize = 22;

  /// A button with `image` at `size`; every other field at the default an absent argument gives.
  ActionShortcutButton(ui::Node icon, ButtonSize size);

  std::string accessibilityLabel;  // empty when none was given
  bool circular = false;
  std::optional<std::string> detailText;
  ui::Color elevatedBackgroundColor;  // Palette::elevatedBackground() unless given
  std::string identifier;             // empty when none was given
  ui::Node image;
  Offset imageOffset;
  double frameWidthPoints = 0;
  double paddingPoints = 0;
  std::optional<Shadow> shadow;  // none: NeumorphicButton::defaultShadow()
  bool shouldReserveSpaceForDetailText = false;
  std::optional<ui::SymbolRenderingMode> symbolRenderingMode;
  std::function<void()> onTap;
  std::function<void()> onLongPress;

  /// Sets a size after construction (frame width and padding from the table).
  void setSize(ButtonSize size);
  /// Sets the face colour when one is given, else keeps the palette's elevated background.
  void setElevatedBackgroundColor(const std::optional<ui::Color>& color);

  ui::Node body() const;
};

}  // namespace tarn
