// PracticeViewModel: the state and operations behind one item's practice screen: the item and
// its settings, the screen's full-size MetronomeViewModel, the thumbs counters, the count-down
// timer and the stopwatch (whose finished runs become practice sessions recorded through
// History::recordSession), the quick-note alert and the three sheet flags. The views draw plain
// values it builds afresh at every read (practiceToolsGrid, sheetButtons) and call its
// operations; they never change its state otherwise.
//
// Settings: every effective change of exerciseSettings (one not equal to the old record) is
// stored at once under "Settings.<UUID>" and handed to the metronome view model; switching the
// rhythms tool resets the rhythm, a changed saved tempo moves the metronome, and turning on
// auto-saving saves the metronome's tempo. Every tempo the metronome view model publishes (also
// an equal one) clears the counters under the item's clearing rules and, with auto-saving on,
// becomes the saved tempo.
//
// Clock: starting or resuming the timer or the stopwatch subscribes to a new practice-clock
// tick publisher (one tick every second, every 1/30 s under UI_TESTING, the first one full
// period later); pausing, stopping or finishing cancels it. Each tick counts one second. At most
// one of the two is in use, and no tap ever discards practice time: starting either clock first
// records the run in progress (of the other clock, or of the same one), then starts afresh. Only
// cancelling drops a run. A run is recorded when the timer's count-down is found at zero by a
// tick, when it is saved or finished, when a clock is started over it, and when the model is
// released while a run is started (running or paused); runs under 3 seconds are not recorded.
// A timer of zero or fewer minutes is refused, and only a paused clock resumes. At the end of a
// timer a playing metronome stops, a silent one beeps three times.
//
// Today's sessions of the item (recentPracticeSessions) follow the daily log; sessions belong to
// the item by its id, so they keep counting after the item is renamed.
//
// Built by make() (the coordinator's makePracticeViewModel), as a shared_ptr: subscriptions,
// ticks and the tool values' actions hold it weakly and do nothing once it is gone. Logs
// "PracticeViewModel.init" and "PracticeViewModel.deinit". Main queue only, all of it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "metronome/MetronomeViewModel.h"
#include "metronome/Rhythm.h"
#include "model/Exercise.h"
#include "model/ExerciseSettings.h"
#include "model/Notes.h"
#include "model/PracticeSession.h"
#include "platform/foundation/Date.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Publisher.h"
#include "services/SingletonsAccessor.h"

namespace tarn {

class ExerciseSettingsViewModel;
class NotesViewModel;

class PracticeViewModel final : public ObservableObject,
                                public SingletonsAccessor,
                                public std::enable_shared_from_this<PracticeViewModel> {
 public:
  // The tool values of the tools grid and the sheet buttons (each in its own header).
  struct TimerTool;
  struct StopwatchTool;
  struct TempoBookmarksTool;
  struct ThumbsDownTool;
  struct ThumbsUpTool;
  struct RhythmsTool;
  struct QuickNoteTool;
  struct PracticeToolsGrid;
  struct SheetButtons;

  /// One entry of the timer's and the stopwatch's menus: a button titled `title`.
  struct MenuOption {
    std::string accessibilityLabel;
    std::function<void()> action;
    std::string title;
  };
  /// One entry of the rhythms and quick-note menus.
  struct TextMenuOption {
    std::function<void()> action;
    std::string text;
  };
  /// The toolbar's tempo save: a button titled `text` ("Save").
  struct SaveTempoAction {
    std::function<void()> action;
    std::string text;
  };

  /// What the screen uses besides the container; the defaults are the process's.
  struct Services {
    /// The practice clock (LaunchEnvironment's makeTickPublisher when empty).
    std::function<Publisher<Date>()> makeTickPublisher;
    /// The end-of-timer beep, index x 110 ms from now (BeepPlayer's scheduleBeep when empty).
    std::function<void(int index)> scheduleBeep;
  };

  /// Builds the model of `exercise`'s practice screen: resolves the item's settings (legacy
  /// keys, migrated; else the stored record; else the defaults, not stored), builds the
  /// full-size metronome view model over the shared metronome and subscribes to the daily log
  /// and to that model's tempo (both deliver at once, so today's sessions are there and the
  /// tempo rules have run once before this returns). Logs "PracticeViewModel.init".
  /// Requires: the main queue; `singletons` outlives the model.
  static std::shared_ptr<PracticeViewModel> make(const Singletons& singletons, Exercise exercise);
  static std::shared_ptr<PracticeViewModel> make(const Singletons& singletons, Exercise exercise,
                                                 Services services);
  /// Logs "PracticeViewModel.deinit", then records a started timer or stopwatch run.
  ~PracticeViewModel() override;

  const Singletons& singletons() const override { return singletons_; }
  const std::shared_ptr<MetronomeViewModel>& metronomeViewModel() const { return metronomeViewModel_; }

  // --- Child view models of the sheets (a new one at every call) ---------------------------
  /// The notes sheet's model over the notes store and the current item.
  std::shared_ptr<NotesViewModel> notesViewModel() const;
  /// The settings sheet's model over the current item and settings. It hands a renamed item
  /// and changed settings back to this model (held weakly) and follows this model's settings
  /// while it lives.
  std::shared_ptr<ExerciseSettingsViewModel> exerciseSettingsViewModel();

  // --- Item and settings ------------------------------------------------------------------
  const Exercise& exercise() const { return exercise_.get(); }
  /// Replaces the item (the settings sheet's rename). Today's sessions still follow its id.
  void setExercise(Exercise exercise);
  /// The screen's title: the item's name, verbatim.
  const std::string& exerciseName() const { return exercise().name; }

  const ExerciseSettings& exerciseSettings() const { return exerciseSettings_.get(); }
  /// Publishes `settings`, then applies and stores them when they differ from the old ones.
  void setExerciseSettings(ExerciseSettings settings);
  /// An in-place change of the latest settings, then as setExerciseSettings.
  void modifyExerciseSettings(const std::function<void(ExerciseSettings&)>& change);
  Publisher<ExerciseSettings> exerciseSettingsPublisher() const {
    return exerciseSettings_.publisher();
  }

  bool advancedSubdivisionsEnabled() const { return exerciseSettings().advancedSubdivisionsEnabled; }
  bool quickNotesEnabled() const { return exerciseSettings().quickNotesEnabled; }
  bool subdivisionsEnabled() const { return exerciseSettings().subdivisionsEnabled; }
  bool bookmarksEnabled() const { return exerciseSettings().bookmarksEnabled; }
  bool thumbsDownCounterEnabled() const { return exerciseSettings().thumbsDownCounterEnabled; }
  bool thumbsUpCounterEnabled() const { return exerciseSettings().thumbsUpCounterEnabled; }

  // --- Metronome --------------------------------------------------------------------------
  /// Re-assigns the metronome view model's tempo (pushing it to the shared metronome; the
  /// tempo rules run) and makes that model the metronome's delegate.
  void attachMetronome();
  /// Present while the metronome's tempo differs from the saved tempo: "Save", which saves the
  /// metronome's tempo at the time of the tap. The action holds this model weakly.
  std::optional<SaveTempoAction> saveTempoAction();
  /// The tempo rules: clears the counters under the clearing rules, saves the tempo when
  /// auto-saving, and announces a change.
  void onTempoChanged(std::int64_t tempo);

  Rhythm rhythmSelection() const { return rhythmSelection_.get(); }
  /// Publishes `rhythm` and hands it to the metronome view model and the shared metronome
  /// (whose click count restarts), also when it equals the current one.
  void setRhythmSelection(Rhythm rhythm);

  /// Today's sessions of this item, in the daily log's order.
  const std::vector<PracticeSession>& recentPracticeSessions() const {
    return recentPracticeSessions_.get();
  }

  // --- Timer ------------------------------------------------------------------------------
  bool timerIsRunning() const { return timerIsRunning_.get(); }
  /// Pause (false: cancels the clock) and resume (true: subscribes a new clock). A resume of a
  /// timer that is not paused (idle, or running) does nothing.
  void setTimerRunning(bool isRunning);
  const std::optional<std::int64_t>& timerMinutesSelection() const { return timerMinutesSelection_.get(); }
  const std::optional<std::int64_t>& timerSecondsRemaining() const { return timerSecondsRemaining_.get(); }
  /// Records the run in progress, then starts a timer of `minutes` minutes. Refused, with a
  /// logged line and nothing changed, for zero or fewer minutes (or more than a clock can count).
  void startTimer(std::int64_t minutes);
  void saveTimer();
  /// Drops the timer run; nothing is recorded.
  void cancelTimer();
  void onTimerTick();

  // --- Stopwatch --------------------------------------------------------------------------
  bool stopwatchIsRunning() const { return stopwatchIsRunning_.get(); }
  /// Logs "stopwatchIsTicking: <flag>"; a change subscribes or cancels the clock. A resume of a
  /// stopwatch that is not started does nothing (and logs nothing).
  void setStopwatchRunning(bool isRunning);
  const std::optional<std::int64_t>& stopwatchSeconds() const { return stopwatchSeconds_.get(); }
  /// Records the run in progress, then starts the stopwatch from 0.
  void startStopwatch();
  /// Records the model's own count (`seconds` is not used).
  void finishStopwatch(std::int64_t seconds);
  /// Drops the stopwatch run; nothing is recorded.
  void cancelStopwatch();
  void onStopwatchTick();

  /// Records the timer's run (seconds counted down so far), else the stopwatch's, through
  /// History::recordSession, and stops that clock. Logs
  /// "PracticeViewModel.saveAndStopRunningSessionIfAble" on every call.
  void saveAndStopRunningSessionIfAble();
  /// Stops a playing metronome, else beeps at 0, 110 and 220 ms.
  void signalTimerFinished();

  // --- Sheets and the quick-note alert ------------------------------------------------------
  bool isShowingAddNoteTextField() const { return isShowingAddNoteTextField_.get(); }
  /// Logs "isShowingAddNoteTextField: <flag>". Closing the alert (true to false) with a
  /// non-empty text empties the field and saves the text as a note of the current item, in a
  /// main-queue job that needs only the notes store (so also after this model is gone).
  void setShowingAddNoteTextField(bool isShowing);
  const std::string& addNoteTextFieldText() const { return addNoteTextFieldText_.get(); }
  void setAddNoteTextFieldText(std::string text);

  bool isShowingHistory() const { return isShowingHistory_.get(); }
  void setShowingHistory(bool isShowing);
  bool isShowingNotes() const { return isShowingNotes_.get(); }
  void setShowingNotes(bool isShowing);
  bool isShowingSettings() const { return isShowingSettings_.get(); }
  void setShowingSettings(bool isShowing);

  // --- Counters ---------------------------------------------------------------------------
  std::int64_t thumbsDownCount() const { return thumbsDownCount_.get(); }
  void setThumbsDownCount(std::int64_t count);
  std::int64_t thumbsUpCount() const { return thumbsUpCount_.get(); }
  void setThumbsUpCount(std::int64_t count);
  /// The count while its counter is enabled, else none.
  std::optional<std::int64_t> thumbsDownCountIfEnabled() const;
  std::optional<std::int64_t> thumbsUpCountIfEnabled() const;

  // --- Tool values (built afresh at every call; defined in their own headers) ---------------
  PracticeToolsGrid practiceToolsGrid();
  SheetButtons sheetButtons();
  std::optional<QuickNoteTool> makeQuickNoteTool();

  /// The tools' operations.
  void selectRhythm(Rhythm rhythm);
  void setBookmarks(std::vector<std::int64_t> bookmarks);
  void selectBookmarkedTempo(std::int64_t tempo);
  /// Adds `text` as `item`'s newest note, dated now (the quick-note alert and the snippets).
  static void saveQuickNote(Notes notes, const Exercise& item, const std::string& text);

 private:
  PracticeViewModel(const Singletons& singletons, Exercise exercise, Services services);
  void subscribe();
  void settingsDidChange(const ExerciseSettings& old);
  void subscribeTimerClock();
  /// Records a started timer's run, then a started stopwatch's (each under the 3-second rule).
  void recordRunsInProgress();
  void subscribeStopwatchClock();
  /// `action` run on this model while it is alive.
  std::function<void()> weakly(std::function<void(PracticeViewModel&)> action);

  const Singletons& singletons_;
  Services services_;
  // The item the daily log's sessions are matched with (by id).
  const Uuid exerciseId_;
  std::shared_ptr<MetronomeViewModel> metronomeViewModel_;
  Published<Exercise> exercise_{this};
  std::vector<Cancellable> cancellables_;
  Published<ExerciseSettings> exerciseSettings_{this};
  Published<std::vector<PracticeSession>> recentPracticeSessions_{this};
  Published<Rhythm> rhythmSelection_{this, Rhythm::defaultValue()};
  Cancellable cancellableStopwatch_;
  Cancellable cancellableTimer_;
  Published<bool> timerIsRunning_{this, false};
  Published<std::optional<std::int64_t>> timerMinutesSelection_{this, std::nullopt};
  Published<std::optional<std::int64_t>> timerSecondsRemaining_{this, std::nullopt};
  Published<bool> stopwatchIsRunning_{this, false};
  Published<std::optional<std::int64_t>> stopwatchSeconds_{this, std::nullopt};
  Published<bool> isShowingAddNoteTextField_{this, false};
  Published<bool> isShowingHistory_{this, false};
  Published<bool> isShowingNotes_{this, false};
  Published<bool> isShowingSettings_{this, false};
  Published<std::string> addNoteTextFieldText_{this, std::string()};
  Published<std::int64_t> thumbsDownCount_{this, 0};
  Published<std::int64_t> thumbsUpCount_{this, 0};
};

}  // namespace tarn
