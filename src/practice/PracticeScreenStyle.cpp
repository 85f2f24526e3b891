/*
 * Builds one constant style on the first call and returns it by reference; the initialisers are
 * positional, following the struct's field order.
 */
#include "practice/PracticeScreenStyle.h"

#include "kit/Palette.h"

namespace tarn {

const PracticeScreenStyle& PracticeScreenStyle::shared() {
  static const PracticeScreenStyle style{
      Palette::groupedBackground(), Palette::primaryText(), ui::Font::body().withMonospacedDigit(),
      ui::Font::system(88, ui::Font::Weight::Bold, ui::Font::Design::Rounded), 8, 8};
  return style;
}

}  // namespace tarn
