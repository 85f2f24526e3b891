// Font: the text style a node asks for, as the views name it (a text style such as body or
// footnote, or the system font at a size; weight, design and monospaced digits). A plain value;
// toValue() gives its snapshot form (see docs/ui-snapshot.md). Any thread.
#pragma once

#include <optional>

#include "platform/ui/Value.h"

namespace tarn::ui {

struct Font {
  enum class Style {
    LargeTitle, Title, Title2, Title3, Headline, Body, Callout, Subheadline, Footnote, Caption,
    System,  // the system font at `size`
  };
  enum class Weight { Regular, Medium, Semibold, Bold, Heavy };
  enum class Design { Default, Rounded, Monospaced };

  Style style = Style::Body;
  std::optional<double> size;  // System only
  std::optional<Weight> weight;
  std::optional<Design> design;
  bool monospacedDigit = false;

  static Font styled(Style style) { Font f; f.style = style; return f; }
  static Font body() { return styled(Style::Body); }
  static Font footnote() { return styled(Style::Footnote); }
  static Font callout() { return styled(Style::Callout); }
  static Font caption() { return styled(Style::Caption); }
  static Font title2() { return styled(Style::Title2); }
  static Font headline() { return styled(Style::Headline); }
  static Font system(double size, Weight weight = Weight::Regular, Design design = Design::Default) {
    Font f = styled(Style::System);
    f.size = size;
    f.weight = weight;
    f.design = design;
    return f;
  }

  Font withWeight(Weight value) const { Font f = *this; f.weight = value; return f; }
  Font bold() const { return withWeight(Weight::Bold); }
  Font withMonospacedDigit() const { Font f = *this; f.monospacedDigit = true; return f; }

  Value toValue() const;
  friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace tarn::ui
