// ColorScheme: the light or dark appearance the tree is built for. The Host keeps the current
// one (Host::setColorScheme), sets it as the build's scheme while views are built, and rebuilds
// when it changes. Code that resolves colours while building (Color::resolved, the kit's
// palette) reads it through currentColorScheme(). Main thread.
#pragma once

#include <string_view>

namespace tarn::ui {

enum class ColorScheme { Light, Dark };

std::string_view colorSchemeName(ColorScheme scheme);  // "light", "dark"

/// The scheme of the build in progress; Light outside a build.
ColorScheme currentColorScheme();

/// Sets the build's scheme for the life of this object (the Host uses it around a build; tests
/// use it to build kit views for the dark scheme). Nests; restores the previous scheme.
class ColorSchemeScope {
 public:
  explicit ColorSchemeScope(ColorScheme scheme);
  ~ColorSchemeScope();
  ColorSchemeScope(const ColorSchemeScope&) = delete;
  ColorSchemeScope& operator=(const ColorSchemeScope&) = delete;

 private:
  ColorScheme previous_;
};

}  // namespace tarn::ui
