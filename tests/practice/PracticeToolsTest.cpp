// The tool values of the practice screen: the tools grid, the counters, bookmarks, rhythms,
// quick notes and the sheet buttons.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "practice/PracticeFixture.h"
#include "practice/PracticeToolsGrid.h"
#include "practice/PracticeViewModel.h"
#include "practice/PracticeViewModelSheetButtons.h"

namespace tarn {
namespace {

using testing::PracticeFixture;
using Grid = PracticeViewModel::PracticeToolsGrid;

// Checks the tool values that the practice screen draws, by reading their texts, images and menus
// and by invoking their actions as a tap would. A test usually stores settings for the item, opens
// a model on them and takes a tool from the grid. After an action it generally fetches the tool
// again, because fields such as the menu options belong to the copy already taken. Effects are
// then read from the model, the stored settings, the notes, the daily log or the shared metronome.
class PracticeToolsTest : public PracticeFixture {
 protected:
  // Applies the change to default settings and stores them before opening, so the model is made
  // with them in place. Whatever the change leaves out keeps its default.
  std::shared_ptr<PracticeViewModel> openWith(const std::function<void(ExerciseSettings&)>& change) {
    ExerciseSettings settings;
    change(settings);
    storeSettings(settings);
    return open();
  }
  // An item without stored notes reads as an empty list, so tests can compare sizes without a
  // separate check.
  std::vector<Note> notes() const { return singletons_->notes().loadNotes(item_).value_or(std::vector<Note>{}); }
};

TEST_F(PracticeToolsTest, TheGridHoldsTheEnabledToolsInAsManyColumnsAsTheyNeed) {
  struct Case {
    const char* name;
    // Pointers to members let each row name the switches it turns on, and the loop below sets them
    // on the settings.
    std::vector<ExerciseSettings::Flag> flags;
    int wantColumns;
  };
  // The column count does not follow from the number of tools alone: the two counters together
  // need 2 columns, while tap tempo with rhythms, also two tools, needs 4.
  const Case cases[] = {
      {"no optional tool", {}, 2},
      {"one tool", {&ExerciseSettings::quickNotesEnabled}, 3},
      {"the two counters", {&ExerciseSettings::thumbsUpCounterEnabled, &ExerciseSettings::thumbsDownCounterEnabled}, 2},
      {"tap tempo and rhythms", {&ExerciseSettings::tapTempoEnabled, &ExerciseSettings::subdivisionsEnabled}, 4},
      {"one counter and bookmarks", {&ExerciseSettings::thumbsUpCounterEnabled, &ExerciseSettings::bookmarksEnabled}, 4},
      {"every tool",
       {&ExerciseSettings::quickNotesEnabled, &ExerciseSettings::subdivisionsEnabled, &ExerciseSettings::tapTempoEnabled,
        &ExerciseSettings::bookmarksEnabled, &ExerciseSettings::thumbsDownCounterEnabled,
        &ExerciseSettings::thumbsUpCounterEnabled},
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto model = openWith([&](ExerciseSettings& settings) {
      for (const auto flag : c.flags) settings.*flag = true;
      settings.advancedSubdivisionsEnabled = true;  // never counts
    });
    const Grid grid = model->practiceToolsGrid();
    EXPECT_EQ(grid.numberOfOptionalToolsEnabled, static_cast<int>(c.flags.size()));
    EXPECT_EQ(grid.numberOfColumns(), c.wantColumns);
    // Each has_value() adds 0 or 1, so the sum is the number of tools really present. It has to
    // agree with the number the grid reports.
    const int present = grid.quickNote.has_value() + grid.rhythms.has_value() + grid.tapTempo.has_value() +
                        grid.tempoBookmarks.has_value() + grid.thumbsDown.has_value() + grid.thumbsUp.has_value();
    EXPECT_EQ(present, grid.numberOfOptionalToolsEnabled);
  }
}

TEST_F(PracticeToolsTest, CountersCountTheirTapsAndClearTheOtherUnderTheItemsRule) {
  auto model = openWith([](ExerciseSettings& settings) {
    settings.thumbsUpCounterEnabled = true;
    settings.thumbsDownCounterEnabled = true;
    // Only one direction of the clearing rule is switched on, so the test can tell the two
    // directions apart.
    settings.clearThumbsUpOnThumbsDown = true;
  });
  struct Face {
    Assets::Image image;
    std::optional<std::string> countText;
    std::string label;
  };
  // Fetches the tool on every call, so a face always shows the count after the latest tap.
  auto upFace = [&] {
    const auto tool = *model->practiceToolsGrid().thumbsUp;
    return Face{tool.image(), tool.countText(), tool.accessibilityLabel()};
  };
  EXPECT_EQ(upFace().image, Assets::Image::thumbsUpOutline);
  EXPECT_EQ(upFace().countText, std::nullopt);
  // The label ends in a space because no number follows it at a count of zero.
  EXPECT_EQ(upFace().label, "thumbs up counter ");
  model->practiceToolsGrid().thumbsUp->increment();
  EXPECT_EQ(upFace().image, Assets::Image::thumbsUpFill);
  // A count of 1 shows only in the filled image and the label; the count text starts at 2.
  EXPECT_EQ(upFace().countText, std::nullopt);
  EXPECT_EQ(upFace().label, "thumbs up counter 1");
  model->practiceToolsGrid().thumbsUp->increment();
  EXPECT_EQ(upFace().countText, "2");

  model->practiceToolsGrid().thumbsDown->increment();
  EXPECT_EQ(model->thumbsDownCount(), 1);
  EXPECT_EQ(model->thumbsUpCount(), 0) << "thumbs down clears thumbs up under this rule";
  // Thumbs up goes from 0 to 1 again, which the reset below needs: it has to leave a count that is
  // not zero.
  model->practiceToolsGrid().thumbsUp->increment();
  EXPECT_EQ(model->thumbsDownCount(), 1) << "the other rule is off";
  const auto down = *model->practiceToolsGrid().thumbsDown;
  EXPECT_EQ(down.image(), Assets::Image::thumbsDownFill);
  EXPECT_EQ(down.accessibilityLabel(), "thumbs down counter 1");
  down.reset();
  EXPECT_EQ(model->thumbsDownCount(), 0);
  EXPECT_EQ(model->thumbsUpCount(), 1) << "a reset leaves the other counter alone";
  EXPECT_EQ(model->practiceToolsGrid().thumbsDown->image(), Assets::Image::thumbsDownOutline);
}

TEST_F(PracticeToolsTest, TheBookmarkToolTogglesTheCurrentTempoInSortedOrder) {
  auto model = openWith([](ExerciseSettings& settings) {
    settings.bookmarksEnabled = true;
    settings.bookmarks = {60, 80};
    // Percentages need a fixed goal, here 60, so the automatic saving of the tempo is turned off.
    settings.autoSavedTempo = false;
    settings.tempo = 60;
  });
  model->metronomeViewModel()->setTempo(70);
  auto tool = *model->practiceToolsGrid().tempoBookmarks;
  EXPECT_EQ(tool.bookmarkSymbol(), Assets::Image::bookmarksOutline);
  // 70 / 60 is 116.67 percent, rounded to 117.
  EXPECT_EQ(tool.percentText(), "117%");
  EXPECT_EQ(tool.accessibilityLabel(), "saved tempo (117%): off");

  tool.toggleCurrentTempo();
  // The toggle writes to the stored settings at once and puts 70 between 60 and 80 instead of at
  // the end.
  EXPECT_EQ(storedSettings()->bookmarks, (std::vector<std::int64_t>{60, 70, 80}));
  // The copy taken earlier still has the old menu, so the tool is fetched again.
  tool = *model->practiceToolsGrid().tempoBookmarks;
  EXPECT_EQ(tool.bookmarkSymbol(), Assets::Image::bookmarksFill);
  EXPECT_EQ(tool.accessibilityLabel(), "saved tempo (117%): on");
  ASSERT_EQ(tool.menuOptions.size(), 3u);
  EXPECT_EQ(tool.menuOptions[1].textLeading, "70");
  EXPECT_EQ(tool.menuOptions[0].textTrailing, "100%");
  EXPECT_EQ(tool.menuOptions[2].textTrailing, "133%");

  // The same action removes the tempo when it is already bookmarked.
  tool.toggleCurrentTempo();
  EXPECT_EQ(storedSettings()->bookmarks, (std::vector<std::int64_t>{60, 80}));

  // This copy was taken while 70 was still bookmarked, so it keeps three options and index 2 is
  // 80. A tool fetched now would have only two.
  tool.menuOptions[2].action();  // jump to 80
  EXPECT_EQ(model->metronomeViewModel()->tempo(), 80);
}

TEST_F(PracticeToolsTest, PercentTextsRoundHalvesAwayFromZeroAndNeedAGoal) {
  struct Case {
    std::int64_t tempo;
    std::int64_t goal;
    std::optional<std::string> want;
  };
  // 61 / 60 is 101.67 percent and gives 102. 1 / 200 is exactly 0.5 and gives 1, where rounding
  // halves to even would give 0. 1 / 400 is 0.25 and gives 0. A goal of zero yields no text
  // instead of a division.
  const Case cases[] = {{45, 60, "75%"}, {61, 60, "102%"}, {1, 200, "1%"},  // 0.5 rounds up
                        {1, 400, "0%"},  {120, 120, "100%"}, {60, 0, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tempo) + " of " + std::to_string(c.goal));
    EXPECT_EQ(PracticeViewModel::TempoBookmarksTool::percentText(c.tempo, c.goal), c.want);
  }
}

TEST_F(PracticeToolsTest, WithAutoSavedTempoTheBookmarksShowNoPercentages) {
  // Neither the automatic saving nor a tempo is set here, so the test relies on the defaults for
  // both.
  auto model = openWith([](ExerciseSettings& settings) {
    settings.bookmarksEnabled = true;
    settings.bookmarks = {60, 90};
  });
  const auto tool = *model->practiceToolsGrid().tempoBookmarks;
  EXPECT_EQ(tool.percentText(), std::nullopt);
  // The parentheses stay, empty, when there is no percentage.
  EXPECT_EQ(tool.accessibilityLabel(), "saved tempo (): on");
  for (const auto& option : tool.menuOptions) EXPECT_EQ(option.textTrailing, std::nullopt);
}

TEST_F(PracticeToolsTest, TheRhythmsMenuOffersSixteenRhythmsAndSelectsOne) {
  auto model = openWith([](ExerciseSettings& settings) { settings.subdivisionsEnabled = true; });
  auto tool = *model->practiceToolsGrid().rhythms;
  std::vector<std::string> texts;
  for (const auto& option : tool.menuOptions) texts.push_back(option.text);
  // The order matters, because the menu is addressed by index below. The first entry has an empty
  // text.
  EXPECT_EQ(texts, (std::vector<std::string>{"", "8ths", "Triplets", "16ths", "1", "2", "3", "4", "5", "6", "7", "8",
                                             "9", "10", "11", "12"}));
  EXPECT_EQ(tool.selectionText(), std::nullopt);

  // Index 6 is the entry "3": four entries come before "1", which puts "3" at 4 + 2.
  tool.menuOptions[6].action();
  EXPECT_EQ(model->rhythmSelection(), Rhythm::threeFour);
  // The choice has to reach the shared metronome as well as the model.
  EXPECT_EQ(singletons_->metronome()->rhythmSelection(), Rhythm::threeFour);
  EXPECT_EQ(model->practiceToolsGrid().rhythms->selectionText(), "3");
}

TEST_F(PracticeToolsTest, TheStopwatchToolHasNoMenuBeforeItStartsAndATapWhileRunningSaves) {
  auto model = open();
  auto stopwatch = model->practiceToolsGrid().stopwatch;
  // Idle means no menu at all, not an empty one, which is why the options are unwrapped with
  // ASSERT_TRUE further down.
  EXPECT_EQ(stopwatch.menuOptions(), std::nullopt);
  EXPECT_EQ(stopwatch.timeText(), std::nullopt);
  EXPECT_EQ(stopwatch.accessibilityLabel(), "stopwatch ");
  // The same action has three meanings by state: it starts an idle stopwatch, resumes a paused one
  // and saves a running one. All three are used in this test.
  stopwatch.primaryAction();
  tick(4);
  stopwatch = model->practiceToolsGrid().stopwatch;
  EXPECT_EQ(stopwatch.timeText(), "00:04");
  EXPECT_EQ(stopwatch.accessibilityLabel(), "stopwatch 00:04");
  const auto options = stopwatch.menuOptions();
  ASSERT_TRUE(options);
  std::vector<std::string> titles;
  for (const auto& option : *options) titles.push_back(option.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Pause", "Save", "Cancel"}));

  (*stopwatch.menuOptions())[0].action();  // pause
  stopwatch = model->practiceToolsGrid().stopwatch;
  EXPECT_EQ((*stopwatch.menuOptions())[0].title, "Resume");
  stopwatch.primaryAction();  // a tap resumes a paused stopwatch
  EXPECT_TRUE(model->stopwatchIsRunning());
  tick(2);
  model->practiceToolsGrid().stopwatch.primaryAction();  // a tap while running saves
  ASSERT_EQ(singletons_->dailyLog()->practiceSessions().size(), 1u);
  // 4 seconds before the pause and 2 after it make one session of 6.
  EXPECT_EQ(singletons_->dailyLog()->practiceSessions()[0].seconds, 6);
}

TEST_F(PracticeToolsTest, TheTimerMenuFollowsTheTimersState) {
  auto model = open();
  // Reads the menu through a new grid each time, since its options depend on the state of the
  // timer at that moment.
  auto titles = [&] {
    std::vector<std::string> found;
    for (const auto& option : model->practiceToolsGrid().timer.menuOptions()) found.push_back(option.title);
    return found;
  };
  EXPECT_EQ(titles(), (std::vector<std::string>{"1:00", "2:00", "3:00", "4:00", "5:00", "10:00", "15:00", "20:00",
                                                "30:00", "45:00", "60:00"}));
  model->startTimer(10);
  EXPECT_EQ(titles(), (std::vector<std::string>{"Pause", "Save", "Cancel"}));
  EXPECT_EQ(model->practiceToolsGrid().timer.timeText(), "10:00");
  model->practiceToolsGrid().timer.menuOptions()[0].action();
  EXPECT_EQ(titles(), (std::vector<std::string>{"Resume", "Save", "Cancel"}));
  // Index 2 is Cancel in both the running and the paused menu, and it brings back the 11 lengths.
  model->practiceToolsGrid().timer.menuOptions()[2].action();
  EXPECT_EQ(titles().size(), 11u);
  // One tick takes 3600 seconds to 3599, so the text changes from a full hour to 59:59.
  model->startTimer(60);
  tick();
  EXPECT_EQ(model->practiceToolsGrid().timer.timeText(), "59:59");
}

TEST_F(PracticeToolsTest, SnippetNotesHoldThePracticeStateOfTheEnabledCounters) {
  auto model = openWith([](ExerciseSettings& settings) {
    settings.quickNotesEnabled = true;
    settings.thumbsUpCounterEnabled = true;
    settings.tempo = 92;
  });
  model->setThumbsUpCount(3);
  // This count is set although its counter is not enabled, so it must not turn up among the
  // snippets.
  model->setThumbsDownCount(2);
  const auto tool = *model->practiceToolsGrid().quickNote;
  std::vector<std::string> texts;
  for (const auto& option : tool.menuOptions) texts.push_back(option.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Tempo: 92", "Thumbs Up: 3"}));

  model.reset();  // the snippets do not need the model
  tool.menuOptions[1].action();
  // No drain is needed: a snippet is saved within the action itself, unlike the text of the quick
  // note alert.
  ASSERT_EQ(notes().size(), 1u);
  EXPECT_EQ(notes()[0].value, "Thumbs Up: 3");
  EXPECT_EQ(notes()[0].date, loop_.now());
}

TEST_F(PracticeToolsTest, ClosingTheQuickNoteAlertSavesItsExactTextOnce) {
  auto model = openWith([](ExerciseSettings& settings) { settings.quickNotesEnabled = true; });
  model->practiceToolsGrid().quickNote->onTap();
  EXPECT_TRUE(model->isShowingAddNoteTextField());
  EXPECT_TRUE(log_.hasConsoleLine("isShowingAddNoteTextField: true"));
  model->setAddNoteTextFieldText("  rushing the 16ths ");

  // Closing is what submits the text. The field is cleared at once, while the note itself waits
  // for a job on the main queue, so it appears only after the drain.
  model->setShowingAddNoteTextField(false);
  EXPECT_EQ(model->addNoteTextFieldText(), "");
  EXPECT_TRUE(notes().empty()) << "saved in a main-queue job";
  loop_.drain();
  ASSERT_EQ(notes().size(), 1u);
  // The spaces at both ends are kept; the text is not trimmed.
  EXPECT_EQ(notes()[0].value, "  rushing the 16ths ");

  model->setShowingAddNoteTextField(true);
  model->setShowingAddNoteTextField(false);  // an empty field saves nothing
  // Closing an alert that is already closed must not save anything either.
  model->setShowingAddNoteTextField(false);
  loop_.drain();
  EXPECT_EQ(notes().size(), 1u);
  // One line for each of the three closes, including the repeated one that changes nothing.
  EXPECT_EQ(linesEqualTo("isShowingAddNoteTextField: false"), 3u);
}

TEST_F(PracticeToolsTest, AConfirmedQuickNoteIsSavedEvenIfTheScreenGoesAwayBeforeTheSave) {
  auto model = openWith([](ExerciseSettings& settings) { settings.quickNotesEnabled = true; });
  model->practiceToolsGrid().quickNote->onTap();
  model->setAddNoteTextFieldText("watch the left hand");
  model->setShowingAddNoteTextField(false);
  model.reset();  // the screen is left before the queued save runs
  // Proves that the model is really gone before the queued job runs. If something still held it,
  // the rest would not test a save that outlives the screen.
  ASSERT_TRUE(log_.hasConsoleLine("PracticeViewModel.deinit"));
  loop_.drain();
  ASSERT_EQ(notes().size(), 1u);
  EXPECT_EQ(notes()[0].value, "watch the left hand");
  EXPECT_EQ(notes()[0].date, loop_.now());
}

TEST_F(PracticeToolsTest, TheSheetButtonsOpenTheirSheetsAndShowTodaysTime) {
  auto model = open();
  const auto buttons = model->sheetButtons().buttons();
  ASSERT_EQ(buttons.size(), 3u);
  EXPECT_EQ(buttons[0].accessibilityLabel, "show exercise notes");
  EXPECT_EQ(buttons[0].title.image, Assets::Image::note);
  EXPECT_EQ(buttons[0].title.text, "Notes");
  EXPECT_EQ(buttons[1].accessibilityLabel, "show exercise history");
  EXPECT_EQ(buttons[1].title.image, Assets::Image::graph);
  EXPECT_EQ(buttons[1].title.text, "00:00 today");
  EXPECT_EQ(buttons[2].accessibilityLabel, "show exercise settings");
  EXPECT_EQ(buttons[2].title.image, Assets::Image::settings);
  EXPECT_EQ(buttons[2].title.text, "Settings");

  // The three taps follow one another without a close in between, so all three flags have to be
  // true together.
  buttons[0].onTap();
  buttons[1].onTap();
  buttons[2].onTap();
  EXPECT_TRUE(model->isShowingNotes());
  EXPECT_TRUE(model->isShowingHistory());
  EXPECT_TRUE(model->isShowingSettings());

  // Goes straight to the history, without a run of either clock. 3725 seconds are 1 hour, 2
  // minutes and 5 seconds, and the session is dated so that it ends now; the loop's midday start
  // keeps its beginning within today.
  singletons_->history()->recordSession(
      PracticeSession{loop_.now() - 3725.0, item_, 3725, PracticeSession::SessionType::stopwatch});
  // The buttons are built again, because the title read above belongs to the earlier list. From
  // one hour on, the text gains an hours part.
  EXPECT_EQ(model->sheetButtons().buttons()[1].title.text, "01:02:05 today");
}

}  // namespace
}  // namespace tarn
