// Frame, Alignment and Edges: the layout values of node modifiers (frame, padding, stack
// alignment). Plain values; toValue() gives their snapshot forms. Any thread.
#pragma once

#include <limits>
#include <optional>
#include <string_view>

#include "platform/ui/Value.h"

namespace tarn::ui {

enum class Alignment {
  Center, Leading, Trailing, Top, Bottom, TopLeading, TopTrailing, BottomLeading, BottomTrailing,
};
std::string_view alignmentName(Alignment alignment);  // "center", "topLeading", ...

/// Sides of a node, combinable with |.
enum class Edges : unsigned {
  Top = 1, Leading = 2, Bottom = 4, Trailing = 8,
  Horizontal = Leading | Trailing, Vertical = Top | Bottom, All = 15,
};
constexpr Edges operator|(Edges a, Edges b) {
  return static_cast<Edges>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool contains(Edges set, Edges edge) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(edge)) == static_cast<unsigned>(edge);
}

/// The platform's default padding and spacing, in points.
inline constexpr double kDefaultPadding = 16;
inline constexpr double kDefaultSpacing = 8;

struct Frame {
  static constexpr double infinity = std::numeric_limits<double>::infinity();

  std::optional<double> width, height, minWidth, maxWidth, minHeight, maxHeight;
  std::optional<Alignment> alignment;

  /// Full available width (maxWidth infinity), content aligned as given.
  static Frame fullWidth(Alignment align = Alignment::Center) {
    Frame f; f.maxWidth = infinity; f.alignment = align; return f;
  }
  Value toValue() const;
  friend bool operator==(const Frame&, const Frame&) = default;
};

}  // namespace tarn::ui
