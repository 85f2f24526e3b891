// ExerciseSettingsViewModel: the model of the item settings sheet: the item's name field and
// one switch per setting (auto-saved tempo, standard tempi, the six tools, and the
// counter-clearing rules of the counters now enabled). It keeps a copy of the item's
// ExerciseSettings; every assignment of it (a flipped switch) is handed at once to the owner,
// the practice screen's model, which stores it. While the owner offers its settings as a
// publisher, the copy follows them too, so a change the owner makes in response (turning on
// auto-saving saves the metronome's tempo) is not undone by the next switch.
//
// Renaming: leaving the name field (the focus going from the field to none) takes its text
// exactly as typed; an empty text or the item's own name (canonical equality) renames nothing.
// Otherwise the item store renames the item (synchronously), the model takes the renamed item
// over, and History::renameExercise renames the item's sessions and events; once that has
// finished, a main-queue job hands the renamed item (new name, same id) to onExerciseChanged.
// A second rename in the same opening therefore starts from the new name. An item the store
// cannot find changes nothing and calls nothing. Whenever a rename renames nothing (empty,
// unchanged or refused), the field shows the item's real name again. The model saves nothing
// itself and logs nothing.
//
// Built by make() as a shared_ptr. The hand-over does not depend on the sheet's life: once the
// item store has renamed, the history's completion holds the owner's callback (not this model),
// so a sheet closed mid-rename still hands the renamed item over. Main queue only; the history's
// rename computes on its "History" queue.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Exercise.h"
#include "model/ExerciseSettings.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Publisher.h"
#include "services/SingletonsAccessor.h"

namespace tarn {

class ExerciseSettingsViewModel final : public ObservableObject,
                                        public SingletonsAccessor,
                                        public std::enable_shared_from_this<ExerciseSettingsViewModel> {
 public:
  enum class Focus { exerciseNameField };

  struct ExerciseNameTextField {
    std::string accessibilityIdentifier;
    std::string accessibilityLabel;
  };

  /// One switch row: `isOn` names the Boolean field of the settings it shows and sets; `id`
  /// is unique within its section and is the switch's accessibility identifier. Rows without
  /// a label take theirs from the sheet's own table.
  struct PracticeToolToggle {
    struct Label {
      std::optional<std::string> systemImage;
      std::string title;
    };
    std::string id;
    ExerciseSettings::Flag isOn = nullptr;
    std::optional<Label> label;
    std::optional<std::string> subtitle;
  };

  using ExerciseChanged = std::function<void(const Exercise&)>;
  using SettingsChanged = std::function<void(const ExerciseSettings&)>;

  /// Calls neither callback. `ownerSettings`, when given, is followed: each value it delivers
  /// replaces the copy without being handed back.
  static std::shared_ptr<ExerciseSettingsViewModel> make(
      const Singletons& singletons, Exercise exercise, ExerciseSettings exerciseSettings,
      ExerciseChanged onExerciseChanged, SettingsChanged onExerciseSettingsChanged,
      std::optional<Publisher<ExerciseSettings>> ownerSettings = std::nullopt);

  const Singletons& singletons() const override { return singletons_; }

  const std::string& exerciseNameTextFieldText() const { return exerciseNameTextFieldText_.get(); }
  void setExerciseNameTextFieldText(std::string text);

  const ExerciseSettings& exerciseSettings() const { return exerciseSettings_.get(); }
  /// Publishes and keeps `settings`, then hands them to onExerciseSettingsChanged (once per
  /// assignment, also of an equal record).
  void setExerciseSettings(ExerciseSettings settings);

  const std::optional<Focus>& focus() const { return focus_; }
  /// Leaving the name field (exerciseNameField to none) runs saveExerciseName.
  void setFocus(std::optional<Focus> focus);

  /// The item as the model knows it (the renamed one after a rename went through the store).
  const Exercise& exercise() const { return exercise_; }

  /// "exercise_name_field", "Exercise name field".
  ExerciseNameTextField exerciseNameTextField() const;
  /// Starts a rename to the field's text (see the header comment).
  void saveExerciseName();

  /// "saved_tempo": "Auto Save Tempo".
  PracticeToolToggle autoSaveTempoToggle() const;
  /// "standard_bpm": "Standard BPM".
  PracticeToolToggle standardTempoToggle() const;
  /// The six tool rows, in their fixed order.
  std::vector<PracticeToolToggle> toolToggles() const;
  /// The counter-clearing rows of the counters enabled: four with both, the tempo-change row
  /// of the one enabled, none (absent, not empty) without counters.
  std::optional<std::vector<PracticeToolToggle>> thumbsClearingToggles() const;

 private:
  ExerciseSettingsViewModel(const Singletons& singletons, Exercise exercise,
                            ExerciseSettings exerciseSettings, ExerciseChanged onExerciseChanged,
                            SettingsChanged onExerciseSettingsChanged);
  void didRenameExercise(const Exercise& oldExercise, const std::string& newName);
  /// Puts the item's name back into the field.
  void showItemName();

  Published<std::string> exerciseNameTextFieldText_{this, std::string()};
  Published<ExerciseSettings> exerciseSettings_{this};
  std::optional<Focus> focus_;
  const Singletons& singletons_;
  Exercise exercise_;
  ExerciseChanged onExerciseChanged_;
  SettingsChanged onExerciseSettingsChanged_;
  Cancellable ownerSettings_;
};

}  // namespace tarn
