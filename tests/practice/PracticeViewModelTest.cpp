/*
 * Drives a practice screen's model directly, with no view on top, and checks that its settings,
 * its tempo and its counters stay in step. A typical test puts a record into the defaults, opens
 * the model, makes one change and then compares the model's record, the copy held by its metronome
 * model and the stored record. Records have to be stored before the model is opened, because
 * opening is when they are read. The shared metronome, the history, the log and the virtual clock
 * come from the fixture, so a test can also change them behind the model's back.
 */
#include "practice/PracticeViewModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/LegacyExerciseSettings.h"
#include "practice/ExerciseSettingsViewModel.h"
#include "practice/PracticeFixture.h"

namespace tarn {
namespace {

using testing::PracticeFixture;
using PracticeViewModelTest = PracticeFixture;

// Turning auto-saving off lets the metronome's tempo drift away from the record's tempo, which is
// the state the saving tests need. The other fields keep their defaults.
ExerciseSettings manualTempo(std::int64_t tempo) {
  ExerciseSettings settings;
  settings.autoSavedTempo = false;
  settings.tempo = tempo;
  return settings;
}

// --- Construction ----------------------------------------------------------------------------

TEST_F(PracticeViewModelTest, OpensWithTheDefaultsAndStoresNothingUntilTheFirstChange) {
  auto model = open();

  const auto lines = log_.consoleLines();
  // The second search starts at the line found here, not at the beginning, so it succeeds only if
  // the metronome model's line follows the screen's line.
  const auto init = std::find(lines.begin(), lines.end(), "PracticeViewModel.init");
  ASSERT_NE(init, lines.end());
  EXPECT_NE(std::find(init, lines.end(), "MetronomeViewModel.init"), lines.end())
      << "the screen's metronome model is built after the screen's own line";
  EXPECT_EQ(model->exerciseSettings(), ExerciseSettings{});
  EXPECT_EQ(model->exerciseSettings().tempo, 60);
  EXPECT_TRUE(model->exerciseSettings().autoSavedTempo);
  EXPECT_EQ(model->metronomeViewModel()->tempo(), 60);
  EXPECT_FALSE(model->metronomeViewModel()->compactDisplay());
  EXPECT_EQ(model->metronomeViewModel()->exerciseSettings(), ExerciseSettings{});
  EXPECT_EQ(model->exerciseName(), "Untitled practice");
  EXPECT_FALSE(storedSettings()) << "the defaults are not stored when the screen opens";

  model->modifyExerciseSettings([](ExerciseSettings& settings) { settings.tapTempoEnabled = true; });
  ExerciseSettings want;
  want.tapTempoEnabled = true;
  EXPECT_EQ(storedSettings(), want) << "the first change stores the whole record";
}

TEST_F(PracticeViewModelTest, MigratesLegacyKeysAndPrefersThemToAStoredRecord) {
  // The record says 75 and the legacy key says 100, so the tempo the model opens with tells which
  // source was used.
  storeSettings(manualTempo(75));
  const std::string prefix = item_.id.string();
  defaults_->setInteger(prefix + ".Tempo", 100);
  defaults_->setBool(prefix + ".ThumbsUpCounter", true);

  auto model = open();

  EXPECT_EQ(model->exerciseSettings().tempo, 100);
  EXPECT_TRUE(model->exerciseSettings().thumbsUpCounterEnabled);
  EXPECT_EQ(model->metronomeViewModel()->tempo(), 100);
  // Legacy keys win over a record, so one left behind would override later saved changes at the
  // next opening.
  for (const auto suffix : kLegacySettingsSuffixes) EXPECT_FALSE(defaults_->contains(prefix + std::string(suffix))) << suffix;
  EXPECT_EQ(storedSettings(), model->exerciseSettings());
}

TEST_F(PracticeViewModelTest, OpensWithTheStoredRecordAndItsTempo) {
  ExerciseSettings stored = manualTempo(92);
  stored.bookmarks = {80, 100};
  stored.bookmarksEnabled = true;
  storeSettings(stored);

  auto model = open();

  EXPECT_EQ(model->exerciseSettings(), stored);
  EXPECT_EQ(model->metronomeViewModel()->tempo(), 92);
  EXPECT_EQ(model->metronomeViewModel()->exerciseSettings(), stored);
  // Auto-saving is off here, but the metronome opens at the saved 92, so there is no difference to
  // save.
  EXPECT_FALSE(model->saveTempoAction());
}

// --- Tempo rules -----------------------------------------------------------------------------

TEST_F(PracticeViewModelTest, WithAutoSavingATempoChangeIsStoredAtOnceAndNoSaveIsOffered) {
  auto model = open();
  // The change enters through the metronome model and has to travel back to the screen's record
  // and from there to the defaults. No record was stored, so auto-saving is on by default.
  model->metronomeViewModel()->setTempo(72);
  EXPECT_EQ(model->exerciseSettings().tempo, 72);
  EXPECT_EQ(storedSettings()->tempo, 72);
  EXPECT_FALSE(model->saveTempoAction());
  EXPECT_EQ(model->metronomeViewModel()->tempo(), 72);
}

TEST_F(PracticeViewModelTest, WithoutAutoSavingTheToolbarSavesTheTempoOfTheTap) {
  storeSettings(manualTempo(60));
  auto model = open();
  EXPECT_FALSE(model->saveTempoAction());

  // The metronome leaves 60 while the stored record stays there; this gap is what makes the save
  // action available.
  model->metronomeViewModel()->increment(MetronomeViewModel::clampToMaximumTempo);
  EXPECT_EQ(storedSettings()->tempo, 60);
  const auto save = model->saveTempoAction();
  // This stops the test on failure, because the optional is dereferenced on the next line.
  ASSERT_TRUE(save);
  EXPECT_EQ(save->text, "Save");

  model->metronomeViewModel()->setTempo(66);  // the action reads the tempo when tapped
  save->action();
  EXPECT_EQ(model->exerciseSettings().tempo, 66);
  EXPECT_EQ(storedSettings()->tempo, 66);
  EXPECT_FALSE(model->saveTempoAction());

  // The offer depends on comparing two tempi, not on whether something was touched: 70 against the
  // saved 66 offers a save, and returning to 66 withdraws it.
  model->metronomeViewModel()->setTempo(70);
  ASSERT_TRUE(model->saveTempoAction());
  model->metronomeViewModel()->setTempo(66);
  EXPECT_FALSE(model->saveTempoAction()) << "back at the saved tempo";
}

TEST_F(PracticeViewModelTest, TurningOnAutoSavingSavesTheMetronomesTempo) {
  storeSettings(manualTempo(60));
  auto model = open();
  model->metronomeViewModel()->setTempo(90);

  // The record handed to this change still carries the saved tempo of 60. The model has to replace
  // it with the metronome's 90, and must not push 60 to the metronome.
  model->modifyExerciseSettings([](ExerciseSettings& settings) { settings.autoSavedTempo = true; });

  EXPECT_EQ(model->exerciseSettings().tempo, 90);
  EXPECT_TRUE(model->exerciseSettings().autoSavedTempo);
  EXPECT_EQ(storedSettings(), model->exerciseSettings());
  EXPECT_EQ(model->metronomeViewModel()->exerciseSettings(), model->exerciseSettings());
  EXPECT_EQ(model->metronomeViewModel()->tempo(), 90);
}

TEST_F(PracticeViewModelTest, AnOlderSavedTempoHandedBackMovesTheMetronome) {
  storeSettings(manualTempo(60));
  auto model = open();
  model->metronomeViewModel()->setTempo(90);
  // With auto-saving off the copied record still holds 60 while the metronome is at 90. Writing 50
  // makes a third value, so a metronome at 50 can only have got it from this record.
  ExerciseSettings older = model->exerciseSettings();
  older.tempo = 50;
  model->setExerciseSettings(older);
  EXPECT_EQ(model->metronomeViewModel()->tempo(), 50);
  EXPECT_EQ(singletons_->metronome()->tempoBPM(), 50.0);
}

TEST_F(PracticeViewModelTest, TempoChangesClearTheCountersUnderTheClearingRules) {
  struct Case {
    const char* name;
    bool clearUp;
    bool clearDown;
    std::int64_t wantUp;
    std::int64_t wantDown;
  };
  // The counts of 3 and 4 differ so that a mix-up of the two counters would show. In the second
  // row thumbs up goes from 3 to 0 while thumbs down keeps its 4.
  const Case cases[] = {{"both rules (the defaults)", true, true, 0, 0},
                        {"thumbs up only", true, false, 0, 4},
                        {"neither", false, false, 3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh record per case brings the tempo back to 60. The pass before stored 61, and setting
    // 61 again would then not be a move to a new tempo.
    ExerciseSettings settings;
    settings.clearThumbsUpOnTempoChanges = c.clearUp;
    settings.clearThumbsDownOnTempoChanges = c.clearDown;
    storeSettings(settings);
    auto model = open();
    model->setThumbsUpCount(3);
    model->setThumbsDownCount(4);
    model->metronomeViewModel()->setTempo(61);
    EXPECT_EQ(model->thumbsUpCount(), c.wantUp);
    EXPECT_EQ(model->thumbsDownCount(), c.wantDown);

    model->setThumbsUpCount(3);
    model->setThumbsDownCount(4);
    model->attachMetronome();  // re-applying the same tempo counts as a change
    EXPECT_EQ(model->thumbsUpCount(), c.wantUp);
    EXPECT_EQ(model->thumbsDownCount(), c.wantDown);
  }
}

TEST_F(PracticeViewModelTest, AttachingPushesTheItemsTempoAndTakesTheMetronomesClicks) {
  // Three different tempi are in play, 140 on the shared metronome, 84 in the record and 60 as the
  // default, so each reading below has one possible source.
  singletons_->metronome()->setTempo(140);  // the practice list's metronome played at 140
  ExerciseSettings settings;
  settings.tempo = 84;
  storeSettings(settings);
  auto model = open();
  EXPECT_EQ(singletons_->metronome()->tempoBPM(), 140.0) << "building touches neither tempo nor delegate";
  EXPECT_FALSE(model->metronomeViewModel()->isAttachedToMetronome());

  model->attachMetronome();

  EXPECT_EQ(singletons_->metronome()->tempoBPM(), 84.0);
  EXPECT_TRUE(model->metronomeViewModel()->isAttachedToMetronome());
}

TEST_F(PracticeViewModelTest, SwitchingTheRhythmsToolResetsTheRhythmEverywhere) {
  auto model = open();
  model->modifyExerciseSettings([](ExerciseSettings& settings) { settings.subdivisionsEnabled = true; });
  model->setRhythmSelection(Rhythm::threeFour);
  EXPECT_EQ(model->metronomeViewModel()->rhythmSelection(), Rhythm::threeFour);
  EXPECT_EQ(singletons_->metronome()->rhythmSelection(), Rhythm::threeFour);

  // No rhythm is set here. The reset follows from the switch of the tool alone and has to reach
  // three holders: the screen's model, its metronome model and the shared metronome.
  model->modifyExerciseSettings([](ExerciseSettings& settings) { settings.subdivisionsEnabled = false; });

  EXPECT_EQ(model->rhythmSelection(), Rhythm::zeroFour);
  EXPECT_EQ(model->metronomeViewModel()->rhythmSelection(), Rhythm::zeroFour);
  EXPECT_EQ(singletons_->metronome()->rhythmSelection(), Rhythm::zeroFour);
}

TEST_F(PracticeViewModelTest, AnEqualRecordChangesAndStoresNothing) {
  ExerciseSettings settings;
  settings.subdivisionsEnabled = true;
  storeSettings(settings);
  auto model = open();
  // The rhythm serves as a marker: if the equal record were handled as a switch of the
  // subdivisions tool, it would fall back to zeroFour.
  model->setRhythmSelection(Rhythm::sixteenths);
  // With the stored record removed, a write by the model would bring it back, so its absence at
  // the end proves that nothing was stored.
  defaults_->removeObject(exerciseSettingsKey(item_));
  model->setExerciseSettings(settings);
  EXPECT_EQ(model->rhythmSelection(), Rhythm::sixteenths);
  EXPECT_FALSE(storedSettings());
}

// --- Counters, today's sessions, release -------------------------------------------------------

TEST_F(PracticeViewModelTest, CountsAreOfferedOnlyWhileTheirCounterIsEnabled) {
  auto model = open();
  // Both counters are switched off at this point. The counts are kept all the same, which is why 2
  // shows up as soon as thumbs up is enabled.
  model->setThumbsUpCount(2);
  model->setThumbsDownCount(5);
  EXPECT_EQ(model->thumbsUpCountIfEnabled(), std::nullopt);
  EXPECT_EQ(model->thumbsDownCountIfEnabled(), std::nullopt);
  model->modifyExerciseSettings([](ExerciseSettings& settings) { settings.thumbsUpCounterEnabled = true; });
  EXPECT_EQ(model->thumbsUpCountIfEnabled(), 2);
  EXPECT_EQ(model->thumbsDownCountIfEnabled(), std::nullopt);
}

TEST_F(PracticeViewModelTest, FollowsTodaysSessionsOfItsItemAlsoAfterARename) {
  const Exercise other{"Scales", Uuid::random()};
  const Date now = loop_.now();
  auto& history = *singletons_->history();
  // 86400 seconds is one day, so this session falls on yesterday. The sessions 300 seconds old or
  // less count as today's only because the virtual clock stands further than that past midnight.
  history.recordSession(PracticeSession{now - 86400.0, item_, 600, PracticeSession::SessionType::timer});
  history.recordSession(PracticeSession{now - 300.0, item_, 120, PracticeSession::SessionType::timer});
  history.recordSession(PracticeSession{now - 200.0, other, 60, PracticeSession::SessionType::timer});

  auto model = open();
  ASSERT_EQ(model->recentPracticeSessions().size(), 1u) << "yesterday's and the other item's are left out";
  EXPECT_EQ(model->recentPracticeSessions()[0].seconds, 120);

  // Recorded after the model was opened, so the list grows only if the model follows the history
  // and does not just read it once.
  history.recordSession(PracticeSession{now - 100.0, item_, 30, PracticeSession::SessionType::stopwatch});
  EXPECT_EQ(model->recentPracticeSessions().size(), 2u);

  // Renamed from its settings sheet: its sessions take the new name and still count.
  auto settings = model->exerciseSettingsViewModel();
  settings->setExerciseNameTextFieldText("Etudes");
  // The typed name takes effect when the name field loses the focus, so the field has to gain it
  // first. Draining the loop then lets queued work finish before the checks.
  settings->setFocus(ExerciseSettingsViewModel::Focus::exerciseNameField);
  settings->setFocus(std::nullopt);
  loop_.drain();
  EXPECT_EQ(model->exerciseName(), "Etudes");
  EXPECT_EQ(model->recentPracticeSessions().size(), 2u);
  history.recordSession(PracticeSession{loop_.now(), model->exercise(), 10, PracticeSession::SessionType::stopwatch});
  EXPECT_EQ(model->recentPracticeSessions().size(), 3u);
}

TEST_F(PracticeViewModelTest, ReleaseLogsAndRecordsARunningTimer) {
  auto model = open();
  model->startTimer(5);
  tick(42);
  // Clearing the log makes the first line seen below the first line written by the release.
  log_.clear();

  model.reset();

  EXPECT_EQ(log_.consoleLines().front(), "PracticeViewModel.deinit");
  EXPECT_TRUE(log_.hasConsoleLine("PracticeViewModel.saveAndStopRunningSessionIfAble"));
  const auto& sessions = singletons_->dailyLog()->practiceSessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].seconds, 42);
  EXPECT_EQ(sessions[0].type, PracticeSession::SessionType::timer);
  // Cleared once more, so a tick line found afterwards could only come from a tick after the
  // release.
  log_.clear();
  tick(5);
  EXPECT_FALSE(log_.hasConsoleLine("onTimerTick.earlyReturn")) << "no tick reaches a released model";
}

}  // namespace
}  // namespace tarn
