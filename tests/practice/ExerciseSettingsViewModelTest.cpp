/*
 * Drives the model of the exercise settings sheet and watches its two ways out: one callback for a
 * renamed item and one for changed settings. A rename starts when the name field loses the focus,
 * changes the item store at once and reaches the owner through the event loop, so tests drain the
 * loop before they look at the result. Settings are handed back directly, as a whole record. The
 * first tests record the callbacks themselves; the last ones take the sheet from the practice
 * screen's model and check that both stay in step.
 */
#include "practice/ExerciseSettingsViewModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "practice/PracticeFixture.h"
#include "practice/PracticeViewModel.h"

namespace tarn {
namespace {

using testing::PracticeFixture;
using Focus = ExerciseSettingsViewModel::Focus;

class ExerciseSettingsViewModelTest : public PracticeFixture {
 protected:
  std::shared_ptr<ExerciseSettingsViewModel> sheet(ExerciseSettings settings = {}) {
    // Both callbacks append to the vectors below, so a test can count the calls as well as check
    // their values.
    return ExerciseSettingsViewModel::make(
        *singletons_, item_, settings, [this](const Exercise& item) { renamed_.push_back(item); },
        [this](const ExerciseSettings& changed) { handedBack_.push_back(changed); });
  }
  /// Types `name` into the field and leaves it.
  static void rename(ExerciseSettingsViewModel& model, const std::string& name) {
    // Losing the focus is what commits the name, so the text has to be set before the last call.
    model.setFocus(Focus::exerciseNameField);
    model.setExerciseNameTextFieldText(name);
    model.setFocus(std::nullopt);
  }
  static std::vector<std::string> ids(const std::vector<ExerciseSettingsViewModel::PracticeToolToggle>& rows) {
    std::vector<std::string> found;
    for (const auto& row : rows) found.push_back(row.id);
    return found;
  }

  std::vector<Exercise> renamed_;
  std::vector<ExerciseSettings> handedBack_;
};

TEST_F(ExerciseSettingsViewModelTest, StartsFromTheItemAndCallsNothing) {
  auto model = sheet();
  EXPECT_EQ(model->exerciseNameTextFieldText(), "Untitled practice");
  EXPECT_EQ(model->focus(), std::nullopt);
  EXPECT_EQ(model->exerciseNameTextField().accessibilityIdentifier, "exercise_name_field");
  EXPECT_EQ(model->exerciseNameTextField().accessibilityLabel, "Exercise name field");
  EXPECT_TRUE(renamed_.empty());
  EXPECT_TRUE(handedBack_.empty());
}

TEST_F(ExerciseSettingsViewModelTest, ARenameGoesThroughTheItemStoreAndTheHistoryThenTheMainQueue) {
  // A session recorded under the old name gives the history something to rename.
  singletons_->history()->recordSession(
      PracticeSession{loop_.now() - 120.0, item_, 120, PracticeSession::SessionType::timer});
  auto model = sheet();
  model->setFocus(Focus::exerciseNameField);
  EXPECT_EQ(singletons_->exercises()->items().front().name, "Untitled practice") << "gaining the focus starts nothing";
  model->setExerciseNameTextFieldText(" Scales in thirds ");
  model->setFocus(std::nullopt);

  EXPECT_EQ(singletons_->exercises()->items().front().name, " Scales in thirds ") << "the store renames at once";
  EXPECT_TRUE(renamed_.empty()) << "the owner hears of it only after the history";
  loop_.drain();

  ASSERT_EQ(renamed_.size(), 1u);
  EXPECT_EQ(renamed_[0].name, " Scales in thirds ");
  EXPECT_EQ(renamed_[0].id, item_.id);
  // The old name is held in two places, the history's events and the daily log's sessions, and
  // both have to follow.
  EXPECT_EQ(singletons_->history()->events().front().exerciseName, " Scales in thirds ");
  EXPECT_EQ(singletons_->dailyLog()->practiceSessions().front().exercise.name, " Scales in thirds ");
}

TEST_F(ExerciseSettingsViewModelTest, ANameThatRenamesNothingGivesTheFieldTheItemsNameBack) {
  // "Café" written with a combining accent is the same name as the precomposed one.
  const Exercise cafe{"Caf\u00e9", Uuid::random()};
  // `setItems` takes the complete list, so the new item is added to a copy that still holds the
  // fixture's item.
  auto items = singletons_->exercises()->items();
  items.push_back(cafe);
  singletons_->exercises()->setItems(items);
  struct Case {
    const char* typed;
    Exercise item;
  };
  // The third case differs in bytes but not in meaning: the precomposed letter takes two bytes in
  // UTF-8, the letter with a combining accent three. A plain byte comparison would take it for a
  // rename.
  const Case cases[] = {
      {"", item_},
      {"Untitled practice", item_},
      {"Cafe\u0301", cafe},
      {"Renamed", Exercise{"Not in the store", Uuid::random()}},  // the store refuses
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.typed + "' for " + c.item.name);
    const auto before = singletons_->exercises()->items();
    // Each case opens its own sheet for its own item. No settings change here, so that callback is
    // left null.
    auto model = ExerciseSettingsViewModel::make(
        *singletons_, c.item, {}, [this](const Exercise& item) { renamed_.push_back(item); }, nullptr);
    rename(*model, c.typed);
    loop_.drain();
    EXPECT_EQ(singletons_->exercises()->items(), before);
    EXPECT_TRUE(renamed_.empty());
    EXPECT_EQ(model->exerciseNameTextFieldText(), c.item.name) << "the field shows the item's real name again";
  }
  auto model = sheet();
  model->setFocus(std::nullopt);  // none to none: nothing
  loop_.drain();
  EXPECT_TRUE(renamed_.empty());
}

TEST_F(ExerciseSettingsViewModelTest, ASecondRenameInOneOpeningStartsFromTheNewName) {
  singletons_->history()->recordSession(
      PracticeSession{loop_.now() - 120.0, item_, 120, PracticeSession::SessionType::timer});
  auto model = sheet();
  rename(*model, "Etudes");
  loop_.drain();
  rename(*model, "Etudes, book 2");
  loop_.drain();
  ASSERT_EQ(renamed_.size(), 2u);
  // The name moves on while the id stays, so it is still the same item.
  EXPECT_EQ(renamed_[1], (Exercise{"Etudes, book 2", item_.id}));
  EXPECT_EQ(singletons_->exercises()->items().front().name, "Etudes, book 2");
  EXPECT_EQ(singletons_->history()->events().front().exerciseName, "Etudes, book 2")
      << "the history follows the second rename too";
  // The text has to be compared with the latest name. A model that still compared it with
  // "Untitled practice" would call back a third time.
  rename(*model, "Etudes, book 2");  // the current name again: nothing
  loop_.drain();
  EXPECT_EQ(renamed_.size(), 2u);
}

TEST_F(ExerciseSettingsViewModelTest, ASheetReleasedMidRenameStillHandsTheRenamedItemOver) {
  auto model = sheet();
  rename(*model, "Arpeggios");
  // Drops the test's reference while the rename is still under way. The pending work has to keep
  // what it needs to reach the callback.
  model.reset();
  loop_.drain();
  ASSERT_EQ(renamed_.size(), 1u);
  EXPECT_EQ(renamed_[0], (Exercise{"Arpeggios", item_.id}));
  EXPECT_EQ(singletons_->exercises()->items().front().name, "Arpeggios");
}

TEST_F(ExerciseSettingsViewModelTest, FlippingASwitchHandsTheWholeRecordBackOnce) {
  ExerciseSettings settings;
  settings.tempo = 72;
  auto model = sheet(settings);
  ExerciseSettings flipped = model->exerciseSettings();
  // `isOn` is a pointer to a member, so `.*` selects the flag in this copy of the record. The
  // tempo of 72 is there to show that the other fields come through unchanged.
  flipped.*(model->toolToggles()[4].isOn) = true;  // tap tempo
  model->setExerciseSettings(flipped);
  ASSERT_EQ(handedBack_.size(), 1u);
  EXPECT_TRUE(handedBack_[0].tapTempoEnabled);
  EXPECT_EQ(handedBack_[0].tempo, 72);
  model->setExerciseSettings(flipped);  // an equal record is handed back too
  EXPECT_EQ(handedBack_.size(), 2u);
}

TEST_F(ExerciseSettingsViewModelTest, TheTempoRowsDescribeTheirState) {
  ExerciseSettings settings;
  settings.autoSavedTempo = false;
  settings.tempo = 60;
  auto model = sheet(settings);
  // A row describes the settings at the time of the call, so the test asks for it again after each
  // change.
  auto autoSave = model->autoSaveTempoToggle();
  EXPECT_EQ(autoSave.id, "saved_tempo");
  EXPECT_EQ(autoSave.label->title, "Auto Save Tempo");
  EXPECT_EQ(autoSave.label->systemImage, std::nullopt);
  EXPECT_EQ(autoSave.subtitle, "Open to last saved tempo: 60");
  // Comparing the member pointers shows that the row switches the right field, which its texts
  // can't prove.
  EXPECT_EQ(autoSave.isOn, &ExerciseSettings::autoSavedTempo);
  settings.autoSavedTempo = true;
  model->setExerciseSettings(settings);
  EXPECT_EQ(model->autoSaveTempoToggle().subtitle, "Open to last used tempo");

  EXPECT_EQ(model->standardTempoToggle().id, "standard_bpm");
  EXPECT_EQ(model->standardTempoToggle().subtitle, "+/- by 1, long-press for 10");
  settings.snapToStandardTempi = true;
  model->setExerciseSettings(settings);
  EXPECT_EQ(model->standardTempoToggle().subtitle, "+/- by traditional values");
}

TEST_F(ExerciseSettingsViewModelTest, TheToolRowsComeInTheirFixedOrder) {
  auto model = sheet();
  const auto rows = model->toolToggles();
  // The order matters beyond the display: the test that flips tap tempo picks its row by index 4.
  EXPECT_EQ(ids(rows), (std::vector<std::string>{"thumbs_up_counter", "thumbs_down_counter", "quick_notes",
                                                 "beat_patterns", "tap_tempo", "bookmarked_tempi"}));
  EXPECT_EQ(rows[0].label->title, "Counter");
  EXPECT_EQ(rows[1].label->systemImage, "hand.thumbsdown");
  EXPECT_EQ(rows[2].subtitle, "Long-press for quick snippets");
  EXPECT_EQ(rows[3].label->title, "Subdivisions");
  EXPECT_EQ(rows[3].subtitle, std::nullopt);
  EXPECT_EQ(rows[4].subtitle, std::nullopt);
  EXPECT_EQ(rows[5].isOn, &ExerciseSettings::bookmarksEnabled);
}

TEST_F(ExerciseSettingsViewModelTest, ClearingRowsFollowTheEnabledCounters) {
  struct Case {
    bool up;
    bool down;
    // No value means that there are no clearing rows to offer at all, which is not the same as an
    // empty list.
    std::optional<std::vector<std::string>> want;
  };
  // A tempo row needs its own counter, and the two rows that clear one counter from the other need
  // both. Both on gives 2 + 2 = 4 rows, one on gives 1, none gives no list.
  const Case cases[] = {
      {true, true,
       std::vector<std::string>{"clear_thumbs_up_on_tempo_changes", "clear_thumbs_down_on_tempo_changes",
                                "clear_thumbs_up_on_thumbs_down", "clear_thumbs_down_on_thumbs_up"}},
      {true, false, std::vector<std::string>{"clear_thumbs_up_on_tempo_changes"}},
      {false, true, std::vector<std::string>{"clear_thumbs_down_on_tempo_changes"}},
      {false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.up ? "up" : "-") + (c.down ? " down" : " -"));
    ExerciseSettings settings;
    settings.thumbsUpCounterEnabled = c.up;
    settings.thumbsDownCounterEnabled = c.down;
    const auto rows = sheet(settings)->thumbsClearingToggles();
    // Has to stop the test on a mismatch, because `*c.want` below is read without a check of its
    // own.
    ASSERT_EQ(rows.has_value(), c.want.has_value());
    if (rows) {
      EXPECT_EQ(ids(*rows), *c.want);
      // Either optional being set makes the condition true, so this demands that both are empty.
      for (const auto& row : *rows) EXPECT_FALSE(row.label || row.subtitle) << row.id;
    }
  }
}

// --- With the practice screen's model as the owner -------------------------------------------

TEST_F(ExerciseSettingsViewModelTest, EachOpeningStartsFromTheScreensCurrentSettingsAndSwitchesAreStored) {
  auto practice = open();
  auto first = practice->exerciseSettingsViewModel();
  ExerciseSettings flipped = first->exerciseSettings();
  flipped.quickNotesEnabled = true;
  first->setExerciseSettings(flipped);
  // Checked without draining the loop: a switch reaches the screen and the stored settings before
  // the call returns.
  EXPECT_TRUE(practice->exerciseSettings().quickNotesEnabled);
  EXPECT_EQ(storedSettings(), flipped);

  auto second = practice->exerciseSettingsViewModel();
  // Both sheets are still held here, so different addresses do mean two models.
  EXPECT_NE(first, second);
  EXPECT_TRUE(second->exerciseSettings().quickNotesEnabled);
}

TEST_F(ExerciseSettingsViewModelTest, TheSheetFollowsTheScreenSoALaterSwitchKeepsTheSavedTempo) {
  ExerciseSettings manual;
  manual.autoSavedTempo = false;
  manual.tempo = 60;
  storeSettings(manual);
  auto practice = open();
  // Sets the metronome apart from the stored tempo of 60, so the checks below can tell which of
  // the two was saved.
  practice->metronomeViewModel()->setTempo(90);
  auto settings = practice->exerciseSettingsViewModel();

  ExerciseSettings autoSaved = settings->exerciseSettings();
  autoSaved.autoSavedTempo = true;
  settings->setExerciseSettings(autoSaved);  // the screen saves 90 in response
  EXPECT_EQ(practice->exerciseSettings().tempo, 90);
  // The sheet has to take over the 90 that the screen saved. The next switch hands back the
  // sheet's whole record, and an old 60 in it would reach the metronome.
  EXPECT_EQ(settings->exerciseSettings().tempo, 90);

  ExerciseSettings tapTempo = settings->exerciseSettings();
  tapTempo.tapTempoEnabled = true;
  settings->setExerciseSettings(tapTempo);
  EXPECT_EQ(practice->metronomeViewModel()->tempo(), 90) << "the metronome is not sent back to 60";
  EXPECT_EQ(storedSettings()->tempo, 90);
}

TEST_F(ExerciseSettingsViewModelTest, ARenameReachesTheScreenAlsoWhenTheSheetClosesFirstAndLaterRunsFollowIt) {
  auto practice = open();
  auto settings = practice->exerciseSettingsViewModel();
  rename(*settings, "Bach");
  settings.reset();  // the sheet closed in one step (Escape) before the history finished
  loop_.drain();
  EXPECT_EQ(practice->exerciseName(), "Bach");

  practice->startStopwatch();
  tick(90);
  practice->finishStopwatch(90);
  const auto& events = singletons_->history()->events();
  // Without an event the loop below would pass without checking anything.
  ASSERT_FALSE(events.empty());
  for (const auto& event : events) EXPECT_EQ(event.exerciseName, "Bach");
  // Looks the events up with an item built from the new name and the old id. Equal counts mean
  // that no event is lost to the rename.
  EXPECT_EQ(singletons_->history()->eventsInLastDays(7, Exercise{"Bach", item_.id}).size(), events.size())
      << "the run counts for the renamed item";
}

TEST_F(ExerciseSettingsViewModelTest, ARenameReachesTheScreensTitleAndALateCallbackFindsNoScreen) {
  auto practice = open();
  auto settings = practice->exerciseSettingsViewModel();
  rename(*settings, "Bach");
  loop_.drain();
  EXPECT_EQ(practice->exerciseName(), "Bach");
  EXPECT_EQ(practice->exercise().id, item_.id);

  rename(*settings, "Bach partita");
  // The sheet is still held, so its callback does run. It has to notice that the screen it reports
  // to no longer exists.
  practice.reset();
  loop_.drain();  // the callback arrives after the screen is gone: nothing happens
  // The store was renamed when the focus left the field, so the new name stands without a screen.
  EXPECT_EQ(singletons_->exercises()->items().front().name, "Bach partita");
}

}  // namespace
}  // namespace tarn
