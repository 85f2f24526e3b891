// Color: a colour that may differ between the light and the dark appearance, as the interface
// draws with. A plain value; resolving picks the side of a ColorScheme. Snapshots carry resolved
// colours as "#RRGGBBAA" text. Any thread (resolved() without an argument reads the build's
// scheme: main thread).
#pragma once

#include <string>

#include "platform/ui/ColorScheme.h"

namespace tarn::ui {

/// Red, green, blue and alpha as fractions from 0 to 1.
struct Rgba {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  /// "#RRGGBBAA" with upper-case digits; each fraction is clamped to 0..1 and rounded to a byte.
  std::string hex() const;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

class Color {
 public:
  /// Black in both appearances.
  Color() = default;
  /// The same colour in both appearances.
  explicit Color(Rgba both) : light_(both), dark_(both) {}
  /// A dynamic colour: `light` for the light (and unspecified) appearance, `dark` for the dark.
  Color(Rgba light, Rgba dark) : light_(light), dark_(dark) {}

  static Color rgba(double red, double green, double blue, double alpha = 1) {
    return Color(Rgba{red, green, blue, alpha});
  }

  // Colours of the platform the views name. Values follow the usual system palette.
  static Color clear();
  static Color white();
  static Color black();
  static Color primary();    // the platform's primary label colour
  static Color secondary();  // the dimmed label colour ("secondary foreground style")
  static Color gray();
  static Color red();
  static Color cyan();
  static Color systemGroupedBackground();
  static Color secondarySystemGroupedBackground();
  /// The app's accent colour (the same in both appearances).
  static Color accent();

  const Rgba& light() const { return light_; }
  const Rgba& dark() const { return dark_; }
  const Rgba& resolved(ColorScheme scheme) const {
    return scheme == ColorScheme::Dark ? dark_ : light_;
  }
  /// Resolved for the scheme of the build in progress.
  const Rgba& resolved() const { return resolved(currentColorScheme()); }

  /// This colour with its alpha multiplied by `opacity` (on both sides).
  Color opacity(double opacity) const;

  friend bool operator==(const Color&, const Color&) = default;

 private:
  Rgba light_{};
  Rgba dark_{};
};

}  // namespace tarn::ui
