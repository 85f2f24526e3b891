/*
 * Pins the palette's colours to exact values in both appearances and checks how a side is picked:
 * by a scheme passed in, by the scheme scope in force, or light when the style is unspecified.
 */
#include "kit/Palette.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(Palette, EachMemberResolvesToItsLightAndDarkColour) {
  struct Case {
    const char* name;
    ui::Color color;
    const char* light;
    const char* dark;
  };
  // The last two digits are alpha: accentTint's 4D is 77 / 255, about 0.3, in the light, and 00
  // hides it in the dark.
  const Case cases[] = {
      {"groupedBackground", Palette::groupedBackground(), "#FAFBFCFF", "#000000FF"},
      {"primaryText", Palette::primaryText(), "#2E3440FF", "#ECEFF4FF"},
      {"secondaryGroupedBackground", Palette::secondaryGroupedBackground(), "#FAFBFCFF", "#1C1C1EFF"},
      {"elevatedBackground", Palette::elevatedBackground(), "#FAFBFCFF", "#242426FF"},
      {"highlight", Palette::highlight(), "#88C0D0FF", "#64D2FFFF"},
      {"accentTint", Palette::accentTint(), "#5E81AC4D", "#00000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.color.resolved(ui::ColorScheme::Light).hex(), c.light);
    EXPECT_EQ(c.color.resolved(ui::ColorScheme::Dark).hex(), c.dark);
    {
      // The braces around this scope end it before the next colour is checked.
      ui::ColorSchemeScope dark(ui::ColorScheme::Dark);
      EXPECT_EQ(c.color.resolved().hex(), c.dark) << "the build's scheme picks the side";
    }
  }
  EXPECT_EQ(Palette::accentTint().resolved(ui::ColorScheme::Dark).alpha, 0.0);
  EXPECT_EQ(Palette::primaryText(), Palette::primaryText()) << "two reads resolve alike";
}

TEST(Palette, AnUnspecifiedStyleTakesTheLightColour) {
  const ui::Rgba dark{0, 0, 0, 1};
  const ui::Rgba light{1, 1, 1, 1};
  // Dark comes before light in the arguments; both have one type, so a swap would still compile.
  EXPECT_EQ(Palette::dynamicColorProvider(std::nullopt, dark, light), light);
  EXPECT_EQ(Palette::dynamicColorProvider(ui::ColorScheme::Light, dark, light), light);
  EXPECT_EQ(Palette::dynamicColorProvider(ui::ColorScheme::Dark, dark, light), dark);
}

}  // namespace
}  // namespace tarn
