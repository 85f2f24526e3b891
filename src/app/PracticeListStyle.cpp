/*
 * Gathers the practice list's colours, fonts, shadow and alert texts in one shared, constant
 * value. Most colours come from the palette, while the archive and unarchive tints are parsed from
 * hex text.
 */
#include "app/PracticeListStyle.h"

#include "kit/HexColor.h"
#include "kit/Palette.h"

namespace tarn {

const PracticeListStyle& PracticeListStyle::shared() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid; C++ runs this initialisation once even with concurrent callers.
  static const PracticeListStyle style = [] {
    PracticeListStyle made;
    made.screenBackground = Palette::groupedBackground();
    made.textColor = Palette::primaryText();
    made.metronomeRowBackground = Palette::secondaryGroupedBackground();
    made.metronomeControlFace = Palette::elevatedBackground();
    made.sectionRowBackground = Palette::secondaryGroupedBackground();
    made.archiveTint = colorFromHex("#5E81ACFF").value_or(ui::Color::gray());
    made.deleteTint = ui::Color::red();
    made.unarchiveTint = colorFromHex("#A3BE8CFF").value_or(ui::Color::gray());
    made.detailFont = ui::Font::footnote().withMonospacedDigit();
    made.tempoFont = ui::Font::system(28, ui::Font::Weight::Heavy, ui::Font::Design::Rounded);
    made.rowFont = ui::Font::body().withMonospacedDigit();
    made.listShadow = NeumorphicButton::defaultShadow();
    made.alertTitle = "Add practice item";
    made.alertPlaceholder = "e.g. \"C Major Scales\"";
    return made;
  }();
  return style;
}

}  // namespace tarn
