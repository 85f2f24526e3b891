// PracticeViewModel::RhythmsTool: the rhythms' cell of the tools grid: a menu of the sixteen
// offered rhythms (plain clicks, three subdivisions and the meters 1 to 12; quintuplets,
// sextuplets, septuplets and 32nds are not offered), and the chosen rhythm's text on its face.
// Built by the practice screen model at every read; the actions hold it weakly. Main thread.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "metronome/Rhythm.h"
#include "practice/PracticeViewModel.h"

namespace tarn {

struct PracticeViewModel::RhythmsTool {
  /// The offered rhythms, in menu order.
  static const std::array<Rhythm, 16>& offeredRhythms();

  std::vector<Rhythm> allOptions;
  /// One entry per offered rhythm: its text (empty for plain clicks) and its selection.
  std::vector<TextMenuOption> menuOptions;
  std::function<void(Rhythm)> onNextRhythm;
  Rhythm selection;

  /// The selection's text ("8ths", "3", ...); none for plain clicks.
  std::optional<std::string> selectionText() const;
};

}  // namespace tarn
