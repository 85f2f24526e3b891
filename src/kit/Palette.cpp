/*
 * Builds each colour by pairing a light value with a dark one: fixed texts are parsed again on
 * every call, while system colours lend only the half that is needed.
 */
#include "kit/Palette.h"

#include <cassert>

#include "kit/HexColor.h"

namespace tarn {

namespace {
// Every text passed here is a fixed, valid constant.
ui::Rgba fixed(std::string_view hex) {
  // With assertions compiled out, an unreadable text yields a default Rgba instead of
  // dereferencing an empty optional.
  auto color = colorFromHex(hex);
  assert(color && "palette colour text must be valid");
  return color ? color->light() : ui::Rgba{};
}

ui::Color pair(const ui::Rgba& light, const ui::Rgba& dark) { return ui::Color(light, dark); }
}  // namespace

// Returns a reference to one of the two arguments, so both must outlive the use of the result; a
// temporary passed here is gone at the end of the full expression.
const ui::Rgba& Palette::dynamicColorProvider(std::optional<ui::ColorScheme> style, const ui::Rgba& dark,
                                              const ui::Rgba& light) {
  return style == ui::ColorScheme::Dark ? dark : light;
}

ui::Color Palette::makeGroupedBackground(const ui::Color& darkSystemColor) {
  return pair(fixed("#FAFBFCFF"), darkSystemColor.dark());
}

ui::Color Palette::groupedBackground() { return makeGroupedBackground(ui::Color::systemGroupedBackground()); }

ui::Color Palette::primaryText() { return pair(fixed("#2E3440FF"), fixed("#ECEFF4FF")); }

ui::Color Palette::secondaryGroupedBackground() {
  return makeGroupedBackground(ui::Color::secondarySystemGroupedBackground());
}

ui::Color Palette::elevatedBackground() { return pair(fixed("#FAFBFCFF"), fixed("#242426FF")); }

ui::Color Palette::highlight() { return pair(fixed("#88C0D0FF"), ui::Color::cyan().dark()); }

// The opacity is applied to the finished pair, but the dark side is already clear, so it shows
// only on the light side.
ui::Color Palette::accentTint() {
  return pair(ui::Color::accent().light(), ui::Color::clear().dark()).opacity(0.3);
}

}  // namespace tarn
