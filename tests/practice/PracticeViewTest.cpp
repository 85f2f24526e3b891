// The practice screen through the ui test driver: pushed on a navigation stack the way the
// practice list opens it, with the metronome on the offline device and the clock on the virtual
// loop.
#include "practice/PracticeView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "navigation/Destinations.h"
#include "platform/reactive/Published.h"
#include "platform/ui/Host.h"
#include "platform/ui/PublishedBinding.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Views.h"
#include "practice/IdleTimer.h"
#include "practice/PracticeFixture.h"
#include "practice/PracticeHistorySheetProvider.h"

namespace tarn {
namespace {

using namespace tarn::ui;
using testing::PracticeFixture;

// Adds a complete small app around the fixture. A test stores its settings first, then calls show,
// then works through the driver; the helpers that read the screen dereference the driver and so
// need show to have run.
class PracticeViewTest : public PracticeFixture {
 protected:
  // The idle timer is one object for the whole process, so a flag left set by an earlier test
  // would otherwise carry over into this one.
  PracticeViewTest() { IdleTimer::shared().setIdleTimerDisabled(false); }

  /// The practice list's stand-in: one row that pushes the item's practice screen.
  TestDriver& show(bool openScreen = true) {
    host_ = std::make_unique<Host>([this](Scope&) {
      Node row = NavigationLink(Destinations::FromPracticeList::practice(item_), Text("open")).id("ExerciseRow");
      Node stack = NavigationStack(List(std::move(row)));
      stack.navigationDestination<Destinations::FromPracticeList>([this](const Destinations::FromPracticeList& value) {
            // The exercise is copied out of the destination because the factory below captures it
            // by value; the referenced destination need not outlive this callback.
            const Exercise exercise = value.asPractice().exercise;
            return PracticeView{[this, exercise] {
                     auto model = open(exercise);
                     // The test keeps only a weak pointer. A strong one would hold the model alive
                     // after the screen is popped and hide whether the screen releases it.
                     model_ = model;
                     return model;
                   }}
                .body();
          });
      return TabView(binding(selectedTab_), {TabItem(0, "Practice", "metronome", "practice_tab", std::move(stack)),
                                             TabItem(1, "History", "text.book.closed", "history_tab", Text("stats"))});
    });
    // The flag is read here only, so a test that wants no provider has to clear it before calling
    // show. The provider is in the environment before the tap opens the screen.
    if (installHistorySheet_) {
      PracticeHistorySheetProvider::install(host_->environment(), [this](const Exercise& item) {
        ++historySheetsMade_;
        return Text("history of " + item.name).id("history_sheet");
      });
    }
    driver_ = std::make_unique<TestDriver>(*host_);
    if (openScreen) driver_->tap(byId("ExerciseRow"));
    return *driver_;
  }
  TestDriver& ui() { return *driver_; }
  // Gives null once the screen has let go of its model. Otherwise the returned pointer keeps the
  // model alive just as long as the caller holds it, so tests use it within one expression.
  std::shared_ptr<PracticeViewModel> model() const { return model_.lock(); }

  std::string tempoText() { return ui().the(byId("current_tempo_field")).textValue().value_or("?"); }
  const Node& bar() { return ui().the(byKind(Kind::NavigationBar)); }
  bool barHas(const std::string& text) { return ui().exists(byText(text).within(byKind(Kind::NavigationBar))); }
  /// The identifiers of the metronome panel's buttons, in row order.
  std::vector<std::string> tempoRow() {
    // This list is only a filter for the buttons found on the whole screen. The order of the
    // result comes from the order of the matches, so a misplaced button shows up in a comparison.
    static const std::vector<std::string> known = {"down button", "minus button", "play pause button", "plus button",
                                                   "up button"};
    std::vector<std::string> ids;
    for (const auto& match : ui().find(byKind(Kind::Button))) {
      const auto id = match.node->identifier().value_or("");
      if (std::find(known.begin(), known.end(), id) != known.end()) ids.push_back(id);
    }
    return ids;
  }
  // Reads the note store itself and not the model, so tests see what was really saved. A missing
  // list counts as an empty one.
  std::vector<Note> notes() const { return singletons_->notes().loadNotes(item_).value_or(std::vector<Note>{}); }
  /// Whether a displayed node asks the renderer to keep the display awake.
  bool treeKeepsDisplayAwake() const {
    // A std::function and not auto, because the lambda has to call itself by name. The search goes
    // down the tree and ends at the first node that asks.
    const std::function<bool(const Node&)> asks = [&](const Node& node) {
      if (node.prop("idleTimerDisabled") == true) return true;
      return std::any_of(node.children().begin(), node.children().end(), asks);
    };
    return asks(host_->tree());
  }

  // Members are destroyed in reverse order: the driver goes before the host it was built on, and
  // the host before this value, to which its tab view is bound. Keep that order when adding
  // members.
  Published<int> selectedTab_{0};
  bool installHistorySheet_ = true;
  int historySheetsMade_ = 0;
  std::weak_ptr<PracticeViewModel> model_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<TestDriver> driver_;
};

// --- The screen ------------------------------------------------------------------------------

TEST_F(PracticeViewTest, OpensWithTheItemsTitleTheItsTempoAndTheDisplayKeptAwake) {
  singletons_->metronome()->setTempo(140);  // the practice list's metronome
  show();
  EXPECT_EQ(bar().prop("title"), "Untitled practice");
  EXPECT_EQ(bar().prop("titleDisplayMode"), "inline");
  EXPECT_EQ(tempoText(), "60");
  EXPECT_EQ(singletons_->metronome()->tempoBPM(), 60.0) << "the appear action pushes the item's tempo";
  EXPECT_TRUE(model()->metronomeViewModel()->isAttachedToMetronome());
  // The display is kept awake in two ways, by the shared idle timer and by a property in the node
  // tree. Both are checked here and both have to be given up when the screen is left.
  EXPECT_TRUE(IdleTimer::shared().isIdleTimerDisabled());
  EXPECT_TRUE(treeKeepsDisplayAwake());
  EXPECT_FALSE(barHas("Save"));
  EXPECT_TRUE(ui().exists(byId("timer")));
  EXPECT_TRUE(ui().exists(byId("stopwatch")));
  EXPECT_EQ(ui().the(byKind(Kind::Grid)).prop("columns"), 2);
  EXPECT_EQ(ui().texts(byKind(Kind::Text).within(byLabel("show exercise history"))),
            (std::vector<std::string>{" 00:00 today"}));

  ui().goBack();
  EXPECT_FALSE(IdleTimer::shared().isIdleTimerDisabled());
  EXPECT_FALSE(treeKeepsDisplayAwake());
  EXPECT_TRUE(log_.hasConsoleLine("PracticeViewModel.deinit"));
  EXPECT_EQ(model(), nullptr) << "leaving the stack releases the screen's model";
}

TEST_F(PracticeViewTest, EveryAppearanceReappliesTheTempoWhichClearsTheCounters) {
  // The rule that clears thumbs up on tempo changes is left at its default, which is on; without
  // it the count would survive the return to the tab.
  ExerciseSettings settings;
  settings.thumbsUpCounterEnabled = true;
  storeSettings(settings);
  show();
  ui().tap(byId("thumbs_up_tool"));
  ui().tap(byId("thumbs_up_tool"));
  EXPECT_EQ(model()->thumbsUpCount(), 2);

  // Another tab is shown and then the practice tab again: the screen and its model stay, and
  // the appear action runs anew.
  ui().selectTab("history_tab");
  EXPECT_FALSE(IdleTimer::shared().isIdleTimerDisabled());
  EXPECT_FALSE(treeKeepsDisplayAwake());
  ASSERT_NE(model(), nullptr);
  // Leaving the tab does not touch the tempo, so the count is still 2. It drops to 0 only after
  // the return, although the tempo is 60 before and after: applying the same value again counts as
  // a change.
  EXPECT_EQ(model()->thumbsUpCount(), 2);
  ui().selectTab("practice_tab");
  EXPECT_EQ(model()->thumbsUpCount(), 0);
  EXPECT_TRUE(IdleTimer::shared().isIdleTimerDisabled());
  EXPECT_FALSE(log_.hasConsoleLine("PracticeViewModel.deinit"));
}

TEST_F(PracticeViewTest, SaveAppearsWhileTheTempoDiffersFromTheSavedOne) {
  ExerciseSettings settings;
  settings.autoSavedTempo = false;
  storeSettings(settings);
  show();
  EXPECT_FALSE(barHas("Save"));
  // The step from 60 to 61 reaches only the metronome, since auto-saving is off. Tapping Save then
  // brings the record to 61 and removes the difference that made the button appear.
  ui().tap(byId("plus button"));
  EXPECT_EQ(tempoText(), "61");
  ASSERT_TRUE(barHas("Save"));
  ui().tap(byText("Save").within(byKind(Kind::NavigationBar)));
  EXPECT_EQ(storedSettings()->tempo, 61);
  EXPECT_FALSE(barHas("Save"));
}

TEST_F(PracticeViewTest, WithAutoSavingEveryTempoChangeIsSavedAndSaveNeverAppears) {
  show();
  ui().tap(byId("plus button"));
  // A tap steps by one and a long press by ten, so 60 becomes 61 and then 71.
  ui().longPress(byId("plus button"));
  EXPECT_EQ(tempoText(), "71");
  EXPECT_EQ(storedSettings()->tempo, 71);
  EXPECT_FALSE(barHas("Save"));
}

// --- The metronome panel ---------------------------------------------------------------------

TEST_F(PracticeViewTest, TypingATempoAppliesItWhenDoneIsTapped) {
  show();
  ui().focus(byId("current_tempo_field"));
  EXPECT_EQ(tempoText(), "") << "gaining the focus empties the field";
  EXPECT_TRUE(barHas("Done"));
  // Typing appends to what the field holds. Because gaining the focus emptied it, the result is 90
  // and not 6090.
  ui().type(byId("current_tempo_field"), "90");
  ui().tap(byText("Done"));
  EXPECT_EQ(model()->metronomeViewModel()->tempo(), 90);
  EXPECT_EQ(tempoText(), "90");
  EXPECT_FALSE(barHas("Done"));
  EXPECT_EQ(ui().the(byId("current_tempo_field")).prop("focused"), false);
}

TEST_F(PracticeViewTest, TypedTempiAreLimitedAndNonNumbersRestoreTheField) {
  struct Case {
    const char* typed;
    std::int64_t want;
  };
  // Empty and non-numeric input bring back the tempo of 60, 900 is cut to the upper limit of 500,
  // 0 is raised to the lower limit of 1, and 72 is taken as typed.
  const Case cases[] = {{"", 60}, {"fast", 60}, {"900", 500}, {"0", 1}, {"72", 72}};
  show();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.typed + "'");
    // Starting each pass at 60 keeps the cases independent; otherwise a restored tempo would be
    // the one left by the pass before. The change is made on the model and not through the driver,
    // so the loop is drained before the screen is used.
    model()->metronomeViewModel()->setTempo(60);
    ui().drain();
    ui().focus(byId("current_tempo_field"));
    // For the empty case nothing is typed, and Done is tapped on the field that the focus has just
    // emptied.
    if (*c.typed != '\0') ui().type(byId("current_tempo_field"), c.typed);
    ui().tap(byText("Done"));
    EXPECT_EQ(model()->metronomeViewModel()->tempo(), c.want);
    EXPECT_EQ(tempoText(), std::to_string(c.want));
  }
}

TEST_F(PracticeViewTest, LongPressesStepByTenWithinTheLimits) {
  show();
  // Ten down from 5 would be -5, so the result stops at 1. In the same way ten up from 495 would
  // be 505 and stops at 500.
  model()->metronomeViewModel()->setTempo(5);
  ui().drain();
  ui().longPress(byId("minus button"));
  EXPECT_EQ(tempoText(), "1");
  model()->metronomeViewModel()->setTempo(495);
  ui().drain();
  ui().longPress(byId("plus button"));
  EXPECT_EQ(tempoText(), "500");
  // A step away from the limit works as usual, which shows that 500 is the real tempo and not just
  // the text displayed.
  ui().tap(byId("minus button"));
  EXPECT_EQ(tempoText(), "499");
  EXPECT_EQ(ui().the(byId("minus button")).accessibilityLabel(), "minus button");
}

TEST_F(PracticeViewTest, TheBookmarkButtonsJoinTheRowWithTwoOrMoreBookmarks) {
  ExerciseSettings settings;
  settings.bookmarks = {80};
  settings.bookmarksEnabled = true;
  storeSettings(settings);
  show();
  EXPECT_EQ(tempoRow(), (std::vector<std::string>{"minus button", "play pause button", "plus button"}))
      << "one bookmark is not enough";

  // The new bookmarks lie on both sides of the current tempo of 60, so each button has somewhere
  // to go.
  model()->modifyExerciseSettings([](ExerciseSettings& changed) { changed.bookmarks = {50, 80}; });
  ui().drain();
  EXPECT_EQ(tempoRow(),
            (std::vector<std::string>{"down button", "minus button", "play pause button", "plus button", "up button"}));
  model()->modifyExerciseSettings([](ExerciseSettings& changed) { changed.bookmarksEnabled = false; });
  ui().drain();
  EXPECT_EQ(tempoRow().size(), 3u) << "the tool switched off";
  // The bookmarks stay in the record while the tool is off, so switching it on again is enough to
  // bring the buttons back.
  model()->modifyExerciseSettings([](ExerciseSettings& changed) { changed.bookmarksEnabled = true; });
  ui().drain();
  // From 60 the next bookmark up is 80. From 80 the next one down is 50, because 60 was never
  // bookmarked.
  ui().tap(byId("up button"));
  EXPECT_EQ(tempoText(), "80");
  ui().tap(byId("down button"));
  EXPECT_EQ(tempoText(), "50");
}

TEST_F(PracticeViewTest, PlayStartsTheSharedMetronomeAndItsClicksLightTheBell) {
  show();
  ui().tap(byId("play pause button"));
  ASSERT_TRUE(singletons_->metronome()->isPlaying());
  // Each pass renders 256 frames and moves the virtual clock by the same 256/44100 seconds, about
  // 5.8 ms, to keep sound and time together. 200 passes cover about 1.16 seconds, longer than the
  // one second between beats at 60 BPM, so a click has to fall inside. The bound also ends the
  // loop if none arrives.
  for (int period = 0; period < 200 && !model()->metronomeViewModel()->isVisualBellOn(); ++period) {
    (void)singletons_->metronome()->engine().offlineDevice()->render(256);
    ui().advance(256 / 44100.0);
  }
  EXPECT_TRUE(model()->metronomeViewModel()->isVisualBellOn()) << "a click reached this screen's bell";
  ui().tap(byId("play pause button"));
  EXPECT_FALSE(singletons_->metronome()->isPlaying());
}

// --- The tools grid --------------------------------------------------------------------------

TEST_F(PracticeViewTest, CounterFacesCountTapsAndResetOnALongPress) {
  ExerciseSettings settings;
  settings.thumbsUpCounterEnabled = true;
  settings.thumbsDownCounterEnabled = true;
  // Only this one of the rules between the two counters is set here, so that a thumbs up has
  // something to clear.
  settings.clearThumbsDownOnThumbsUp = true;
  storeSettings(settings);
  show();
  EXPECT_EQ(ui().the(byKind(Kind::Grid)).prop("columns"), 2);
  const auto cellIds = [&] {
    std::vector<std::string> ids;
    // A cell without an identifier is listed as a dash, so an unexpected cell makes the comparison
    // fail and is not silently skipped.
    for (const auto& cell : ui().the(byKind(Kind::Grid)).children()) ids.push_back(cell.identifier().value_or("-"));
    return ids;
  };
  EXPECT_EQ(cellIds(), (std::vector<std::string>{"timer", "stopwatch", "thumbs_up_tool", "thumbs_down_tool"}));

  const auto upImage = [&] {
    return ui().the(byKind(Kind::Image).within(byId("thumbs_up_tool"))).prop("systemName");
  };
  EXPECT_EQ(upImage(), "hand.thumbsup");
  EXPECT_EQ(ui().the(byId("thumbs_up_tool")).accessibilityLabel(), "thumbs up counter ");
  // Thumbs down is tapped first to give it a count of 1; the thumbs up that follows would
  // otherwise have nothing to clear.
  ui().tap(byId("thumbs_down_tool"));
  ui().tap(byId("thumbs_up_tool"));
  EXPECT_EQ(upImage(), "hand.thumbsup.fill");
  EXPECT_EQ(model()->thumbsDownCount(), 0) << "a thumbs up clears thumbs down under this rule";
  // A single tap fills the hand, but the face does not show 2 yet. The second tap brings the
  // number, on the face and in the label.
  EXPECT_FALSE(ui().exists(byText("2").within(byId("thumbs_up_tool"))));
  ui().tap(byId("thumbs_up_tool"));
  EXPECT_TRUE(ui().exists(byText("2").within(byId("thumbs_up_tool"))));
  EXPECT_EQ(ui().the(byId("thumbs_up_tool")).accessibilityLabel(), "thumbs up counter 2");
  ui().longPress(byId("thumbs_up_tool"));
  EXPECT_EQ(upImage(), "hand.thumbsup");
}

TEST_F(PracticeViewTest, TheOtherToolsTakeTheirPlacesAndWork) {
  ExerciseSettings settings;
  settings.tapTempoEnabled = true;
  settings.subdivisionsEnabled = true;
  settings.bookmarksEnabled = true;
  settings.thumbsUpCounterEnabled = true;
  settings.quickNotesEnabled = true;
  storeSettings(settings);
  show();
  // The seven tools enabled here are laid out in four columns, whereas the tests with two or four
  // tools expect two.
  EXPECT_EQ(ui().the(byKind(Kind::Grid)).prop("columns"), 4);
  std::vector<std::string> cells;
  for (const auto& cell : ui().the(byKind(Kind::Grid)).children())
    cells.push_back(cell.identifier().value_or(cell.accessibilityLabel().value_or("-")));
  EXPECT_EQ(cells, (std::vector<std::string>{"timer", "stopwatch", "tap_tempo_tool", "beat patterns", "bookmark_tool",
                                             "thumbs_up_tool", "quick_note_tool"}));

  ui().choose(byLabel("beat patterns"), {"3"});
  EXPECT_EQ(singletons_->metronome()->rhythmSelection(), Rhythm::threeFour);
  EXPECT_TRUE(ui().exists(byText("3").within(byLabel("beat patterns"))));

  ui().tap(byId("bookmark_tool"));  // the primary action bookmarks the current tempo
  EXPECT_EQ(storedSettings()->bookmarks, (std::vector<std::int64_t>{60}));
  EXPECT_EQ(ui().the(byId("bookmark_tool")).accessibilityLabel(), "saved tempo (): on");
  // Moves the tempo to 61 first, so that choosing the bookmark of 60 makes a visible difference.
  ui().tap(byId("plus button"));
  ui().choose(byId("bookmark_tool"), {"60"});
  EXPECT_EQ(tempoText(), "60");

  ui().tap(byId("tap_tempo_tool"));
  // The interval sets the tempo: 60 seconds divided by 0.5 gives 120 beats per minute.
  ui().advance(0.5);
  ui().tap(byId("tap_tempo_tool"));
  EXPECT_EQ(tempoText(), "120") << "two taps half a second apart";

  // The menu entry is picked by its text, so this step also shows that the entry follows the tempo
  // just tapped.
  ui().choose(byId("quick_note_tool"), {"Tempo: 120"});
  ASSERT_EQ(notes().size(), 1u);
  EXPECT_EQ(notes()[0].value, "Tempo: 120");
}

TEST_F(PracticeViewTest, TheQuickNoteAlertSavesItsTextWhenItCloses) {
  ExerciseSettings settings;
  settings.quickNotesEnabled = true;
  storeSettings(settings);
  show();
  ui().tap(byId("quick_note_tool"));
  ASSERT_TRUE(ui().exists(byKind(Kind::Alert)));
  EXPECT_EQ(ui().the(byKind(Kind::Alert)).prop("title"), "Add note");
  EXPECT_EQ(ui().the(byPlaceholder("Add note").within(byKind(Kind::Alert))).textValue(), "");
  ui().type(byPlaceholder("Add note"), "bar 12 ");
  ui().confirmAlert();
  EXPECT_FALSE(ui().exists(byKind(Kind::Alert)));
  ASSERT_EQ(notes().size(), 1u);
  // The trailing space is still there: the note is stored as typed, without trimming.
  EXPECT_EQ(notes()[0].value, "bar 12 ");

  // The second opening has to start with an empty field. Had the first text stayed in it,
  // confirming would have saved a second note.
  ui().tap(byId("quick_note_tool"));
  ui().confirmAlert();  // empty: nothing saved
  EXPECT_EQ(notes().size(), 1u);
}

TEST_F(PracticeViewTest, TheStopwatchFaceCountsUpAndATapRecordsTheRun) {
  show();
  EXPECT_EQ(ui().the(byId("stopwatch")).accessibilityLabel(), "stopwatch ");
  ui().tap(byId("stopwatch"));
  ui().advance(5);
  EXPECT_TRUE(ui().exists(byText("00:05").within(byId("stopwatch"))));
  EXPECT_EQ(ui().the(byId("stopwatch")).accessibilityLabel(), "stopwatch 00:05");
  // The pause comes from the face's menu, because a plain tap on a running stopwatch finishes the
  // run.
  ui().choose(byId("stopwatch"), {"Pause"});
  ui().advance(5);
  ui().tap(byId("stopwatch"));  // resumes
  ui().advance(2);
  ui().tap(byId("stopwatch"));  // finishes
  ASSERT_EQ(singletons_->dailyLog()->practiceSessions().size(), 1u);
  // The five seconds spent paused do not count: 5 before the pause and 2 after it make 7.
  EXPECT_EQ(singletons_->dailyLog()->practiceSessions()[0].seconds, 7);
  EXPECT_EQ(ui().the(byId("stopwatch")).accessibilityLabel(), "stopwatch ");
}

// --- The road of one practice session ----------------------------------------------------------

TEST_F(PracticeViewTest, ATimerRunsToZeroLandsInTheLogAndHistoryAndStopsTheMetronome) {
  show();
  ui().tap(byId("play pause button"));
  ASSERT_TRUE(singletons_->metronome()->isPlaying());
  ui().choose(byId("timer"), {"1:00"});
  EXPECT_TRUE(ui().exists(byText("01:00").within(byId("timer"))));
  ui().advance(30);
  EXPECT_TRUE(ui().exists(byText("00:30").within(byId("timer"))));
  // Together with the 30 seconds above this is 61, one more than the timer was set to. The
  // recorded session is still 60 seconds long.
  ui().advance(31);

  // A reference into the log and not a copy, so the sizes checked further down include the runs
  // that are recorded later.
  const auto& sessions = singletons_->dailyLog()->practiceSessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].seconds, 60);
  EXPECT_EQ(sessions[0].type, PracticeSession::SessionType::timer);
  ASSERT_EQ(singletons_->history()->events().size(), 1u);
  // The event holds minutes, so the session of 60 seconds appears as 1.
  EXPECT_EQ(singletons_->history()->events()[0].practiceTime, 1);
  EXPECT_EQ(singletons_->history()->events()[0].exerciseName, "Untitled practice");
  EXPECT_FALSE(singletons_->metronome()->isPlaying()) << "the end of the timer stops the metronome";
  // The metronome was playing when the timer ended, and stopping it was the signal. Beeps are left
  // to the run below, which ends with no metronome playing.
  EXPECT_TRUE(beeps_.empty());
  EXPECT_EQ(ui().texts(byKind(Kind::Text).within(byLabel("show exercise history"))),
            (std::vector<std::string>{" 01:00 today"}));
  // The face shows no time left, only the hidden text that keeps its width (also "00:00").
  for (const auto& shown : ui().find(byText("00:00").within(byId("timer")))) {
    // Finding the text is not enough to tell that time is shown, so each match has to be fully
    // transparent.
    EXPECT_EQ(shown.node->prop("opacity"), 0);
  }

  // A second, silent run: it beeps; then leaving mid-run records it once the screen is gone.
  ui().choose(byId("timer"), {"1:00"});
  ui().advance(61);
  EXPECT_EQ(beeps_, (std::vector<int>{0, 1, 2}));
  ui().choose(byId("timer"), {"2:00"});
  ui().advance(20);
  // Popping the screen releases its model, which records the open run with the 20 seconds that had
  // passed, not the two minutes chosen.
  ui().goBack();
  // The three sessions are 60, 60 and 20 seconds long. Only the two full minutes have events.
  ASSERT_EQ(sessions.size(), 3u);
  EXPECT_EQ(sessions[2].seconds, 20);
  EXPECT_EQ(singletons_->history()->events().size(), 2u) << "a 20-second run makes no event of its own";
}

// --- The sheets --------------------------------------------------------------------------------

TEST_F(PracticeViewTest, TheNotesSheetAddsEditsAndDeletesAndEachOpeningReadsAfresh) {
  // Dated one day before the virtual clock, so that it lands in a section of its own.
  singletons_->notes().addNote("older", item_, loop_.now() - 86400.0);
  show();
  ui().tap(byLabel("show exercise notes"));
  ASSERT_TRUE(ui().exists(byKind(Kind::Sheet)));
  EXPECT_EQ(ui().the(byKind(Kind::Sheet)).prop("detents"), (Value{"medium", "large"}));
  // The only note so far is from the day before, and yet today's section is listed too, above the
  // older one.
  EXPECT_EQ(ui().texts(byKind(Kind::Text).within(byKind(Kind::SectionHeader))),
            (std::vector<std::string>{"01/02/24", "01/01/24"}));

  ui().type(byPlaceholder("Add note"), "fresh");
  ui().focus(byText("older"));  // moving into a row adds the typed note first
  // The list has the newest note first, so the added one is at the front and the older one moves
  // to index 1.
  EXPECT_EQ(notes().front().value, "fresh");
  EXPECT_EQ(ui().the(byPlaceholder("Add note")).textValue(), "");
  ui().type(byText("older"), " and wiser");
  // Leaving the row is what saves the edit. The typed words were appended to the text of the row,
  // not put in its place.
  ui().focus(byPlaceholder("Add note"));
  EXPECT_EQ(notes()[1].value, "older and wiser");

  ui().type(byPlaceholder("Add note"), "submitted");
  // Submitting is the second way to add a note, beside moving the focus away as above.
  ui().submit(byPlaceholder("Add note"));
  EXPECT_EQ(notes().front().value, "submitted");
  ui().deleteRow(byText("fresh"));
  // Three notes existed before the deletion, the older one, the fresh one and the submitted one,
  // so two remain.
  EXPECT_EQ(notes().size(), 2u);

  ui().dismissSheet();
  EXPECT_FALSE(model()->isShowingNotes());
  EXPECT_FALSE(ui().exists(byKind(Kind::Sheet)));
  // Goes straight to the note store while the sheet is closed, so the model has no part in it. The
  // note can appear only if opening the sheet loads the notes again.
  singletons_->notes().addNote("from elsewhere", item_, loop_.now());
  ui().tap(byLabel("show exercise notes"));
  EXPECT_TRUE(ui().exists(byText("from elsewhere")));
}

TEST_F(PracticeViewTest, TheSettingsSheetSwitchesToolsAtOnceAndRenamesTheItem) {
  show();
  ui().tap(byLabel("show exercise settings"));
  ASSERT_TRUE(ui().exists(byKind(Kind::Sheet)));
  // A function and not a stored list, because the sections change while the sheet is open: a third
  // one appears once a counter is enabled.
  const auto headers = [&] { return ui().texts(byKind(Kind::Text).within(byKind(Kind::SectionHeader))); };
  EXPECT_EQ(headers(), (std::vector<std::string>{" Practice Item", " Practice Tools"}));
  EXPECT_TRUE(ui().exists(byText("Open to last used tempo")));
  EXPECT_EQ(ui().count(byText("Counter")), 2u);

  ui().toggle(byId("thumbs_up_counter"));
  // Checked while the sheet is still open, so storing does not wait for it to be dismissed.
  EXPECT_TRUE(storedSettings()->thumbsUpCounterEnabled);
  EXPECT_EQ(headers(), (std::vector<std::string>{" Practice Item", " Practice Tools", " Counters"}));
  ASSERT_TRUE(ui().exists(byId("clear_thumbs_up_on_tempo_changes")));
  // The label mixes words and symbols, so it is compared as a list of runs. The spaces around the
  // symbols belong to the text runs.
  EXPECT_EQ(ui().the(byKind(Kind::Text).within(byId("clear_thumbs_up_on_tempo_changes"))).prop("runs"),
            (Value{{{"text", "Clear "}}, {{"image", "hand.thumbsup"}}, {{"text", " on "}}, {{"image", "metronome"}},
                   {{"text", " change"}}}));
  ui().toggle(byId("thumbs_down_counter"));
  std::vector<std::string> clearing;
  for (const auto& match : ui().find(byKind(Kind::Toggle))) {
    const auto id = match.node->identifier().value_or("");
    // Searching backwards from position 0 can match only at the start of the string, so this is a
    // test for the prefix.
    if (id.rfind("clear_", 0) == 0) clearing.push_back(id);
  }
  EXPECT_EQ(clearing, (std::vector<std::string>{"clear_thumbs_up_on_tempo_changes", "clear_thumbs_down_on_tempo_changes",
                                                "clear_thumbs_up_on_thumbs_down", "clear_thumbs_down_on_thumbs_up"}));

  // This switch starts on, in line with auto-saving being the default, and one toggle turns it
  // off. The wording then changes from the last used tempo to the saved one, with its value of 60.
  ui().toggle(byId("saved_tempo"));
  EXPECT_TRUE(ui().exists(byText("Open to last saved tempo: 60")));

  ui().focus(byId("exercise_name_field"));
  // Replaces the whole name, whereas typing would add to the existing one.
  ui().setText(byId("exercise_name_field"), "Scales");
  ui().submit(byId("exercise_name_field"));  // the keyboard's Done ends the editing
  EXPECT_EQ(singletons_->exercises()->items().front().name, "Scales");
  EXPECT_EQ(ui().find(byKind(Kind::NavigationBar)).front().node->prop("title"), "Scales")
      << "the screen under the sheet has its new title";

  ui().dismissSheet();
  EXPECT_TRUE(ui().exists(byId("thumbs_down_tool")));
  // A second opening shows that the new name and the switch come from the kept settings and not
  // from leftovers of the closed sheet.
  ui().tap(byLabel("show exercise settings"));
  EXPECT_EQ(ui().the(byId("exercise_name_field")).textValue(), "Scales");
  EXPECT_EQ(ui().the(byId("saved_tempo")).prop("isOn"), false);
}

TEST_F(PracticeViewTest, TheHistorySheetComesFromTheProviderForTheCurrentItem) {
  show();
  ui().tap(byLabel("show exercise history"));
  EXPECT_TRUE(ui().exists(byText("history of Untitled practice")));
  // One opening may build the sheet more than once as the screen is rendered, so the test does not
  // expect an exact number. It only compares later counts with this one.
  const int madeForTheFirstOpening = historySheetsMade_;
  EXPECT_GT(madeForTheFirstOpening, 0);
  ui().dismissSheet();
  EXPECT_FALSE(model()->isShowingHistory());
  EXPECT_EQ(historySheetsMade_, madeForTheFirstOpening) << "a closed sheet is not built";
  ui().tap(byLabel("show exercise history"));
  EXPECT_GT(historySheetsMade_, madeForTheFirstOpening) << "each opening builds its sheet afresh";
}

TEST_F(PracticeViewTest, WithoutAHistoryProviderTheHistorySheetIsEmpty) {
  // Has to come before show, which is where the flag is read.
  installHistorySheet_ = false;
  show();
  ui().tap(byLabel("show exercise history"));
  // The sheet still opens without a provider. The missing content is reported by a line in the log
  // and does not stop the screen.
  EXPECT_TRUE(ui().exists(byKind(Kind::Sheet)));
  EXPECT_TRUE(log_.hasConsoleLine("PracticeView: no history sheet provider installed"));
}

}  // namespace
}  // namespace tarn
