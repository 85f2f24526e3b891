/*
 * Holds a button's settings as plain fields and converts them into an ActionShortcutButton each
 * time it is drawn. The constructor and fromModel() fill the fields, and callers may change them
 * afterwards. body() goes through shortcutButton(), so a change shows only in nodes built after
 * it.
 */
#include "kit/MetronomeButton.h"

#include "kit/Assets.h"

namespace tarn {

MetronomeButton::MetronomeButton(ui::Node icon, ButtonSize buttonSize, std::function<void()> tapHandler)
    : image(std::move(icon)), handler(std::move(tapHandler)), size(buttonSize), shadow(NeumorphicButton::defaultShadow()) {}

MetronomeButton MetronomeButton::fromModel(const MetronomeButtonModel& model, const std::optional<ui::Color>& faceColor) {
  MetronomeButton button(Assets::image(Assets::imageFor(model.image)), model.size, model.onTap);
  button.accessibilityLabel = model.accessibilityLabel;
  button.identifier = model.accessibilityLabel;
  button.elevatedBackgroundColor = faceColor;
  button.onLongPress = model.onLongPress;
  return button;
}

void MetronomeButton::setShadow(const std::optional<NeumorphicButton::Shadow>& value) {
  shadow = value.value_or(NeumorphicButton::defaultShadow());
}

// Flattens the optional fields: an absent label or identifier becomes an empty text and an absent
// offset a default Offset, while an absent face colour is handed on as none.
ActionShortcutButton MetronomeButton::shortcutButton() const {
  ActionShortcutButton button(image, size);
  button.accessibilityLabel = accessibilityLabel.value_or("");
  button.circular = circular;
  button.setElevatedBackgroundColor(elevatedBackgroundColor);
  button.imageOffset = imageOffset.value_or(ActionShortcutButton::Offset{});
  button.identifier = identifier.value_or("");
  button.shadow = shadow;
  button.onTap = handler;
  button.onLongPress = onLongPress;
  return button;
}

ui::Node MetronomeButton::body() const { return shortcutButton().body(); }

}  // namespace tarn
