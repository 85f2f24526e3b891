/*
 * Drives a MetronomeViewModel against a real Metronome on an offline audio device and checks that
 * what the model shows is also what is played. The fixture owns one virtual loop, one log capture
 * and one metronome, and every model in a test shares that metronome. A test builds a model,
 * usually attaches it so that it gets the click reports, then acts through setters or button
 * actions and compares the model's state with the metronome's. Time passes only when a test
 * renders audio or advances the loop, so click reports and tap intervals are exact. Reports take
 * effect in the model only once the loop has run its queued work.
 */
#include "metronome/MetronomeViewModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/foundation/Log.h"

namespace tarn {
namespace {

using Display = MetronomeViewModel::Display;
using Focus = MetronomeViewModel::Focus;

// Turns seconds into frames for rendering and frames back into seconds for the clock. Both
// directions must use the engine's own rate, or the virtual time and the audio drift apart.
constexpr double kRate = 44100.0;

// Bookmarks and the tap tool keep their defaults here, so a test that needs them has to set them
// itself.
ExerciseSettings settingsWith(std::int64_t tempo, bool snap = false) {
  ExerciseSettings settings;
  settings.tempo = tempo;
  settings.snapToStandardTempi = snap;
  return settings;
}

// The tempo is left at the default of ExerciseSettings, which is 60; tests that use this helper
// without setting a tempo rely on that number.
ExerciseSettings bookmarked(std::vector<std::int64_t> bookmarks, bool enabled = true) {
  ExerciseSettings settings;
  settings.bookmarks = std::move(bookmarks);
  settings.bookmarksEnabled = enabled;
  return settings;
}

// Every test drives the real Metronome through the offline device on the virtual loop.
class MetronomeViewModelTest : public ::testing::Test {
 protected:
  // Without settings the model starts at 120. Creating it also resets the rhythm of the shared
  // metronome, so building a second model in a test has an effect on the first.
  std::shared_ptr<MetronomeViewModel> compact() {
    return MetronomeViewModel::make(Display::Compact, std::nullopt, metronome_);
  }
  std::shared_ptr<MetronomeViewModel> fullSize(std::optional<ExerciseSettings> settings) {
    return MetronomeViewModel::make(Display::FullSize, std::move(settings), metronome_);
  }

  /// Plays `seconds` of audio in 256-frame periods, running the virtual loop along, so every
  /// click rendered is reported and its report reaches the main queue.
  void play(double seconds) {
    // Rounded down to whole frames: 0.25 s gives 11025 frames, rendered as 43 periods of 256 and a
    // last one of 17.
    const auto frames = static_cast<std::int64_t>(seconds * kRate);
    for (std::int64_t done = 0; done < frames;) {
      const auto count = static_cast<std::uint32_t>(std::min<std::int64_t>(256, frames - done));
      (void)metronome_->engine().offlineDevice()->render(count);
      // The clock moves by exactly the duration just rendered. A click's report is due at a clock
      // time, so rendering without advancing would leave the reports waiting.
      loop_.advance(count / kRate);
      done += count;
    }
    // A report hops once more before it reaches the model, so work queued by the last advance
    // still has to run before a test looks at the bell.
    loop_.drain();
  }

  // Counts lines rather than asking whether one exists, which lets a test prove the number of
  // clicks reported. Searching backwards from position 0 can match only at the start of a line.
  std::size_t linesStartingWith(const std::string& prefix) const {
    const auto lines = log_.consoleLines();
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
      return line.rfind(prefix, 0) == 0;
    }));
  }

  // Declared before the metronome because the metronome is given the address of this loop's clock.
  // Members are destroyed in reverse order, so the clock outlives its user.
  VirtualMainLoop loop_;
  LogCapture log_;
  // Building the metronome already logs lines, and log_ exists by then and catches them. Tests
  // that count or exclude lines clear the log first.
  std::shared_ptr<Metronome> metronome_ =
      Metronome::make({audio::OutputChoice::Offline, &loop_.virtualClock()});
};

// --- Creation --------------------------------------------------------------------------------

TEST_F(MetronomeViewModelTest, CompactModelStartsAt120WithoutSettingsAndResetsOnlyTheRhythm) {
  // Both values differ from what a new model starts with, so the checks below can tell which of
  // them the creation overwrites.
  metronome_->setTempo(90);
  metronome_->setRhythmSelection(Rhythm::threeFour);
  log_.clear();

  auto model = compact();

  EXPECT_TRUE(model->compactDisplay());
  EXPECT_EQ(model->tempo(), 120);
  EXPECT_EQ(model->tempoText(), "120");
  EXPECT_EQ(model->tempoTextFieldText(), "120");
  EXPECT_EQ(model->exerciseSettings(), std::nullopt);
  EXPECT_EQ(model->rhythmSelection(), Rhythm::zeroFour);
  EXPECT_FALSE(model->isVisualBellOn());
  EXPECT_EQ(model->focus(), std::nullopt);
  EXPECT_TRUE(log_.hasConsoleLine("MetronomeViewModel.init"));

  // Creation writes the rhythm through to the metronome at once, but holds back the tempo and does
  // not register for clicks.
  EXPECT_EQ(metronome_->rhythmSelection(), Rhythm::zeroFour);
  EXPECT_EQ(metronome_->tempoBPM(), 90.0) << "the tempo waits for attachToMetronome";
  EXPECT_EQ(metronome_->delegate(), nullptr);
  EXPECT_FALSE(model->isAttachedToMetronome());
}

TEST_F(MetronomeViewModelTest, FullSizeModelTakesTheSettingsTempoLimitedToWhatCanBePlayed) {
  struct Case {
    std::int64_t stored;
    std::int64_t tempo;
  };
  // The limits 1 and 500 are tested on both sides, and the largest 64-bit value shows that
  // limiting happens before the number is converted or calculated with.
  const Case cases[] = {{75, 75}, {1, 1}, {500, 500}, {0, 1}, {-40, 1}, {501, 500},
                        {std::numeric_limits<std::int64_t>::max(), 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stored));
    auto model = fullSize(settingsWith(c.stored));
    EXPECT_FALSE(model->compactDisplay());
    EXPECT_EQ(model->tempo(), c.tempo);
    EXPECT_EQ(model->tempoTextFieldText(), std::to_string(c.tempo));
    // Attaching is what sends the model's tempo to the metronome, so the limited value must arrive
    // there and not the stored one: 501 is played as 500.
    model->attachToMetronome();
    EXPECT_EQ(metronome_->tempoBPM(), static_cast<double>(c.tempo));
  }
}

TEST_F(MetronomeViewModelTest, CreatingAModelWhilePlayingSwitchesToPlainClicksAndKeepsTheTempo) {
  auto first = fullSize(settingsWith(100));
  first->attachToMetronome();
  first->setRhythmSelection(Rhythm::fourFour);
  first->togglePlaying();
  play(0.3);

  // The second model has its own tempo of 60, but until it is attached the running clicks keep the
  // first model's 100. Only the rhythm changes at this point.
  auto second = fullSize(settingsWith(60));
  EXPECT_TRUE(metronome_->isPlaying());
  EXPECT_EQ(metronome_->rhythmSelection(), Rhythm::zeroFour);
  EXPECT_EQ(metronome_->tempoBPM(), 100.0);
  second->attachToMetronome();
  EXPECT_EQ(metronome_->tempoBPM(), 60.0);
  metronome_->stop();
}

TEST_F(MetronomeViewModelTest, ReleasingAModelLogsAndLeavesTheMetronomeWithoutADelegate) {
  auto model = compact();
  model->attachToMetronome();
  EXPECT_TRUE(model->isAttachedToMetronome());
  // This drops the last owner. The deinit line appears at once only because the metronome does not
  // keep its listener's model alive.
  model.reset();
  EXPECT_TRUE(log_.hasConsoleLine("MetronomeViewModel.deinit"));
  EXPECT_EQ(metronome_->delegate(), nullptr);
}

// --- Tempo rules -----------------------------------------------------------------------------

enum class Step { Minus, LongMinus, Plus, LongPlus };

const char* stepName(Step step) {
  switch (step) {
    case Step::Minus:
      return "minus";
    case Step::LongMinus:
      return "long minus";
    case Step::Plus:
      return "plus";
    case Step::LongPlus:
      return "long plus";
  }
  // Reached only for a value outside the enumerators. With no default label in the switch, a
  // compiler can still warn when a new step is left out.
  return "?";
}

/// Presses a step through the button models, as the views do.
void press(MetronomeViewModel& model, Step step) {
  // The actions are fetched anew for each press and called through the button, so the tests also
  // cover how the buttons are wired to the model.
  switch (step) {
    case Step::Minus:
      model.minusButton().onTap();
      return;
    case Step::LongMinus:
      model.minusButton().onLongPress();
      return;
    case Step::Plus:
      model.plusButton().onTap();
      return;
    case Step::LongPlus:
      model.plusButton().onLongPress();
      return;
  }
}

// One row of the step tables: the tempo set before the press, the press, and the tempo expected
// afterwards. The plain and the snapping test share it.
struct StepCase {
  std::int64_t from;
  Step step;
  std::int64_t to;
};

TEST_F(MetronomeViewModelTest, StepsOfOneAndTenStopAtOneAnd500) {
  // A tap moves by 1 and a long press by 10, and the result is then limited: 5 - 10 = -5 becomes
  // 1, and 495 + 10 = 505 becomes 500.
  const StepCase cases[] = {
      {120, Step::Minus, 119}, {120, Step::Plus, 121},     {120, Step::LongMinus, 110},
      {120, Step::LongPlus, 130}, {1, Step::Minus, 1},     {5, Step::LongMinus, 1},
      {10, Step::LongMinus, 1}, {11, Step::LongMinus, 1},  {500, Step::Plus, 500},
      {495, Step::LongPlus, 500}, {500, Step::LongPlus, 500}, {2, Step::Minus, 1},
      {499, Step::Plus, 500},
  };
  auto model = fullSize(settingsWith(60));  // settings without snapping step like the compact row
  model->attachToMetronome();
  for (const StepCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " " + stepName(c.step));
    // Each case sets its own starting tempo, so the rows do not depend on their order.
    model->setTempo(c.from);
    press(*model, c.step);
    EXPECT_EQ(model->tempo(), c.to);
    EXPECT_EQ(model->tempoTextFieldText(), std::to_string(c.to));
    EXPECT_EQ(metronome_->tempoBPM(), static_cast<double>(c.to)) << "shown is played";
  }
}

TEST_F(MetronomeViewModelTest, CompactRowNeverSnaps) {
  auto model = compact();
  model->attachToMetronome();
  // 120 goes to 119, 118 and then 128. With snapping the first press alone would have given 116.
  press(*model, Step::Minus);
  press(*model, Step::Minus);
  press(*model, Step::LongPlus);
  EXPECT_EQ(model->tempo(), 128);
  EXPECT_EQ(metronome_->tempoBPM(), 128.0);
}

TEST_F(MetronomeViewModelTest, SnappedStepsMoveBetweenStandardTempiAndNeverAgainstThePress) {
  // A tap goes to the next standard tempo in its direction. A long press halves or doubles and
  // takes the nearest standard tempo: 31 doubles to 62 and gives 63, 200 doubles to 400 and gives
  // 252. A result on the wrong side of the starting tempo is refused.
  const StepCase cases[] = {
      {120, Step::Minus, 116},    {120, Step::Plus, 126},     {120, Step::LongMinus, 60},
      {120, Step::LongPlus, 240}, {125, Step::LongMinus, 63}, {31, Step::Minus, 30},
      {31, Step::LongPlus, 63},   {30, Step::Minus, 30},      {30, Step::LongMinus, 30},
      {252, Step::Plus, 252},     {252, Step::LongPlus, 252}, {200, Step::LongPlus, 252},
      {20, Step::Minus, 20},      {20, Step::Plus, 30},
      // The nearest standard tempo to 10 is 30, and to 800 it is 252: the tempo stays.
      {20, Step::LongMinus, 20},  {400, Step::LongPlus, 400},
      {400, Step::Plus, 400},     {400, Step::Minus, 252},    {400, Step::LongMinus, 200},
      {1, Step::LongMinus, 1},    {500, Step::LongPlus, 500},
  };
  auto model = fullSize(settingsWith(120, /*snap=*/true));
  model->attachToMetronome();
  for (const StepCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " " + stepName(c.step));
    model->setTempo(c.from);
    press(*model, c.step);
    EXPECT_EQ(model->tempo(), c.to);
    EXPECT_EQ(metronome_->tempoBPM(), static_cast<double>(c.to));
  }
}

TEST_F(MetronomeViewModelTest, EveryTempoAssignmentPublishesAndAsksTheMetronomeAgain) {
  auto model = compact();
  model->attachToMetronome();
  // The publisher hands over its current value on subscription, so the list begins with 120 before
  // anything is assigned.
  std::vector<std::int64_t> published;
  auto subscription = model->tempoPublisher().sink([&](std::int64_t t) { published.push_back(t); });
  model->setTempo(500);
  // Text that matches no tempo shows later whether the press rewrote the field, even though the
  // tempo itself did not change.
  model->setTempoTextFieldText("typing");
  log_.clear();

  press(*model, Step::Plus);  // at the limit: the same tempo again

  // The initial 120, the assignment of 500, and the press at the limit: 500 + 1 is cut back to 500
  // and still published. Subscribers must therefore expect repeated values.
  EXPECT_EQ(published, (std::vector<std::int64_t>{120, 500, 500}));
  EXPECT_EQ(model->tempoTextFieldText(), "500") << "the text is reset";
  EXPECT_TRUE(log_.hasConsoleLine(
      "Metronome: Skipping unnecessary side-effect, oldTempo and newTempo are the same (500.0)."));
}

TEST_F(MetronomeViewModelTest, AnyAssignedTempoIsLimitedToOneTo500) {
  struct Case {
    std::int64_t assigned;
    std::int64_t tempo;
  };
  const Case cases[] = {{0, 1},
                        {-5, 1},
                        {1000, 500},
                        {std::numeric_limits<std::int64_t>::max(), 500},
                        {std::numeric_limits<std::int64_t>::min(), 1},
                        {77, 77}};
  // This model is not attached, yet the checks below find each assigned tempo in the metronome.
  // Attaching is needed to hear about clicks, not to control the tempo.
  auto model = compact();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.assigned));
    model->setTempo(c.assigned);
    EXPECT_EQ(model->tempo(), c.tempo);
    EXPECT_EQ(model->tempoText(), std::to_string(c.tempo));
    EXPECT_EQ(metronome_->tempoBPM(), static_cast<double>(c.tempo));
  }
}

TEST_F(MetronomeViewModelTest, ClampsAreTheTwoLimits) {
  // Each clamp guards one side only and lets the other pass: 700 goes through the minimum and -3
  // through the maximum. Limiting a tempo to the full range takes both.
  EXPECT_EQ(MetronomeViewModel::clampToMinimumTempo(0), 1);
  EXPECT_EQ(MetronomeViewModel::clampToMinimumTempo(700), 700);
  EXPECT_EQ(MetronomeViewModel::clampToMaximumTempo(700), 500);
  EXPECT_EQ(MetronomeViewModel::clampToMaximumTempo(-3), -3);
}

TEST_F(MetronomeViewModelTest, SettingsChangeSnappingWithoutTouchingTheTempo) {
  auto model = fullSize(settingsWith(120));
  std::size_t settingsPublished = 0;
  auto subscription =
      model->exerciseSettingsPublisher().sink([&](const auto&) { ++settingsPublished; });
  model->setExerciseSettings(settingsWith(90, /*snap=*/true));
  // One value on subscription and one for the assignment.
  EXPECT_EQ(settingsPublished, 2u);
  // The tempo inside new settings is read at creation only; the 90 passed here is ignored.
  EXPECT_EQ(model->tempo(), 120);
  press(*model, Step::Plus);
  // 126 is the standard tempo above 120, where a plain step would give 121. Removing the settings
  // below brings plain steps back, so 126 then goes to 127.
  EXPECT_EQ(model->tempo(), 126);
  model->setExerciseSettings(std::nullopt);
  press(*model, Step::Plus);
  EXPECT_EQ(model->tempo(), 127);
}

TEST_F(MetronomeViewModelTest, RhythmIsPublishedAndSentToTheMetronome) {
  auto model = fullSize(std::nullopt);
  std::vector<Rhythm> published;
  auto subscription = model->rhythmSelectionPublisher().sink([&](Rhythm r) { published.push_back(r); });
  model->setRhythmSelection(Rhythm::sixteenths);
  EXPECT_EQ(model->rhythmSelection(), Rhythm::sixteenths);
  EXPECT_EQ(metronome_->rhythmSelection(), Rhythm::sixteenths);
  // The subscription delivers the rhythm held at that moment first, then the new one.
  EXPECT_EQ(published, (std::vector<Rhythm>{Rhythm::zeroFour, Rhythm::sixteenths}));
}

// --- Bookmarks -------------------------------------------------------------------------------

TEST_F(MetronomeViewModelTest, BookmarksStepToThePreviousAndNextBookmarkedTempo) {
  struct Case {
    std::int64_t from;
    bool next;
    std::int64_t to;
  };
  // The current tempo need not be a bookmark: from 70 the previous one is 60. Beyond the first or
  // last bookmark the tempo stays, as with 100 and next.
  const Case cases[] = {
      {80, false, 60}, {80, true, 100}, {100, true, 100}, {50, false, 50},
      {50, true, 60},  {70, false, 60}, {120, false, 100}, {60, false, 60},
  };
  auto model = fullSize(bookmarked({60, 80, 100}));
  ASSERT_TRUE(model->showsBookmarkButtons());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + (c.next ? " next" : " previous"));
    model->setTempo(c.from);
    auto button = c.next ? model->nextBookmarkButton() : model->previousBookmarkButton();
    ASSERT_TRUE(button.has_value());
    button->onTap();
    EXPECT_EQ(model->tempo(), c.to);
    EXPECT_EQ(metronome_->tempoBPM(), static_cast<double>(c.to));
  }
  // From 90 the nearest bookmark below is 80, not the first in the list. An empty list answers
  // nullopt, which callers have to handle.
  model->setTempo(90);
  EXPECT_EQ(model->previousBookmark({60, 80, 100}), 80);
  EXPECT_EQ(model->previousBookmark({}), std::nullopt);
}

TEST_F(MetronomeViewModelTest, BookmarkButtonsNeedTheToolOnAndMoreThanOneBookmark) {
  struct Case {
    const char* name;
    std::optional<ExerciseSettings> settings;
    bool shown;
  };
  const Case cases[] = {
      {"two bookmarks", bookmarked({60, 80}), true},
      {"one bookmark", bookmarked({60}), false},
      {"no bookmarks", bookmarked({}), false},
      {"tool off", bookmarked({60, 80}, /*enabled=*/false), false},
      {"no settings", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = fullSize(c.settings);
    EXPECT_EQ(model->showsBookmarkButtons(), c.shown);
    EXPECT_EQ(model->previousBookmarkButton().has_value(), c.shown);
    EXPECT_EQ(model->nextBookmarkButton().has_value(), c.shown);
    // Called on the model directly, because a hidden button gives no action to press. The calls
    // must be harmless with an empty list or without settings.
    model->selectNextBookmark();  // with nothing to step to the tempo stays
    model->selectPreviousBookmark();
    if (!c.shown) {
      // 60 is the default tempo of the settings, 120 the start value of a model that has none.
      EXPECT_EQ(model->tempo(), c.settings ? 60 : 120);
    }
  }
}

// --- Button models ---------------------------------------------------------------------------

TEST_F(MetronomeViewModelTest, ButtonModelsCarryLabelsIconsAndSizesOfTheirDisplay) {
  auto row = compact();
  auto screen = fullSize(bookmarked({60, 80}));

  // Plain pointers are enough here, since row and screen own the models beyond the loop.
  for (auto* model : {row.get(), screen.get()}) {
    const bool isCompact = model->compactDisplay();
    SCOPED_TRACE(isCompact ? "compact" : "full size");
    const ButtonSize stepSize = isCompact ? ButtonSize::small : ButtonSize::regular;
    const auto minus = model->minusButton();
    EXPECT_EQ(minus.accessibilityLabel, "minus button");
    EXPECT_EQ(minus.image, MetronomeIcon::minus);
    EXPECT_EQ(minus.size, stepSize);
    EXPECT_TRUE(minus.onTap && minus.onLongPress);
    const auto plus = model->plusButton();
    EXPECT_EQ(plus.accessibilityLabel, "plus button");
    EXPECT_EQ(plus.image, MetronomeIcon::plus);
    EXPECT_EQ(plus.size, stepSize);
    EXPECT_TRUE(plus.onTap && plus.onLongPress);

    const auto playPause = model->playPauseButton();
    EXPECT_EQ(playPause.accessibilityLabel, "play pause button");
    EXPECT_EQ(playPause.image, MetronomeIcon::playPause);
    // The display decides shape and size together: small and not circular in the row, large and
    // circular on the full-size screen.
    EXPECT_EQ(playPause.circular, !isCompact);
    EXPECT_EQ(playPause.size, isCompact ? ButtonSize::small : ButtonSize::large);
    EXPECT_FALSE(playPause.visualBellOn);
  }

  const auto down = screen->previousBookmarkButton();
  const auto up = screen->nextBookmarkButton();
  ASSERT_TRUE(down && up);
  EXPECT_EQ(down->accessibilityLabel, "down button");
  EXPECT_EQ(down->image, MetronomeIcon::arrowDown);
  EXPECT_EQ(down->size, ButtonSize::regular);
  // An empty long-press action marks a button that has none. Callers must test it before calling,
  // since calling an empty std::function throws.
  EXPECT_FALSE(down->onLongPress);
  EXPECT_EQ(up->accessibilityLabel, "up button");
  EXPECT_EQ(up->image, MetronomeIcon::arrowUp);
  EXPECT_FALSE(up->onLongPress);

  EXPECT_EQ(systemSymbolName(MetronomeIcon::playPause), "play.fill");
  EXPECT_EQ(systemSymbolName(MetronomeIcon::arrowDown), "arrow.down");
  EXPECT_EQ(systemSymbolName(MetronomeIcon::tapTempo), "hand.tap");
}

TEST_F(MetronomeViewModelTest, TempoFieldAndTapToolModels) {
  auto row = compact();
  const auto field = row->tempoTextField();
  EXPECT_EQ(field.currentTempo, 120);
  EXPECT_EQ(field.textFieldText, "120");
  EXPECT_EQ(field.accessibilityIdentifier, "current_tempo_field");
  EXPECT_EQ(field.accessibilityLabel, "Current tempo field");

  const auto rowTool = row->tapTempoTool();
  ASSERT_TRUE(rowTool.has_value());
  EXPECT_TRUE(rowTool->compactDisplay);

  // A full-size model offers the tool only when its settings switch it on, and default settings do
  // not. The compact row offers it without settings.
  EXPECT_FALSE(fullSize(std::nullopt)->tapTempoTool().has_value());
  EXPECT_FALSE(fullSize(ExerciseSettings{})->tapTempoTool().has_value());
  ExerciseSettings tapping;
  tapping.tapTempoEnabled = true;
  const auto screenTool = fullSize(tapping)->tapTempoTool();
  ASSERT_TRUE(screenTool.has_value());
  EXPECT_FALSE(screenTool->compactDisplay);
}

TEST_F(MetronomeViewModelTest, ActionsOfAReleasedModelDoNothing) {
  auto model = fullSize(bookmarked({60, 80}));
  model->attachToMetronome();
  auto minus = model->minusButton();
  auto playPause = model->playPauseButton();
  auto next = model->nextBookmarkButton();
  // The temporary model is gone at the end of this statement, so this action has already outlived
  // its model before the others do.
  auto tap = compact()->tapTempoTool();
  model.reset();

  minus.onTap();
  minus.onLongPress();
  playPause.onTap();
  next->onTap();
  tap->onTap();
  // On a living model minus would have led to 59 and the next bookmark to 80. The copied actions
  // must neither keep the model alive nor reach into it after its release.
  EXPECT_EQ(metronome_->tempoBPM(), 60.0);
  EXPECT_FALSE(metronome_->isPlaying());
}

// --- Tap tempo -------------------------------------------------------------------------------

/// Taps the compact tool after each delay (the first delay counts from now).
void tapAfter(VirtualMainLoop& loop, MetronomeViewModel& model, std::vector<double> delays) {
  for (double delay : delays) {
    loop.advance(delay);
    // The tool is fetched for every tap and dereferenced unchecked, so the model passed in must be
    // one that offers it.
    model.tapTempoTool()->onTap();
  }
}

TEST_F(MetronomeViewModelTest, TapTempoSetsTheTempoFromTheSecondTapOn) {
  auto model = compact();
  model->attachToMetronome();
  // Starts away from 120, so that the 120 expected after the second tap can come only from the
  // tapping.
  model->setTempo(90);

  tapAfter(loop_, *model, {0.0});
  EXPECT_EQ(model->tempo(), 90) << "the first tap only starts a series";
  tapAfter(loop_, *model, {0.5});
  EXPECT_EQ(model->tempo(), 120);
  tapAfter(loop_, *model, {0.6});
  EXPECT_EQ(model->tapTempoBPMs().size(), 2u);
  // The gaps of 0.5 s and 0.6 s are 120 and 100 BPM. The result of 106 lies closer to the later
  // gap than their plain mean of 110.
  EXPECT_EQ(model->tapTempoValue(), 106);
  EXPECT_EQ(model->tempo(), 106);
  EXPECT_EQ(model->tempoTextFieldText(), "106");
  EXPECT_EQ(metronome_->tempoBPM(), 106.0);
}

TEST_F(MetronomeViewModelTest, TapTempoTable) {
  struct Case {
    const char* name;
    bool snap;
    std::vector<double> delays;
    std::int64_t tempo;  // starting from 90
  };
  // One gap of 3.0 s gives 60 / 3 = 20, while anything longer starts a new series, so 3.5 s
  // followed by 0.5 s gives 120. Gaps of 0.1 s mean 600 BPM and are limited to 500. A gap of zero
  // has no tempo and is skipped.
  const Case cases[] = {
      {"0.5 s then 0.6 s, snapped", true, {0.0, 0.5, 0.6}, 108},
      {"exactly 3.0 s continues", false, {0.0, 3.0}, 20},
      {"3.01 s restarts", false, {0.0, 3.01}, 90},
      {"restart then continue", false, {0.0, 3.5, 0.5}, 120},
      {"0.4 s apart", false, {0.0, 0.4, 0.4}, 150},
      {"0.4 s apart, snapped", true, {0.0, 0.4, 0.4}, 152},
      {"0.1 s apart plays the limit", false, {0.0, 0.1, 0.1}, 500},
      {"same instant is ignored", false, {0.0, 0.0}, 90},
      {"same instant is ignored, snapped", true, {0.0, 0.0}, 90},
      {"same instant inside a series", false, {0.0, 0.5, 0.0}, 120},
      {"only the last three taps count", false, {0.0, 2.0, 0.5, 0.5}, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExerciseSettings settings = settingsWith(90, c.snap);
    // Without this the full-size model has no tap tool and tapAfter would dereference an empty
    // optional.
    settings.tapTempoEnabled = true;
    auto model = fullSize(settings);
    model->attachToMetronome();
    tapAfter(loop_, *model, c.delays);
    EXPECT_EQ(model->tempo(), c.tempo);
    EXPECT_EQ(metronome_->tempoBPM(), static_cast<double>(c.tempo));
    loop_.advance(10.0);  // the next case starts a fresh series anyway; keep the clock moving
  }
}

// --- Tempo field -----------------------------------------------------------------------------

TEST_F(MetronomeViewModelTest, LosingTheFocusCommitsANumberOrRestoresTheText) {
  struct Case {
    const char* typed;
    std::int64_t tempo;  // from 120
  };
  // Only a whole number with an optional sign is accepted; a space, a fraction or a lone sign
  // restores the old text. A number too large for 64 bits is rejected too and leaves 120, while
  // the largest one that fits is read and limited to 500.
  const Case cases[] = {
      {"90", 90},   {"0", 1},     {"-20", 1},    {"+90", 90},  {"750", 500}, {"007", 7},
      {"abc", 120}, {" 90", 120}, {"90.5", 120}, {"", 120},    {"+", 120},
      {"99999999999999999999", 120}, {"9223372036854775807", 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.typed + "'");
    auto model = fullSize(settingsWith(120));
    model->attachToMetronome();
    model->setFocus(Focus::tempoTextField);
    EXPECT_EQ(model->tempoTextFieldText(), "") << "gaining the focus empties the field";
    model->setTempoTextFieldText(c.typed);
    // Losing the focus is the commit. Until then the typed text changes neither the tempo nor the
    // clicks.
    model->setFocus(std::nullopt);
    EXPECT_EQ(model->tempo(), c.tempo);
    EXPECT_EQ(model->tempoTextFieldText(), std::to_string(c.tempo));
    EXPECT_EQ(metronome_->tempoBPM(), static_cast<double>(c.tempo));
  }
}

TEST_F(MetronomeViewModelTest, AnUnchangedFocusDoesNothingButPublish) {
  auto model = compact();
  std::vector<std::optional<Focus>> published;
  auto subscription = model->focusPublisher().sink([&](const auto& f) { published.push_back(f); });
  std::size_t tempoAssignments = 0;
  auto tempos = model->tempoPublisher().sink([&](std::int64_t) { ++tempoAssignments; });

  model->setFocus(std::nullopt);
  EXPECT_EQ(model->tempoTextFieldText(), "120");
  model->setFocus(Focus::tempoTextField);
  model->setTempoTextFieldText("8");
  // Setting the same focus again must not count as gaining it, because gaining it empties the
  // field and would wipe out the 8.
  model->setFocus(Focus::tempoTextField);
  EXPECT_EQ(model->tempoTextFieldText(), "8") << "keeps what is being typed";
  model->setTempoTextFieldText("85");
  model->setFocus(std::nullopt);

  EXPECT_EQ(model->tempo(), 85);
  // One is the value delivered on subscription, the other the commit of 85.
  EXPECT_EQ(tempoAssignments, 2u) << "only the commit assigns the tempo";
  EXPECT_EQ(published, (std::vector<std::optional<Focus>>{std::nullopt, std::nullopt,
                                                          Focus::tempoTextField,
                                                          Focus::tempoTextField, std::nullopt}));
}

TEST_F(MetronomeViewModelTest, AttachingResetsTheTextAndTakesTheClicksOverFromAnotherModel) {
  auto row = compact();
  auto screen = fullSize(settingsWith(72));
  row->attachToMetronome();
  EXPECT_TRUE(row->isAttachedToMetronome());
  EXPECT_EQ(metronome_->tempoBPM(), 120.0);

  screen->setFocus(Focus::tempoTextField);
  screen->setTempoTextFieldText("7");
  // Attaching throws away the half-typed 7 and shows the model's tempo again. The metronome has
  // one listener, so this also detaches the row.
  screen->attachToMetronome();
  EXPECT_EQ(screen->tempoTextFieldText(), "72");
  EXPECT_EQ(metronome_->tempoBPM(), 72.0);
  EXPECT_TRUE(screen->isAttachedToMetronome());
  EXPECT_FALSE(row->isAttachedToMetronome());

  // The row follows the metronome when the list comes back, as the practice list does.
  row->setTempo(static_cast<std::int64_t>(metronome_->tempoBPM()));
  // The row has to take over the metronome's tempo before this call, because attaching sends the
  // row's own tempo: its old 120 would replace the 72 being played.
  row->attachToMetronome();
  EXPECT_EQ(row->tempo(), 72);
  EXPECT_TRUE(row->isAttachedToMetronome());
}

// --- Playing and the visual bell -------------------------------------------------------------

TEST_F(MetronomeViewModelTest, TogglePlayingStartsAndStopsTheSharedMetronome) {
  auto model = compact();
  model->attachToMetronome();
  model->togglePlaying();
  EXPECT_TRUE(model->isPlaying());
  EXPECT_TRUE(metronome_->isPlaying());
  EXPECT_TRUE(metronome_->engine().isRunning());
  model->togglePlaying();
  EXPECT_FALSE(model->isPlaying());
  EXPECT_FALSE(metronome_->engine().isRunning());
  // Sets a wanted state where togglePlaying flips it, so repeating the call leaves the metronome
  // playing.
  model->setIsPlaying(true);
  EXPECT_TRUE(metronome_->isPlaying());
  model->setIsPlaying(true);  // again: still one run
  EXPECT_TRUE(metronome_->isPlaying());
  model->setIsPlaying(false);
  EXPECT_FALSE(metronome_->isPlaying());
}

TEST_F(MetronomeViewModelTest, TheBellFlipsWithEveryClickHeard) {
  auto model = compact();  // 120 BPM: a click every half second, the first at once
  model->attachToMetronome();
  std::vector<bool> bell;
  auto subscription = model->isVisualBellOnPublisher().sink([&](bool on) { bell.push_back(on); });
  model->togglePlaying();
  // The first click is due at once, but its report cannot arrive before the loop runs. The single
  // entry is the value delivered on subscription.
  EXPECT_EQ(bell, (std::vector<bool>{false})) << "starting leaves the bell as it is";

  play(4.75);  // clicks at 0, 0.5, ..., 4.5 s: ten
  EXPECT_FALSE(model->isVisualBellOn());
  // The initial value plus ten flips. An even number of flips ends with the bell off, as checked
  // above.
  EXPECT_EQ(bell.size(), 11u);
  EXPECT_EQ(linesStartingWith("metronomeTicking: beat = "), 10u);
  EXPECT_TRUE(log_.hasConsoleLine("metronomeTicking: beat = MetronomeBeat(beat: 1, subdivision: 1)"));
  EXPECT_TRUE(model->playPauseButton().image == MetronomeIcon::playPause);

  // Runs from 4.75 s to 5.25 s and so holds only the click at 5.0 s.
  play(0.5);  // an eleventh
  EXPECT_TRUE(model->isVisualBellOn());
  EXPECT_TRUE(model->playPauseButton().visualBellOn);
  EXPECT_EQ(model->playPauseButton().image, MetronomeIcon::playPause);

  model->togglePlaying();
  // Stopping switches the bell off rather than flipping it, so the number of clicks heard before
  // does not matter.
  EXPECT_FALSE(model->isVisualBellOn());
  EXPECT_FALSE(model->playPauseButton().visualBellOn);
  play(2.0);
  EXPECT_FALSE(model->isVisualBellOn()) << "no click after the stop";
}

TEST_F(MetronomeViewModelTest, SubdivisionClicksFlipTheBellToo) {
  auto model = fullSize(settingsWith(120));
  model->attachToMetronome();
  model->setRhythmSelection(Rhythm::eighths);
  model->setTempo(60);  // the look-ahead follows the rhythm: two clicks per second
  model->togglePlaying();
  // Three flips leave the bell on. If only whole beats counted, the clicks at 0 and 1.0 s would
  // have left it off.
  play(1.25);  // clicks at 0, 0.5, 1.0
  EXPECT_TRUE(model->isVisualBellOn());
  EXPECT_TRUE(log_.hasConsoleLine("metronomeTicking: beat = MetronomeBeat(beat: 1, subdivision: 2)"));
  model->togglePlaying();
}

TEST_F(MetronomeViewModelTest, AModelThatIsNotAttachedNeverFlashes) {
  auto row = compact();
  auto screen = fullSize(settingsWith(120));
  row->attachToMetronome();
  // Attached second, so the screen gets the reports. The row can still start and stop the shared
  // metronome, but its own bell stays dark.
  screen->attachToMetronome();
  row->togglePlaying();
  play(1.25);
  EXPECT_FALSE(row->isVisualBellOn());
  EXPECT_TRUE(screen->isVisualBellOn());
  row->togglePlaying();
}

TEST_F(MetronomeViewModelTest, EveryWayOfStoppingSwitchesTheBellOff) {
  struct Case {
    const char* name;
    // A plain function pointer suffices because the lambdas in the table capture nothing.
    void (*stop)(MetronomeViewModel&);
  };
  const Case cases[] = {
      {"play pause button", [](MetronomeViewModel& m) { m.playPauseButton().onTap(); }},
      {"end of a timer", [](MetronomeViewModel& m) { m.setIsPlaying(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = fullSize(settingsWith(120));
    model->attachToMetronome();
    model->togglePlaying();
    // Long enough for the click at 0 and too short for the one at 0.5 s, so the bell is lit when
    // the stop comes.
    play(0.25);
    ASSERT_TRUE(model->isVisualBellOn());
    c.stop(*model);
    EXPECT_FALSE(metronome_->isPlaying());
    EXPECT_FALSE(model->isVisualBellOn());
  }
}

TEST_F(MetronomeViewModelTest, AnEngineThatFailsToStartLeavesTheBellOff) {
  auto row = compact();
  auto screen = fullSize(settingsWith(120));
  row->attachToMetronome();
  row->togglePlaying();
  play(0.25);
  ASSERT_TRUE(row->isVisualBellOn());
  screen->togglePlaying();  // another model stops the metronome: the row's bell is left lit
  ASSERT_TRUE(row->isVisualBellOn());

  metronome_->engine().offlineDevice()->setStartFailure("no device here");
  // Drops the click lines of the first run, so that the count of zero below speaks for the failed
  // start alone.
  log_.clear();
  row->togglePlaying();
  EXPECT_FALSE(metronome_->isPlaying());
  EXPECT_FALSE(row->isPlaying());
  // The start attempt clears the leftover bell even though it fails; otherwise the row would stay
  // lit with nothing playing.
  EXPECT_FALSE(row->isVisualBellOn());
  EXPECT_EQ(linesStartingWith("metronomeTicking"), 0u);
}

TEST_F(MetronomeViewModelTest, AttachingWhileStoppedSwitchesALeftoverBellOff) {
  auto row = compact();
  auto screen = fullSize(settingsWith(120));
  row->attachToMetronome();
  row->togglePlaying();
  play(0.25);
  // From here on the row hears of no clicks and no stop, so its bell keeps the state of the last
  // click it got.
  screen->attachToMetronome();
  screen->togglePlaying();
  ASSERT_TRUE(row->isVisualBellOn());
  // The metronome is stopped by now, and attaching in that state clears the bell the row could not
  // clear itself.
  row->attachToMetronome();
  EXPECT_FALSE(row->isVisualBellOn());
}

TEST_F(MetronomeViewModelTest, AClickReportArrivingAfterAStopDoesNotLightTheBell) {
  struct Case {
    const char* name;
    bool restart;  // started again before the report reaches the main queue
  };
  for (const Case& c : {Case{"stopped", false}, Case{"stopped and started again", true}}) {
    SCOPED_TRACE(c.name);
    auto model = compact();
    model->attachToMetronome();
    model->togglePlaying();
    ASSERT_FALSE(model->isVisualBellOn());
    // A report on its way from the global queue when the user stops.
    const auto listener = metronome_->delegate();
    ASSERT_NE(listener, nullptr);
    // Calling the listener by hand queues a report without rendering any audio. It stays pending
    // until the loop is drained, which leaves room for the stop in between.
    listener->metronomeTicking(*metronome_, MetronomeBeat{});
    std::size_t lit = 0;
    // Adds 1 for each time the bell is switched on; the value delivered on subscription is false
    // and adds nothing.
    auto subscription = model->isVisualBellOnPublisher().sink([&](bool on) { lit += on; });
    model->togglePlaying();
    if (c.restart) model->togglePlaying();
    loop_.drain();
    // After a restart the new run's first click (due at once) lights the bell, once; the stale
    // report, delivered before it, must not have flipped it first.
    EXPECT_EQ(model->isVisualBellOn(), c.restart);
    // For the stopped case, zero also rules out a bell that lit and went off again, which the
    // final state alone would not show.
    EXPECT_EQ(lit, c.restart ? 1u : 0u);
    EXPECT_EQ(metronome_->isPlaying(), c.restart);
    // The metronome is shared by both cases, and one left running would turn the next case's first
    // toggle into a stop.
    metronome_->stop();
  }
}

TEST_F(MetronomeViewModelTest, APendingReportNeitherKeepsTheModelAliveNorReachesIt) {
  auto model = compact();
  model->attachToMetronome();
  model->togglePlaying();
  // The test itself holds the listener here, and the model is still released below, so the
  // listener is an object apart from the model and does not own it.
  const auto listener = metronome_->delegate();
  // Beat 2 does not occur in the plain rhythm of this run, so the line looked for at the end can
  // come only from this report.
  listener->metronomeTicking(*metronome_, MetronomeBeat{2, 1});
  model.reset();
  // Checked before the loop is drained: the report is still queued at this point and would delay
  // the release if it owned the model.
  EXPECT_TRUE(log_.hasConsoleLine("MetronomeViewModel.deinit"));
  loop_.drain();
  EXPECT_TRUE(log_.hasConsoleLine("metronomeTicking: beat = MetronomeBeat(beat: 2, subdivision: 1)"))
      << "the report is printed even though its model is gone";
  metronome_->stop();
}

}  // namespace
}  // namespace tarn
