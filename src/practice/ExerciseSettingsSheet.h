// ExerciseSettingsSheet: the item settings sheet: the item's name in an editable field and one
// switch per setting, in the sections "Practice Item" (name, auto-saved tempo, standard tempi),
// "Practice Tools" (the six tools) and, while a counter is enabled, "Counters" (the clearing
// rules). Switches take effect at once; the name is taken when its field loses the focus. All
// logic is the ExerciseSettingsViewModel's; the sheet lays out its rows, copies its keyboard
// focus into the model and labels the clearing rules from its own table. No title, toolbar or
// buttons. Main thread.
//
// Identifiers: "exercise_name_field" (labelled "Exercise name field") and each switch's row id
// ("saved_tempo", "standard_bpm", "thumbs_up_counter", ..., "clear_thumbs_down_on_thumbs_up").
#pragma once

#include <map>
#include <string>
#include <vector>

#include "navigation/Coordinator.h"
#include "platform/ui/Node.h"
#include "platform/ui/Views.h"
#include "practice/ExerciseSettingsViewModel.h"

namespace tarn {

struct ExerciseSettingsSheet {
  /// Run once, when the sheet is first shown; the model lives as long as the sheet.
  ViewModelFactory<ExerciseSettingsViewModel> viewModel;

  /// The labels of the rows that bring none: the four clearing rules, as text and inline
  /// images ("Clear ", thumbs up, " on ", metronome, " change"). Built once.
  static const std::map<std::string, std::vector<ui::TextRun>>& labelTable();

  ui::Node body() const;
};

}  // namespace tarn
