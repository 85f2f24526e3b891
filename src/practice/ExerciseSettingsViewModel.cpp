/*
 * Holds the settings record and the name being typed, and passes edits on to the owner, the item
 * store and the history. A flipped switch arrives as a whole record in setExerciseSettings(),
 * which publishes it and then calls the owner. A rename starts in setFocus(), goes through
 * saveExerciseName() to the store, and continues from the store's callback in didRenameExercise(),
 * which involves the history and then the main queue. The toggle methods build their rows afresh
 * at each call and store nothing.
 */
#include "practice/ExerciseSettingsViewModel.h"

#include <cassert>
#include <utility>

#include "model/Exercises.h"
#include "model/History.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Text.h"

namespace tarn {
namespace {

// Passes as well while no main queue is installed; the check takes effect once there is one.
void assertMainQueue() {
  assert((!MainQueue::isInstalled() || mainQueue().isCurrent()) &&
         "ExerciseSettingsViewModel is used on the main queue only");
}

using Toggle = ExerciseSettingsViewModel::PracticeToolToggle;

Toggle toolRow(std::string id, ExerciseSettings::Flag flag, std::string systemImage, std::string title,
               std::optional<std::string> subtitle) {
  return Toggle{std::move(id), flag, Toggle::Label{std::move(systemImage), std::move(title)}, std::move(subtitle)};
}

// Without a label here, the sheet looks one up by this id, so an id changed here must change in
// the sheet's table too.
Toggle clearingRow(std::string id, ExerciseSettings::Flag flag) {
  return Toggle{std::move(id), flag, std::nullopt, std::nullopt};
}

}  // namespace

std::shared_ptr<ExerciseSettingsViewModel> ExerciseSettingsViewModel::make(
    const Singletons& singletons, Exercise exercise, ExerciseSettings exerciseSettings,
    ExerciseChanged onExerciseChanged, SettingsChanged onExerciseSettingsChanged,
    std::optional<Publisher<ExerciseSettings>> ownerSettings) {
  // The constructor is private, which rules out std::make_shared.
  std::shared_ptr<ExerciseSettingsViewModel> model(
      new ExerciseSettingsViewModel(singletons, std::move(exercise), std::move(exerciseSettings),
                                    std::move(onExerciseChanged), std::move(onExerciseSettingsChanged)));
  // Subscribing has to wait until a shared_ptr owns the model, since the sink needs a weak pointer
  // to it. The model owns the subscription, so a strong pointer in the sink could keep the model
  // alive through itself.
  if (ownerSettings) {
    // The owner's settings replace the copy without being handed back: they are the owner's.
    model->ownerSettings_ = ownerSettings->sink([weak = std::weak_ptr(model)](const ExerciseSettings& settings) {
      if (auto self = weak.lock()) self->exerciseSettings_ = settings;
    });
  }
  return model;
}

ExerciseSettingsViewModel::ExerciseSettingsViewModel(const Singletons& singletons, Exercise exercise,
                                                     ExerciseSettings exerciseSettings,
                                                     ExerciseChanged onExerciseChanged,
                                                     SettingsChanged onExerciseSettingsChanged)
    : singletons_(singletons),
      exercise_(std::move(exercise)),
      onExerciseChanged_(std::move(onExerciseChanged)),
      onExerciseSettingsChanged_(std::move(onExerciseSettingsChanged)) {
  assertMainQueue();
  // The name is read from exercise_ because the parameter has been moved from by now. Starting
  // values are not changes, so neither field publishes.
  exerciseNameTextFieldText_.setWithoutPublishing(exercise_.name);
  exerciseSettings_.setWithoutPublishing(std::move(exerciseSettings));
}

void ExerciseSettingsViewModel::setExerciseNameTextFieldText(std::string text) {
  exerciseNameTextFieldText_ = std::move(text);
}

void ExerciseSettingsViewModel::setExerciseSettings(ExerciseSettings settings) {
  assertMainQueue();
  exerciseSettings_ = std::move(settings);
  // The owner is called after the assignment, so a record it publishes in response replaces this
  // one. In the opposite order the flipped record would overwrite the owner's answer.
  if (onExerciseSettingsChanged_) onExerciseSettingsChanged_(exerciseSettings_.get());
}

void ExerciseSettingsViewModel::setFocus(std::optional<Focus> focus) {
  assertMainQueue();
  // The old value decides whether to save: going from the field to none saves, while setting none
  // a second time finds none as the old value and does nothing.
  const std::optional<Focus> old = std::exchange(focus_, focus);
  if (old == Focus::exerciseNameField && !focus) saveExerciseName();
}

ExerciseSettingsViewModel::ExerciseNameTextField ExerciseSettingsViewModel::exerciseNameTextField() const {
  return {"exercise_name_field", "Exercise name field"};
}

void ExerciseSettingsViewModel::saveExerciseName() {
  assertMainQueue();
  // Exactly as typed: a name may begin or end with spaces.
  const std::string newName = exerciseNameTextFieldText();
  // Canonical equality treats "é" typed as one character or as "e" plus a combining accent as the
  // same name. The field then goes back to the item's own spelling.
  if (newName.empty() || text::canonicallyEqual(newName, exercise_.name)) {
    showItemName();
    return;
  }
  // A copy is needed because didRenameExercise() assigns exercise_ and afterwards still passes the
  // old item to the history.
  const Exercise oldExercise = exercise_;
  singletons_.exercises()->rename(oldExercise, newName, [weak = weak_from_this(), oldExercise, newName](const Exercise&) {
    if (auto self = weak.lock()) self->didRenameExercise(oldExercise, newName);
  });
  // The store calls back before it returns, or never: it has no item with this id.
  if (exercise_.name != newName) showItemName();
}

// After a refused rename exercise_ still has its old name, which goes back into the field. Text
// that already matches is not assigned again.
void ExerciseSettingsViewModel::showItemName() {
  if (exerciseNameTextFieldText() != exercise_.name) exerciseNameTextFieldText_ = exercise_.name;
}

void ExerciseSettingsViewModel::didRenameExercise(const Exercise& oldExercise, const std::string& newName) {
  // The store holds the new name from now on; a later rename in this opening starts from it.
  exercise_ = oldExercise.renamed(newName);
  // The hand-over must not depend on this sheet: a sheet closed in one step (Escape, a quick
  // swipe) is gone before the history has finished. So the completion keeps the owner's
  // callback itself, which holds the owner weakly, and never this model.
  singletons_.history()->renameExercise(oldExercise, newName,
                                        [handOver = onExerciseChanged_, renamed = exercise_] {
                                          // The job brings the owner's callback to the main queue,
                                          // whichever queue the completion runs on.
                                          mainQueue().async([handOver, renamed] {
                                            if (handOver) handOver(renamed);
                                          });
                                        });
}

// The subtitle describes the current state, so it is out of date after a flip until the row is
// built again. The label has no image, and the sheet shows its title as plain text.
Toggle ExerciseSettingsViewModel::autoSaveTempoToggle() const {
  const ExerciseSettings& settings = exerciseSettings();
  return Toggle{"saved_tempo", &ExerciseSettings::autoSavedTempo, Toggle::Label{std::nullopt, "Auto Save Tempo"},
                settings.autoSavedTempo ? std::string("Open to last used tempo")
                                        : "Open to last saved tempo: " + std::to_string(settings.tempo)};
}

Toggle ExerciseSettingsViewModel::standardTempoToggle() const {
  const ExerciseSettings& settings = exerciseSettings();
  return Toggle{"standard_bpm", &ExerciseSettings::snapToStandardTempi, Toggle::Label{std::nullopt, "Standard BPM"},
                settings.snapToStandardTempi ? "+/- by traditional values" : "+/- by 1, long-press for 10"};
}

// Both counters share their title and subtitle; the image, the id and the flag tell them apart.
std::vector<Toggle> ExerciseSettingsViewModel::toolToggles() const {
  return {toolRow("thumbs_up_counter", &ExerciseSettings::thumbsUpCounterEnabled, "hand.thumbsup", "Counter",
                  "Tap to increase, long-press to clear"),
          toolRow("thumbs_down_counter", &ExerciseSettings::thumbsDownCounterEnabled, "hand.thumbsdown", "Counter",
                  "Tap to increase, long-press to clear"),
          toolRow("quick_notes", &ExerciseSettings::quickNotesEnabled, "text.badge.plus", "Quick Notes",
                  "Long-press for quick snippets"),
          toolRow("beat_patterns", &ExerciseSettings::subdivisionsEnabled, "music.quarternote.3", "Subdivisions",
                  std::nullopt),
          toolRow("tap_tempo", &ExerciseSettings::tapTempoEnabled, "hand.tap", "Tap Tempo", std::nullopt),
          toolRow("bookmarked_tempi", &ExerciseSettings::bookmarksEnabled, "bookmark", "Tempo Bookmarks",
                  "Long-press to select a saved tempo")};
}

std::optional<std::vector<Toggle>> ExerciseSettingsViewModel::thumbsClearingToggles() const {
  const ExerciseSettings& settings = exerciseSettings();
  const Toggle upOnTempo = clearingRow("clear_thumbs_up_on_tempo_changes", &ExerciseSettings::clearThumbsUpOnTempoChanges);
  const Toggle downOnTempo =
      clearingRow("clear_thumbs_down_on_tempo_changes", &ExerciseSettings::clearThumbsDownOnTempoChanges);
  // The rules by which one counter clears the other make sense with both enabled, so a single
  // counter gets just its own tempo-change row.
  if (settings.thumbsUpCounterEnabled && settings.thumbsDownCounterEnabled) {
    return std::vector<Toggle>{
        upOnTempo, downOnTempo,
        clearingRow("clear_thumbs_up_on_thumbs_down", &ExerciseSettings::clearThumbsUpOnThumbsDown),
        clearingRow("clear_thumbs_down_on_thumbs_up", &ExerciseSettings::clearThumbsDownOnThumbsUp)};
  }
  if (settings.thumbsUpCounterEnabled) return std::vector<Toggle>{upOnTempo};
  if (settings.thumbsDownCounterEnabled) return std::vector<Toggle>{downOnTempo};
  // The sheet tests for a missing value to leave out the section; an empty vector would give it a
  // header without rows.
  return std::nullopt;
}

}  // namespace tarn
