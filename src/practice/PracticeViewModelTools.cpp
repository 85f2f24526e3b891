// The tool values of PracticeViewModel: the tools grid, the sheet buttons and the tools'
// operations.
#include <algorithm>
#include <string>
#include <utility>

#include "practice/PracticeToolsGrid.h"
#include "practice/PracticeViewModel.h"
#include "practice/PracticeViewModelSheetButtons.h"

namespace tarn {

// Reads the settings once, so the switches that decide which optional tools exist and the values
// copied into them agree with each other. A tool whose switch is off leaves its grid member as
// default-constructed, while the stopwatch, tap tempo and timer are filled in regardless.
PracticeViewModel::PracticeToolsGrid PracticeViewModel::practiceToolsGrid() {
  const ExerciseSettings settings = exerciseSettings();
  PracticeToolsGrid grid;

  grid.quickNote = makeQuickNoteTool();

  if (settings.subdivisionsEnabled) {
    RhythmsTool rhythms;
    const auto& offered = RhythmsTool::offeredRhythms();
    rhythms.allOptions.assign(offered.begin(), offered.end());
    // Written out by hand because the callback takes an argument, while the lambdas given to
    // weakly() take only the model. The weak pointer is locked at the call, so a grid that
    // outlives the model does nothing when tapped and does not keep the model alive.
    rhythms.onNextRhythm = [weak = weak_from_this()](Rhythm rhythm) {
      if (auto self = weak.lock()) self->selectRhythm(rhythm);
    };
    for (const Rhythm rhythm : offered) {
      const auto id = rhythm.id();
      // Each entry copies onNextRhythm together with its own rhythm, so a menu choice and a direct
      // call both end in selectRhythm(). A rhythm without an id still gets an entry, with empty
      // text.
      rhythms.menuOptions.push_back(
          {[select = rhythms.onNextRhythm, rhythm] { select(rhythm); }, id ? std::string(*id) : std::string()});
    }
    rhythms.selection = rhythmSelection();
    grid.rhythms = std::move(rhythms);
  }

  StopwatchTool& stopwatch = grid.stopwatch;
  stopwatch.isRunning = stopwatchIsRunning();
  stopwatch.onCancel = weakly([](PracticeViewModel& self) { self.cancelStopwatch(); });
  // The seconds come from the caller: the tool passes back its own secondsElapsed, so
  // finishStopwatch() receives the time held when this grid was built, not one read at the tap.
  stopwatch.onFinish = [weak = weak_from_this()](std::int64_t seconds) {
    if (auto self = weak.lock()) self->finishStopwatch(seconds);
  };
  stopwatch.onPause = weakly([](PracticeViewModel& self) { self.setStopwatchRunning(false); });
  stopwatch.onResume = weakly([](PracticeViewModel& self) { self.setStopwatchRunning(true); });
  stopwatch.onStart = weakly([](PracticeViewModel& self) { self.startStopwatch(); });
  stopwatch.secondsElapsed = stopwatchSeconds();

  grid.tapTempo = metronomeViewModel_->tapTempoTool();

  if (settings.bookmarksEnabled) {
    TempoBookmarksTool bookmarks;
    bookmarks.bookmarks = settings.bookmarks;
    bookmarks.currentTempo = metronomeViewModel_->tempo();
    bookmarks.goalTempo = settings.tempo;
    bookmarks.autoSavedTempo = settings.autoSavedTempo;
    // Receives the whole new list, not a single change, and the model stores it in place of the
    // old one.
    bookmarks.onBookmarksChanged = [weak = weak_from_this()](std::vector<std::int64_t> list) {
      if (auto self = weak.lock()) self->setBookmarks(std::move(list));
    };
    for (const std::int64_t bookmark : settings.bookmarks) {
      // With a saved tempo of 120, a bookmark of 90 shows "90" and "75%". An auto-saved tempo
      // drops the percentage here, just as the tool's own percentText() does for its face.
      bookmarks.menuOptions.push_back(
          {weakly([bookmark](PracticeViewModel& self) { self.selectBookmarkedTempo(bookmark); }),
           std::to_string(bookmark),
           settings.autoSavedTempo ? std::nullopt : TempoBookmarksTool::percentText(bookmark, settings.tempo)});
    }
    grid.tempoBookmarks = std::move(bookmarks);
  }

  if (settings.thumbsDownCounterEnabled) {
    ThumbsDownTool thumbsDown;
    thumbsDown.count = thumbsDownCount();
    thumbsDown.onCountChanged = [weak = weak_from_this()](std::int64_t count) {
      if (auto self = weak.lock()) self->setThumbsDownCount(count);
    };
    // Leaving this callback empty is how the rule is switched off: increment() tests it before
    // calling.
    if (settings.clearThumbsUpOnThumbsDown) {
      thumbsDown.onThumbsUpCleared = weakly([](PracticeViewModel& self) { self.setThumbsUpCount(0); });
    }
    grid.thumbsDown = std::move(thumbsDown);
  }

  if (settings.thumbsUpCounterEnabled) {
    ThumbsUpTool thumbsUp;
    thumbsUp.count = thumbsUpCount();
    thumbsUp.onCountChanged = [weak = weak_from_this()](std::int64_t count) {
      if (auto self = weak.lock()) self->setThumbsUpCount(count);
    };
    // The mirror of the rule above, with its own setting, so either direction can be on without
    // the other. The action sets the other count to 0 directly and does not go through that tool's
    // methods.
    if (settings.clearThumbsDownOnThumbsUp) {
      thumbsUp.onThumbsDownCleared = weakly([](PracticeViewModel& self) { self.setThumbsDownCount(0); });
    }
    grid.thumbsUp = std::move(thumbsUp);
  }

  TimerTool& timer = grid.timer;
  timer.isRunning = timerIsRunning();
  timer.onCancel = weakly([](PracticeViewModel& self) { self.cancelTimer(); });
  timer.onPause = weakly([](PracticeViewModel& self) { self.setTimerRunning(false); });
  timer.onResume = weakly([](PracticeViewModel& self) { self.setTimerRunning(true); });
  timer.onSave = weakly([](PracticeViewModel& self) { self.saveTimer(); });
  // The minutes are chosen by the caller at the tap, unlike the remaining seconds below, which are
  // fixed when the grid is built.
  timer.onStart = [weak = weak_from_this()](std::int64_t minutes) {
    if (auto self = weak.lock()) self->startTimer(minutes);
  };
  timer.secondsRemaining = timerSecondsRemaining();

  grid.numberOfOptionalToolsEnabled = settings.enabledPracticeToolsCount();
  return grid;
}

std::optional<PracticeViewModel::QuickNoteTool> PracticeViewModel::makeQuickNoteTool() {
  if (!quickNotesEnabled()) return std::nullopt;
  QuickNoteTool tool;
  tool.onTap = weakly([](PracticeViewModel& self) { self.setShowingAddNoteTextField(true); });
  // Read once and used for both the tool's state and the snippets, so the menu texts match the
  // state handed out with them.
  tool.practiceState = {metronomeViewModel_->tempo(), thumbsDownCountIfEnabled(), thumbsUpCountIfEnabled()};

  // The tempo entry is there in any case; a counter adds one only when its optional holds a value.
  // Tempo 92, thumbs up 3 and no thumbs down give "Tempo: 92" and "Thumbs Up: 3". A held 0 still
  // adds an entry, because the optional is tested and not the number.
  std::vector<std::string> snippets{"Tempo: " + std::to_string(tool.practiceState.tempo)};
  if (tool.practiceState.thumbsUp) snippets.push_back("Thumbs Up: " + std::to_string(*tool.practiceState.thumbsUp));
  if (tool.practiceState.thumbsDown) {
    snippets.push_back("Thumbs Down: " + std::to_string(*tool.practiceState.thumbsDown));
  }
  // The snippets hold the store and the item of this moment, not the model.
  for (auto& snippet : snippets) {
    tool.menuOptions.push_back(
        {[notes = singletons_.notes(), item = exercise(), snippet] { saveQuickNote(notes, item, snippet); }, snippet});
  }
  return tool;
}

PracticeViewModel::SheetButtons PracticeViewModel::sheetButtons() {
  SheetButtons buttons;
  buttons.onHistoryTapped = weakly([](PracticeViewModel& self) { self.setShowingHistory(true); });
  buttons.onNotesTapped = weakly([](PracticeViewModel& self) { self.setShowingNotes(true); });
  buttons.onSettingsTapped = weakly([](PracticeViewModel& self) { self.setShowingSettings(true); });
  // The sessions are taken now, so the history text of this value stays the same until
  // sheetButtons() is called again.
  buttons.recentPracticeSessions = recentPracticeSessions();
  return buttons;
}

void PracticeViewModel::selectRhythm(Rhythm rhythm) { setRhythmSelection(rhythm); }

void PracticeViewModel::setBookmarks(std::vector<std::int64_t> bookmarks) {
  // The lambda borrows the parameter by reference and moves it out, so it has to run before this
  // method returns, and only once: a second run would store a moved-from list.
  modifyExerciseSettings([&bookmarks](ExerciseSettings& settings) { settings.bookmarks = std::move(bookmarks); });
}

void PracticeViewModel::selectBookmarkedTempo(std::int64_t tempo) { metronomeViewModel_->setTempo(tempo); }

}  // namespace tarn
