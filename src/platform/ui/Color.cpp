/*
 * Colours are kept as fractions, in a light and a dark variant, and become bytes only when hex()
 * writes them. The named colours are built anew on each call, so changing a returned one affects
 * no other.
 */
#include "platform/ui/Color.h"

#include <algorithm>
#include <cmath>

namespace tarn::ui {

namespace {
int toByte(double fraction) {
  // NaN and both infinities give 0, since rounding them to an integer has no defined result.
  if (!std::isfinite(fraction)) return 0;
  return static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * 255.0));
}
// Channels are given as 0 to 255, but alpha is already a fraction.
Rgba bytes(int red, int green, int blue, double alpha = 1) {
  return Rgba{red / 255.0, green / 255.0, blue / 255.0, alpha};
}
}  // namespace

std::string Rgba::hex() const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "#";
  for (double part : {red, green, blue, alpha}) {
    const int byte = toByte(part);
    // High digit first: a channel of 60 gives 3 and 12, written "3C".
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  return out;
}

Color Color::clear() { return Color(Rgba{0, 0, 0, 0}); }
Color Color::white() { return Color(Rgba{1, 1, 1, 1}); }
Color Color::black() { return Color(Rgba{0, 0, 0, 1}); }
Color Color::primary() { return Color(Rgba{0, 0, 0, 1}, Rgba{1, 1, 1, 1}); }
Color Color::secondary() { return Color(bytes(60, 60, 67, 0.6), bytes(235, 235, 245, 0.6)); }
Color Color::gray() { return Color(bytes(142, 142, 147), bytes(142, 142, 147)); }
Color Color::red() { return Color(bytes(255, 59, 48), bytes(255, 69, 58)); }
Color Color::cyan() { return Color(bytes(50, 173, 230), bytes(100, 210, 255)); }
Color Color::systemGroupedBackground() { return Color(bytes(242, 242, 247), bytes(0, 0, 0)); }
Color Color::secondarySystemGroupedBackground() { return Color(bytes(255, 255, 255), bytes(28, 28, 30)); }
// The app's accent colour: the blue of the interface's palette.
Color Color::accent() { return Color(bytes(0x5E, 0x81, 0xAC)); }

Color Color::opacity(double value) const {
  Color out = *this;
  // Scales the existing alpha instead of replacing it: secondary() at 0.5 goes from 0.6 to 0.3 in
  // both variants.
  out.light_.alpha *= value;
  out.dark_.alpha *= value;
  return out;
}

}  // namespace tarn::ui
