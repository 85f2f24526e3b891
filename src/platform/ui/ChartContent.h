// ChartContent: what a Chart node draws: bars, horizontal rules (an average line) with an
// annotation, and the marks of both axes with their labels, all computed here so that a renderer
// only draws (see "Chart props" in docs/ui-snapshot.md). A plain value. Main thread (colours
// resolve for the build's scheme when the node is made).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Value.h"

namespace tarn::ui {

enum class ChartOrientation { Vertical, Horizontal };
enum class DateUnit { Day, Month };

struct ChartBar {
  Value x;   // a number (a date in seconds since 2001 when the chart has a date unit) or a category
  double y = 0;
  std::optional<Color> color;  // none: the chart's default mark colour
  double opacity = 1;
};

struct ChartRule {
  double y = 0;
  std::string label;
  double lineWidth = 1;
  std::optional<Color> color;
  std::optional<std::string> annotation;
  std::optional<Font> annotationFont;
  std::optional<Color> annotationColor;
};

struct AxisMark {
  Value value;
  std::optional<std::string> label;
  bool tick = false;
  bool grid = false;
  bool centered = false;
};

struct ChartAxis {
  bool hidden = false;
  std::vector<AxisMark> marks;
};

struct ChartContent {
  ChartOrientation orientation = ChartOrientation::Vertical;
  std::optional<double> height;
  std::string xLabel;
  std::string yLabel;
  std::optional<DateUnit> dateUnit;
  std::vector<ChartBar> bars;
  std::vector<ChartRule> rules;
  ChartAxis xAxis;
  ChartAxis yAxis;

  /// The snapshot props of a Chart node.
  Value toValue() const;

  /// Automatic mark values over [minimum, maximum], as a chart picks them: about `desiredCount`
  /// steps of 1, 2 or 5 times a power of ten, starting at a multiple of the step at or below
  /// `minimum` and ending at or above `maximum`. An empty or non-finite range gives {0}.
  static std::vector<double> automaticValues(double minimum, double maximum, int desiredCount = 5);
};

}  // namespace tarn::ui
