/*
 * Builds the control from the inside out: the icon is framed, shifted and padded, wrapped in a
 * styled button, then stacked over the optional detail text. The size table feeds two stored
 * numbers, the padding and the total width, which body() uses as they stand.
 */
#include "kit/ActionShortcutButton.h"

#include "kit/Palette.h"
#include "platform/ui/Views.h"

namespace tarn {

double ActionShortcutButton::padding(ButtonSize size) {
  switch (size) {
    case ButtonSize::small: return 14.4;
    case ButtonSize::regular: return 18;
    case ButtonSize::large: return 36;
    case ButtonSize::extraLarge: return 45;
  }
  return 18;  // unreachable
}

double ActionShortcutButton::frameWidth(ButtonSize size) { return kIconSize + 2 * padding(size); }

ActionShortcutButton::ActionShortcutButton(ui::Node icon, ButtonSize size)
    : elevatedBackgroundColor(Palette::elevatedBackground()), image(std::move(icon)) {
  setSize(size);
}

// Both numbers must come from the same size, because the width is the icon plus twice the padding.
void ActionShortcutButton::setSize(ButtonSize size) {
  frameWidthPoints = frameWidth(size);
  paddingPoints = padding(size);
}

// Passing none assigns the palette colour, so it also replaces a colour set earlier.
void ActionShortcutButton::setElevatedBackgroundColor(const std::optional<ui::Color>& color) {
  elevatedBackgroundColor = color.value_or(Palette::elevatedBackground());
}

ui::Node ActionShortcutButton::body() const {
  ui::Frame iconFrame;
  iconFrame.width = kIconSize;
  iconFrame.height = kIconSize;
  iconFrame.alignment = ui::Alignment::Center;
  ui::Node icon = image;
  icon.prop("resizable", true).prop("aspectRatio", "fit").frame(iconFrame);
  if (imageOffset.width != 0 || imageOffset.height != 0) icon.offset(imageOffset.width, imageOffset.height);
  if (symbolRenderingMode) icon.symbolRenderingMode(*symbolRenderingMode);
  // Padding follows the icon's own frame, so it adds to the 22 points: at regular size 18 + 22 +
  // 18 = 58, the button frame's width.
  icon.padding(ui::Edges::All, paddingPoints);

  ui::Frame buttonFrame;
  buttonFrame.width = frameWidthPoints;
  buttonFrame.alignment = ui::Alignment::Center;
  ui::Node button(ui::Kind::Button);
  button.child(std::move(icon)).frame(buttonFrame);
  if (!accessibilityLabel.empty()) button.label(accessibilityLabel);
  if (!identifier.empty()) button.id(identifier);
  button.buttonStyle(NeumorphicButton(circular, elevatedBackgroundColor, shadow).style());

  ui::Node stack = ui::VStack(std::move(button)).spacing(2).alignment(ui::Alignment::Center).contentShapeRectangle();
  if (detailText) {
    stack.child(ui::Text(*detailText).foreground(ui::Color::primary()).lineLimit(1));
  } else if (shouldReserveSpaceForDetailText) {
    // Used only without a detail text, so a text that appears later takes the place of this line
    // instead of adding one.
    stack.child(ui::Text("00:00").opacity(0));
  }
  // Touches on the icon reach the button, all others the stack: both run the same actions.
  auto& inner = stack.mutableChildren().front();
  // inner is the button, the stack's first child. The reference is taken after the last child is
  // added, so a growing child list cannot invalidate it. An empty function tests false and
  // attaches no gesture.
  if (onTap) {
    inner.onTapGesture(onTap);
    stack.onTapGesture(onTap);
  }
  if (onLongPress) {
    inner.onLongPressGesture(onLongPress);
    stack.onLongPressGesture(onLongPress);
  }
  return stack;
}

}  // namespace tarn
