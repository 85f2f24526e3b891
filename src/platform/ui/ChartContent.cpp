/*
 * Turns a chart description into the nested Value a renderer reads, and picks round axis marks for
 * a numeric range. toValue() builds the bars, rules and axes as separate values and moves or
 * assigns them into one object. Absent optionals become null, so the keys are the same for every
 * chart. The two methods are independent: toValue() writes the marks already stored in the axes
 * and does not call automaticValues().
 */
#include "platform/ui/ChartContent.h"

#include <cmath>

namespace tarn::ui {

namespace {
Value optionalColor(const std::optional<Color>& color) {
  // The colour is resolved here, so the output holds a fixed hex string rather than a colour that
  // follows the scheme.
  return color ? Value(color->resolved().hex()) : Value(nullptr);
}

Value axisValue(const ChartAxis& axis) {
  Value marks = Value::array();
  // A hidden axis writes an empty list even if it holds marks.
  if (!axis.hidden) {
    for (const auto& mark : axis.marks) {
      marks.push_back(Value{{"value", mark.value},
                            {"label", mark.label ? Value(*mark.label) : Value(nullptr)},
                            {"tick", mark.tick},
                            {"grid", mark.grid},
                            {"centered", mark.centered}});
    }
  }
  return Value{{"hidden", axis.hidden}, {"marks", std::move(marks)}};
}
}  // namespace

Value ChartContent::toValue() const {
  Value out = Value::object();
  out["orientation"] = orientation == ChartOrientation::Vertical ? "vertical" : "horizontal";
  out["height"] = height ? Value(*height) : Value(nullptr);
  out["xLabel"] = xLabel;
  out["yLabel"] = yLabel;
  out["dateUnit"] = !dateUnit ? Value(nullptr) : Value(*dateUnit == DateUnit::Day ? "day" : "month");
  Value barValues = Value::array();
  for (const auto& bar : bars) {
    barValues.push_back(Value{{"x", bar.x}, {"y", bar.y}, {"color", optionalColor(bar.color)}, {"opacity", bar.opacity}});
  }
  out["bars"] = std::move(barValues);
  Value ruleValues = Value::array();
  for (const auto& rule : rules) {
    Value annotation = nullptr;
    if (rule.annotation) {
      annotation = Value{{"text", *rule.annotation},
                         {"font", rule.annotationFont ? rule.annotationFont->toValue() : Value(nullptr)},
                         {"color", optionalColor(rule.annotationColor)}};
    }
    ruleValues.push_back(Value{{"y", rule.y},
                               {"label", rule.label},
                               {"lineWidth", rule.lineWidth},
                               {"color", optionalColor(rule.color)},
                               {"annotation", std::move(annotation)}});
  }
  out["rules"] = std::move(ruleValues);
  out["xAxis"] = axisValue(xAxis);
  out["yAxis"] = axisValue(yAxis);
  return out;
}

std::vector<double> ChartContent::automaticValues(double minimum, double maximum, int desiredCount) {
  // Also keeps the logarithm below from seeing zero or a negative number.
  if (!std::isfinite(minimum) || !std::isfinite(maximum) || maximum <= minimum || desiredCount < 1) {
    return {0.0};
  }
  const double rough = (maximum - minimum) / desiredCount;
  // The largest power of ten not above the rough step; the loop then takes the first of 1, 2, 5 or
  // 10 times it that reaches the rough step. For 0 to 22 with 5 steps, rough is 4.4, power is 1
  // and step becomes 5.
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = power;
  for (double factor : {1.0, 2.0, 5.0, 10.0}) {
    step = factor * power;
    if (step >= rough) break;
  }
  std::vector<double> values;
  const double first = std::floor(minimum / step) * step;
  for (double value = first; value < maximum + step * 0.5 && values.size() < 1000; value += step) {
    // Snapping to a multiple of step removes the error that repeated addition builds up.
    values.push_back(std::round(value / step) * step);
  }
  // The loop can stop short of the maximum: for 0 to 22 with step 5 its bound is 24.5, so it ends
  // at 20 and 25 is added here.
  if (values.back() < maximum) values.push_back(values.back() + step);
  return values;
}

}  // namespace tarn::ui
