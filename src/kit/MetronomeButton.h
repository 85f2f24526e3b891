// MetronomeButton: the general metronome control (tempo steps, bookmark steps), drawn as an
// ActionShortcutButton with `handler` as its tap action, no detail text, no space reserved for
// one and no symbol rendering mode; an absent shadow is NeumorphicButton's default.
// fromModel() builds the step buttons from the metronome view model's button models (label used
// as identifier too, never circular). A plain value; main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "kit/ActionShortcutButton.h"
#include "metronome/MetronomeButtonModel.h"

namespace tarn {

struct MetronomeButton {
  /// The fields a button needs; everything else at the defaults an absent argument gives.
  MetronomeButton(ui::Node icon, ButtonSize buttonSize, std::function<void()> tapHandler);

  /// A step button from `model`: label and identifier both the model's label, the model's icon,
  /// size and actions, a rounded square with `faceColor` (the palette's when none) and the
  /// default shadow.
  static MetronomeButton fromModel(const MetronomeButtonModel& model,
                                   const std::optional<ui::Color>& faceColor = std::nullopt);

  std::optional<std::string> accessibilityLabel;
  bool circular = false;
  std::optional<ui::Color> elevatedBackgroundColor;
  ui::Node image;
  std::optional<ActionShortcutButton::Offset> imageOffset;
  std::function<void()> handler;
  std::function<void()> onLongPress;
  std::optional<std::string> identifier;
  ButtonSize size = ButtonSize::regular;
  NeumorphicButton::Shadow shadow;

  /// Replaces the shadow; none restores the default.
  void setShadow(const std::optional<NeumorphicButton::Shadow>& value);
  ActionShortcutButton shortcutButton() const;
  ui::Node body() const;
};

}  // namespace tarn
