/*
 * Builds the snapshot form of a Font, with enum values written as fixed names that the helpers
 * below supply.
 */
#include "platform/ui/Font.h"

namespace tarn::ui {

namespace {
const char* styleName(Font::Style style) {
  switch (style) {
    case Font::Style::LargeTitle: return "largeTitle";
    case Font::Style::Title: return "title";
    case Font::Style::Title2: return "title2";
    case Font::Style::Title3: return "title3";
    case Font::Style::Headline: return "headline";
    case Font::Style::Body: return "body";
    case Font::Style::Callout: return "callout";
    case Font::Style::Subheadline: return "subheadline";
    case Font::Style::Footnote: return "footnote";
    case Font::Style::Caption: return "caption";
    case Font::Style::System: return "system";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so compilers can
  // warn when a new style lacks a name.
  return "body";
}
const char* weightName(Font::Weight weight) {
  switch (weight) {
    case Font::Weight::Regular: return "regular";
    case Font::Weight::Medium: return "medium";
    case Font::Weight::Semibold: return "semibold";
    case Font::Weight::Bold: return "bold";
    case Font::Weight::Heavy: return "heavy";
  }
  return "regular";
}
const char* designName(Font::Design design) {
  switch (design) {
    case Font::Design::Default: return "default";
    case Font::Design::Rounded: return "rounded";
    case Font::Design::Monospaced: return "monospaced";
  }
  return "default";
}
}  // namespace

// All five members are written each time, with null for an optional that is unset. Font::body()
// gives style "body", null size, weight and design, and monospacedDigit false; Font::system(17)
// gives size 17, weight "regular" and design "default", since system() sets all three.
Value Font::toValue() const {
  Value out = Value::object();
  out.get_ref<Value::object_t&>().reserve(5);
  out["style"] = styleName(style);
  out["size"] = size ? Value(*size) : Value(nullptr);
  out["weight"] = weight ? Value(weightName(*weight)) : Value(nullptr);
  out["design"] = design ? Value(designName(*design)) : Value(nullptr);
  out["monospacedDigit"] = monospacedDigit;
  return out;
}

}  // namespace tarn::ui
