/*
 * Ties one item's settings, metronome model and stored data together for the practice screen.
 * make() constructs the object and then subscribes it to the daily log, which feeds the session
 * list, and to the metronome's tempo, which triggers the tempo rules. Settings edits end in
 * setExerciseSettings, whose settingsDidChange passes the differences to the metronome and stores
 * the record. Tempo and settings feed each other, and the comparison of the old and new record is
 * what ends that loop.
 */
#include "practice/PracticeViewModel.h"

#include <cassert>
#include <utility>

#include "metronome/BeepPlayer.h"
#include "model/DateFormats.h"
#include "model/LaunchEnvironment.h"
#include "model/LegacyExerciseSettings.h"
#include "model/ExerciseSettingsStorage.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"
#include "practice/ExerciseSettingsViewModel.h"
#include "practice/NotesViewModel.h"

namespace tarn {
namespace {

// Also passes while no main queue is installed, when there is no queue to compare with.
void assertMainQueue() {
  assert((!MainQueue::isInstalled() || mainQueue().isCurrent()) &&
         "PracticeViewModel is used on the main queue only");
}

// Fills each empty service on its own, so a caller may replace just the clock or just the beep.
PracticeViewModel::Services withDefaults(PracticeViewModel::Services services) {
  if (!services.makeTickPublisher) services.makeTickPublisher = [] { return tarn::makeTickPublisher(); };
  if (!services.scheduleBeep) services.scheduleBeep = [](int index) { tarn::scheduleBeep(index); };
  return services;
}

}  // namespace

std::shared_ptr<PracticeViewModel> PracticeViewModel::make(const Singletons& singletons, Exercise exercise) {
  return make(singletons, std::move(exercise), Services{});
}

std::shared_ptr<PracticeViewModel> PracticeViewModel::make(const Singletons& singletons, Exercise exercise,
                                                           Services services) {
  std::shared_ptr<PracticeViewModel> model(
      new PracticeViewModel(singletons, std::move(exercise), withDefaults(std::move(services))));
  // Subscribing waits until a shared_ptr owns the object: weak_from_this() is empty inside the
  // constructor, and the sinks would then never reach the model.
  model->subscribe();
  return model;
}

PracticeViewModel::PracticeViewModel(const Singletons& singletons, Exercise exercise, Services services)
    : singletons_(singletons), services_(std::move(services)), exerciseId_(exercise.id) {
  assertMainQueue();
  log::console("PracticeViewModel.init");
  exercise_.setWithoutPublishing(std::move(exercise));
  // Legacy keys first (migrated and removed), else the stored record, else the defaults, which
  // are stored only with the first change.
  ExerciseSettings settings = resolvedExerciseSettings(*singletons_.userDefaults(), exercise_.get());
  exerciseSettings_.setWithoutPublishing(settings);
  metronomeViewModel_ =
      MetronomeViewModel::make(MetronomeViewModel::Display::FullSize, settings, singletons_.metronome());
}

void PracticeViewModel::subscribe() {
  std::weak_ptr<PracticeViewModel> weak = weak_from_this();
  // Today's sessions of this item. Matched by id: a rename gives the item's sessions its new
  // name, and they are still this item's.
  singletons_.dailyLog()
      ->practiceSessionsPublisher()
      .sink([weak](const std::vector<PracticeSession>& sessions) {
        auto self = weak.lock();
        if (!self) return;
        // Today is worked out at each delivery, so yesterday's sessions leave the list with the
        // first delivery after midnight, not at midnight itself.
        const Date today = startOfDay(mainQueue().clock().now());
        std::vector<PracticeSession> recent;
        for (const auto& session : sessions) {
          if (startOfDay(session.date) == today && session.exercise.id == self->exerciseId_) {
            recent.push_back(session);
          }
        }
        self->recentPracticeSessions_ = std::move(recent);
      })
      .store(cancellables_);
  metronomeViewModel_->tempoPublisher()
      .sink([weak](const std::int64_t& tempo) {
        if (auto self = weak.lock()) self->onTempoChanged(tempo);
      })
      .store(cancellables_);
}

PracticeViewModel::~PracticeViewModel() {
  log::console("PracticeViewModel.deinit");
  // By now the weak pointers held by sinks and ticks have expired, so the run is recorded by a
  // direct call while the members still exist.
  saveAndStopRunningSessionIfAble();
}

std::function<void()> PracticeViewModel::weakly(std::function<void(PracticeViewModel&)> action) {
  // The lock keeps the model alive until the action returns, even if the action releases its last
  // other owner.
  return [weak = weak_from_this(), action = std::move(action)] {
    if (auto self = weak.lock()) action(*self);
  };
}

// --- Child view models ---------------------------------------------------------------------

std::shared_ptr<NotesViewModel> PracticeViewModel::notesViewModel() const {
  return NotesViewModel::make(singletons_.notes(), exercise());
}

std::shared_ptr<ExerciseSettingsViewModel> PracticeViewModel::exerciseSettingsViewModel() {
  std::weak_ptr<PracticeViewModel> weak = weak_from_this();
  // Settings edited on the sheet come back through setExerciseSettings, so they get the same
  // metronome and storage steps as edits made here; the publisher carries changes the other way.
  return ExerciseSettingsViewModel::make(
      singletons_, exercise(), exerciseSettings(),
      [weak](const Exercise& renamed) {
        if (auto self = weak.lock()) self->setExercise(renamed);
      },
      [weak](const ExerciseSettings& settings) {
        if (auto self = weak.lock()) self->setExerciseSettings(settings);
      },
      exerciseSettingsPublisher());
}

// --- Item and settings -----------------------------------------------------------------------

void PracticeViewModel::setExercise(Exercise exercise) {
  assertMainQueue();
  exercise_ = std::move(exercise);
}

void PracticeViewModel::setExerciseSettings(ExerciseSettings settings) {
  assertMainQueue();
  // Copied before the assignment, since settingsDidChange compares the two records to tell what
  // changed.
  const ExerciseSettings old = exerciseSettings_.get();
  exerciseSettings_ = std::move(settings);
  settingsDidChange(old);
}

void PracticeViewModel::modifyExerciseSettings(const std::function<void(ExerciseSettings&)>& change) {
  ExerciseSettings settings = exerciseSettings_.get();
  change(settings);
  setExerciseSettings(std::move(settings));
}

// Acts on the fields that differ, then stores the whole record. For example, with a saved tempo of
// 100, the metronome at 120 and auto-saving just switched on, the nested run sees 120 against 100,
// sets the metronome to 120 and stores the record. It sees auto-saving on in both records, so it
// skips that step, and the outer run then stores the latest record once more.
void PracticeViewModel::settingsDidChange(const ExerciseSettings& old) {
  const ExerciseSettings current = exerciseSettings_.get();
  if (current == old) return;
  if (current.subdivisionsEnabled != old.subdivisionsEnabled) setRhythmSelection(Rhythm::defaultValue());
  // Comes before the auto-saving step: when one edit changes both, the metronome has been given
  // the new tempo before it is read below, so its earlier tempo doesn't overwrite the edit.
  if (current.tempo != old.tempo) metronomeViewModel_->setTempo(current.tempo);
  if (current.autoSavedTempo && !old.autoSavedTempo) {
    // Runs this observer again for the saved tempo before this run goes on.
    const std::int64_t tempo = metronomeViewModel_->tempo();
    modifyExerciseSettings([tempo](ExerciseSettings& settings) { settings.tempo = tempo; });
  }
  // The record as it is now: a nested run above may have changed it again.
  metronomeViewModel_->setExerciseSettings(exerciseSettings_.get());
  tarn::setExerciseSettings(*singletons_.userDefaults(), exerciseSettings_.get(), exercise());
}

// --- Metronome -------------------------------------------------------------------------------

void PracticeViewModel::attachMetronome() {
  assertMainQueue();
  metronomeViewModel_->attachToMetronome();
}

std::optional<PracticeViewModel::SaveTempoAction> PracticeViewModel::saveTempoAction() {
  if (metronomeViewModel_->tempo() == exerciseSettings().tempo) return std::nullopt;
  // Held weakly like every other action, so a toolbar item left in an old tree never keeps a
  // released screen's model alive.
  return SaveTempoAction{weakly([](PracticeViewModel& self) {
                           // Read at the tap, so a tempo changed after the button was drawn is the
                           // one saved.
                           const std::int64_t tempo = self.metronomeViewModel_->tempo();
                           self.modifyExerciseSettings([tempo](ExerciseSettings& settings) { settings.tempo = tempo; });
                         }),
                         "Save"};
}

void PracticeViewModel::onTempoChanged(std::int64_t tempo) {
  assertMainQueue();
  if (exerciseSettings().clearThumbsDownOnTempoChanges) setThumbsDownCount(0);
  if (exerciseSettings().clearThumbsUpOnTempoChanges) setThumbsUpCount(0);
  // With a saved tempo of 100 and a published 120, this stores 120 and settingsDidChange sets the
  // metronome to 120. If that publishes 120 again, the records compare equal and the chain ends
  // there.
  if (exerciseSettings().autoSavedTempo) {
    modifyExerciseSettings([tempo](ExerciseSettings& changed) { changed.tempo = tempo; });
  }
  // The Save button depends on the metronome model's tempo, so views must hear of a new tempo even
  // when no published field here changed.
  sendObjectWillChange();
}

void PracticeViewModel::setRhythmSelection(Rhythm rhythm) {
  assertMainQueue();
  rhythmSelection_ = rhythm;
  // The metronome view model keeps the value and sets the shared metronome's rhythm, which
  // restarts its click count.
  metronomeViewModel_->setRhythmSelection(rhythm);
}

// --- Sheets, alert and counters --------------------------------------------------------------

void PracticeViewModel::setShowingAddNoteTextField(bool isShowing) {
  assertMainQueue();
  const bool old = isShowingAddNoteTextField_.get();
  isShowingAddNoteTextField_ = isShowing;
  log::console(std::string("isShowingAddNoteTextField: ") + (isShowing ? "true" : "false"));
  // A second close finds the old flag already false and stops here, so the note isn't added twice.
  if (!(old && !isShowing) || addNoteTextFieldText().empty()) return;
  std::string text = addNoteTextFieldText();
  addNoteTextFieldText_ = std::string();
  // The job holds the store and the item, not this model: a confirmed note is saved even when
  // the screen goes away before the job runs.
  mainQueue().async([notes = singletons_.notes(), item = exercise(), text = std::move(text)] {
    saveQuickNote(notes, item, text);
  });
}

void PracticeViewModel::setAddNoteTextFieldText(std::string text) {
  assertMainQueue();
  addNoteTextFieldText_ = std::move(text);
}

void PracticeViewModel::saveQuickNote(Notes notes, const Exercise& item, const std::string& text) {
  (void)notes.addNote(text, item, mainQueue().clock().now());
}

void PracticeViewModel::setShowingHistory(bool isShowing) { isShowingHistory_ = isShowing; }
void PracticeViewModel::setShowingNotes(bool isShowing) { isShowingNotes_ = isShowing; }
void PracticeViewModel::setShowingSettings(bool isShowing) { isShowingSettings_ = isShowing; }

void PracticeViewModel::setThumbsDownCount(std::int64_t count) { thumbsDownCount_ = count; }
void PracticeViewModel::setThumbsUpCount(std::int64_t count) { thumbsUpCount_ = count; }

// Switching a counter off only hides its count: 5 reads as none, and as 5 again once the counter
// is back on, unless it was set to another value meanwhile.
std::optional<std::int64_t> PracticeViewModel::thumbsDownCountIfEnabled() const {
  if (!thumbsDownCounterEnabled()) return std::nullopt;
  return thumbsDownCount();
}

std::optional<std::int64_t> PracticeViewModel::thumbsUpCountIfEnabled() const {
  if (!thumbsUpCounterEnabled()) return std::nullopt;
  return thumbsUpCount();
}

}  // namespace tarn
