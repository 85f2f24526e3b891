#include "kit/HexColor.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(HexColor, ReadsEightDigitsAsRedGreenBlueAlpha) {
  struct Case {
    const char* text;
    std::optional<ui::Rgba> want;
  };
  const Case cases[] = {
      {"#FAFBFCFF", ui::Rgba{250 / 255.0, 251 / 255.0, 252 / 255.0, 1.0}},
      {"#fafbfcff", ui::Rgba{250 / 255.0, 251 / 255.0, 252 / 255.0, 1.0}},
      {"#2E3440FF", ui::Rgba{0x2E / 255.0, 0x34 / 255.0, 0x40 / 255.0, 1.0}},
      {"#00000000", ui::Rgba{0, 0, 0, 0}},
      // The scanner reads the leading digits only.
      {"#12ZZZZZZ", ui::Rgba{0, 0, 0, 0x12 / 255.0}},
      {"#FAFBFC", std::nullopt},
      {"#FAFBFCFF00", std::nullopt},
      {"FAFBFCFF", std::nullopt},
      {"#GHIJKLMN", std::nullopt},
      {"", std::nullopt},
      {"#", std::nullopt},
      // Eight characters, more bytes: none is a digit.
      {"#\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", std::nullopt},
      // Nine bytes but eight characters: the letter is no digit, the reading stops at "12".
      {"#12\xC3\xA9" "45678", ui::Rgba{0, 0, 0, 0x12 / 255.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto color = colorFromHex(c.text);
    ASSERT_EQ(color.has_value(), c.want.has_value());
    if (!color) continue;
    EXPECT_EQ(color->light(), *c.want);
    EXPECT_EQ(color->dark(), *c.want) << "a colour text is the same in both appearances";
  }
}

}  // namespace
}  // namespace tarn
