/*
 * Supplies the rhythms in their fixed menu order and the text of the chosen one, which is absent
 * when the rhythm has no id.
 */
#include "practice/RhythmsTool.h"

namespace tarn {

const std::array<Rhythm, 16>& PracticeViewModel::RhythmsTool::offeredRhythms() {
  // Built on the first call and shared afterwards, so callers can hold the reference between
  // calls.
  static const std::array<Rhythm, 16> offered = {
      Rhythm::zeroFour, Rhythm::eighths,  Rhythm::triplets,  Rhythm::sixteenths,
      Rhythm::oneFour,  Rhythm::twoFour,  Rhythm::threeFour, Rhythm::fourFour,
      Rhythm::fiveFour, Rhythm::sixFour,  Rhythm::sevenFour, Rhythm::eightFour,
      Rhythm::nineFour, Rhythm::tenFour,  Rhythm::elevenFour, Rhythm::twelveFour};
  return offered;
}

std::optional<std::string> PracticeViewModel::RhythmsTool::selectionText() const {
  const auto id = selection.id();
  if (!id) return std::nullopt;
  return std::string(*id);
}

}  // namespace tarn
