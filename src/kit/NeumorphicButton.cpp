/*
 * Builds the raised look by setting properties on the label node itself: first the foreground
 * colour, then, only while the button is up, a list of two background layers. The layer colours
 * are written as resolved hex text, so a node built for one scheme does not follow a later change
 * of scheme.
 */
#include "kit/NeumorphicButton.h"

#include "kit/Palette.h"

namespace tarn {

const NeumorphicButton::Shadow& NeumorphicButton::defaultShadow() {
  static const Shadow kShadow{Palette::accentTint(), 4.0};
  return kShadow;
}

NeumorphicButton::NeumorphicButton(bool isCircular, ui::Color faceColor, std::optional<Shadow> faceShadow)
    : circular(isCircular),
      elevatedBackgroundColor(faceColor),
      foregroundColor(ui::Color::accent()),
      shadow(faceShadow.value_or(defaultShadow())) {}

ui::Node NeumorphicButton::makeBody(ui::Node label, bool isPressed) const {
  label.foreground(isPressed ? foregroundColor.opacity(0.25) : foregroundColor);
  if (isPressed) return label;  // no face and no shadow while held down

  auto layer = [this](const ui::Color& fill) {
    ui::Value shape = ui::Value::object();
    shape["shape"] = circular ? "circle" : "roundedRectangle";
    shape["cornerRadius"] = circular ? ui::Value(nullptr) : ui::Value(8.0);
    shape["square"] = !circular;
    shape["fill"] = fill.resolved().hex();
    shape["shadow"] = nullptr;
    return shape;
  };
  // Below: the palette's elevated background, only there to cast the shadow; above: the face.
  ui::Value lower = layer(Palette::elevatedBackground());
  // Both layers start with a null shadow and only the lower one has it replaced; the offsets of 0
  // keep the shadow centred behind the shape.
  lower["shadow"] = ui::Value{{"color", shadow.color.resolved().hex()}, {"radius", shadow.radius}, {"x", 0.0}, {"y", 0.0}};
  label.prop("backgroundLayers", ui::Value::array({std::move(lower), layer(elevatedBackgroundColor)}));
  return label;
}

// Captures a copy of this style, so the returned function stays usable after the button is gone
// and does not see later changes to its fields.
ui::ButtonStyle NeumorphicButton::style() const {
  return [style = *this](ui::Node label, bool isPressed) { return style.makeBody(std::move(label), isPressed); };
}

}  // namespace tarn
