#include "platform/ui/ColorScheme.h"

namespace tarn::ui {

namespace {
// The scheme of the build in progress. Builds run on the main thread only.
ColorScheme gBuildScheme = ColorScheme::Light;
}  // namespace

std::string_view colorSchemeName(ColorScheme scheme) {
  switch (scheme) {
    case ColorScheme::Light: return "light";
    case ColorScheme::Dark: return "dark";
  }
  return "light";
}

ColorScheme currentColorScheme() { return gBuildScheme; }

ColorSchemeScope::ColorSchemeScope(ColorScheme scheme) : previous_(gBuildScheme) { gBuildScheme = scheme; }
ColorSchemeScope::~ColorSchemeScope() { gBuildScheme = previous_; }

}  // namespace tarn::ui
