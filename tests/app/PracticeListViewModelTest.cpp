/*
 * Drives the practice list's view model over the process container, an in-memory defaults store
 * and a virtual main loop. A test seeds the services, makes the model, then acts through its
 * setters or the actions of its rows, buttons and menus, and reads the outcome from the services,
 * the stored data and the captured log. Some effects are posted to the loop, so a check before
 * loop.drain() sees the old state and one after it the new. Stored values that the container reads
 * have to be in place before build().
 */
#include "app/PracticeListViewModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "history/PreferredTimeRange.h"
#include "platform/foundation/Log.h"

namespace tarn {
namespace {

using SortOrder = PracticeListViewModel::SortOrder;

// Members are destroyed in reverse order, so the model goes before the log that captures its last
// line and before the container it was made from, which belongs to the base.
struct PracticeListModel : testing::ShellFixture {
  LogCapture log;
  std::shared_ptr<PracticeListViewModel> model;

  // Builds the container only if the test has not done so, and replaces the system clock with the
  // loop's, so that dates follow virtual time. The returned reference lasts only until the next
  // make() or model.reset(), because `model` is then given up.
  PracticeListViewModel& make(PracticeListViewModel::Options options = {}) {
    if (!singletons) build();
    if (options.clock == &Clock::system()) options.clock = &loop.clock();
    model = PracticeListViewModel::make(*singletons, options);
    return *model;
  }
  // Reads the store rather than the model's rows, so the names come in stored order whatever the
  // sort order is.
  std::vector<std::string> itemNames() const {
    std::vector<std::string> names;
    for (const auto& exercise : singletons->exercises()->items()) names.push_back(exercise.name);
    return names;
  }
  // Counts whole lines equal to the text; a line that merely contains it does not count.
  int count(const std::string& line) const {
    int n = 0;
    for (const auto& each : log.consoleLines()) n += each == line ? 1 : 0;
    return n;
  }
};

TEST_F(PracticeListModel, CreationStoresTheSortOrderAndTheTimeRangeBackAndLogsInOrder) {
  defaults->setData(PreferredTimeRange::kKey, "30");
  build();
  // Drops what building the container logged, so that index 0 below is the model's own first line.
  log.clear();
  auto& list = make();
  EXPECT_EQ(defaults->dataForKey(kSortOrderKey), R"({"name":{}})");
  EXPECT_EQ(list.sortOrderTimeRange(), TimeRange::last30Days);
  EXPECT_EQ(list.archivedItemsCount(), 0);
  EXPECT_TRUE(list.isFirstLaunch());
  const auto lines = log.consoleLines();
  ASSERT_GE(lines.size(), 2U);
  EXPECT_EQ(lines[0], "PracticeListViewModel.init");
  EXPECT_EQ(lines[1], "MetronomeViewModel.init");
  EXPECT_EQ(list.unfilteredExerciseRows().size(), 1U) << "the default item of a first launch";
  // The fixture gives up its reference here. The deinit line appears only if nothing else still
  // owns the model, so this also catches a handler or subscription that keeps it alive.
  model.reset();
  EXPECT_EQ(count("PracticeListViewModel.deinit"), 1);
}

TEST_F(PracticeListModel, RowsFollowTheItemsTheHistoryAndTheTimeRange) {
  build();
  const Exercise scales = item("Scales");
  singletons->exercises()->setItems({scales});
  auto& list = make();
  ASSERT_EQ(list.unfilteredExerciseRows().size(), 1U);
  EXPECT_EQ(list.unfilteredExerciseRows()[0].recentTotalPracticeTime, 0);

  // The older event lies ten days back and falls outside the default seven days, so only the 5
  // minutes of yesterday count. The session of 180 seconds then adds 3 minutes, giving 8, and
  // widening the range to 30 days brings the 20 back, giving 28.
  singletons->history()->setEvents({event("Scales", 20, 10), event("Scales", 5, 1)});
  loop.drain();
  EXPECT_EQ(list.unfilteredExerciseRows()[0].recentTotalPracticeTime, 5) << "the new events, not the old";
  singletons->history()->recordSession(session(scales, 180, 200));
  loop.drain();
  EXPECT_EQ(list.unfilteredExerciseRows()[0].recentTotalPracticeTime, 8);
  // Unlike the history changes above, a new range and new items show in the rows without a turn of
  // the loop.
  list.setSortOrderTimeRange(TimeRange::last30Days);
  EXPECT_EQ(list.unfilteredExerciseRows()[0].recentTotalPracticeTime, 28);
  EXPECT_EQ(defaults->dataForKey(PreferredTimeRange::kKey), "30");

  singletons->exercises()->setItems({scales, item("Etude")});
  EXPECT_EQ(list.unfilteredExerciseRows().size(), 2U);
}

TEST_F(PracticeListModel, OnlyLaterAppearancesReloadAndEveryOneRealignsTheCompactMetronome) {
  auto& list = make();
  EXPECT_EQ(defaults->dataForKey(PreferredTimeRange::kKey), "7") << "the default range is stored back at creation";
  auto& metronome = *singletons->metronome();
  log.clear();
  // The fraction shows that the compact metronome cuts the tempo down to a whole number: 87.9
  // becomes 87, where rounding would give 88.
  metronome.setTempo(87.9);
  list.onAppear();
  EXPECT_EQ(count("PracticeListViewModel.asynchronouslyReloadData"), 0);
  EXPECT_EQ(list.metronomeViewModel()->tempo(), 87);
  EXPECT_TRUE(list.metronomeViewModel()->isAttachedToMetronome());

  // A practice screen takes the metronome over and changes the tempo meanwhile.
  auto screen = MetronomeViewModel::make(MetronomeViewModel::Display::FullSize, std::nullopt, singletons->metronome());
  screen->attachToMetronome();
  screen->setTempo(140);
  EXPECT_FALSE(list.metronomeViewModel()->isAttachedToMetronome());

  // Changes the stored order behind the model's back. The model still holds name from its
  // creation, so the later switch to practiceRecency can only come from the reload reading the
  // defaults again.
  defaults->setData(kSortOrderKey, R"({"practiceRecency":{}})");
  list.onAppear();
  EXPECT_EQ(count("PracticeListViewModel.asynchronouslyReloadData"), 1);
  EXPECT_EQ(list.metronomeViewModel()->tempo(), 140);
  EXPECT_TRUE(list.metronomeViewModel()->isAttachedToMetronome());
  EXPECT_EQ(list.sortOrder(), SortOrder::name) << "the reload is posted";
  loop.drain();
  EXPECT_EQ(list.sortOrder(), SortOrder::practiceRecency);
}

TEST_F(PracticeListModel, ClosingTheAlertAddsTheTypedItemAndOpensItOnTheNextTurn) {
  build();
  singletons->exercises()->setItems({item("Etude")});
  auto& list = make();

  struct Case {
    const char* text;
    std::vector<std::string> want;
  };
  // The cases run in turn on one model and one store, so each expected list includes what the
  // earlier cases added. Only the empty text is refused; three spaces are taken as a name and are
  // not trimmed.
  for (const Case& c : {Case{"", {"Etude"}}, Case{"   ", {"Etude", "   "}}, Case{"Scales", {"Etude", "   ", "Scales"}}}) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    list.addItem();
    EXPECT_TRUE(list.addExerciseAlertIsPresented());
    list.setAddExerciseAlertTextFieldText(c.text);
    list.setAddExerciseAlertIsPresented(false);
    EXPECT_EQ(itemNames(), c.want);
    // The item is in the store at once, but its destination is set a turn later, after the alert
    // has closed.
    EXPECT_EQ(list.destinationForNewExercise(), std::nullopt);
    loop.drain();
    if (*c.text == '\0') {
      EXPECT_EQ(list.destinationForNewExercise(), std::nullopt);
      continue;
    }
    EXPECT_EQ(list.addExerciseAlertTextFieldText(), "");
    const Exercise added = singletons->exercises()->items().back();
    EXPECT_EQ(list.destinationForNewExercise(), Destinations::FromPracticeList::practice(added));
    // Clears the navigation as a return to the list would. Without it the next case would still
    // find this item's destination in its check before the drain.
    list.setDestinationForNewExercise(std::nullopt);
  }

  // Closing an alert that is not shown adds nothing, whatever the text.
  list.setAddExerciseAlertTextFieldText("Ghost");
  // The flag is already false, so this is no change from shown to hidden, and only that change
  // adds an item. The typed text stays as well, since it is cleared only when an item is added.
  list.setAddExerciseAlertIsPresented(false);
  loop.drain();
  EXPECT_EQ(itemNames().size(), 3U);
  EXPECT_EQ(list.addExerciseAlertTextFieldText(), "Ghost");
}

TEST_F(PracticeListModel, ArchivingFromTheDailyLogClearsTodaysSessionsButKeepsTheHistory) {
  build();
  const Exercise scales = item("Scales");
  const Exercise etude = item("Etude");
  singletons->exercises()->setItems({scales, etude});
  // Scales has two sessions around the one of Etude. Archiving from the first row has to remove
  // both, which shows that the clean-up goes by exercise and not by the tapped row.
  singletons->dailyLog()->setPracticeSessions({session(scales, 300, 900), session(etude, 60, 700), session(scales, 90, 100)});
  singletons->history()->setEvents({event("Scales", 6)});
  auto& list = make();
  ASSERT_TRUE(list.dailyLogSection());
  ASSERT_EQ(list.dailyLogSection()->rows.size(), 3U);
  log.clear();

  // The move from items to archive happens inside the action, while the removal of today's
  // sessions waits for the loop. The checks on both sides of the drain pin that order.
  list.dailyLogSection()->rows[0].archiveButton().action();
  EXPECT_EQ(itemNames(), std::vector<std::string>{"Etude"});
  EXPECT_EQ(singletons->exercises()->archivedItems(), std::vector<Exercise>{scales});
  EXPECT_EQ(list.archivedItemsCount(), 1);
  EXPECT_EQ(singletons->dailyLog()->practiceSessions().size(), 3U) << "the clean-up is posted";
  loop.drain();
  ASSERT_EQ(singletons->dailyLog()->practiceSessions().size(), 1U);
  EXPECT_EQ(singletons->dailyLog()->practiceSessions()[0].exercise, etude);
  EXPECT_EQ(singletons->history()->events().size(), 1U);
  EXPECT_EQ(count("PracticeListViewModel.asynchronouslyReloadData"), 1);
}

TEST_F(PracticeListModel, ArchivingFromTheDailyLogTakesTheItemAsTheStoreHoldsItNow) {
  build();
  const Exercise scales = item("Scales");
  // Shares its id with `scales` but not its name, so the two differ as values although they stand
  // for one item. The archive must receive this one, not the older copy inside the session.
  const Exercise renamed = scales.renamed("Scales, slowly");
  singletons->exercises()->setItems({renamed, item("Etude")});
  // Today's session still carries the old name (its rename has not reached the log).
  singletons->dailyLog()->setPracticeSessions({session(scales, 300, 900)});
  auto& list = make();
  ASSERT_TRUE(list.dailyLogSection());
  list.dailyLogSection()->rows[0].archiveButton().action();
  EXPECT_EQ(singletons->exercises()->archivedItems(), std::vector<Exercise>{renamed});
  loop.drain();
  EXPECT_TRUE(singletons->dailyLog()->practiceSessions().empty()) << "the item's sessions go by its id";
  list.unarchiveExercise(list.archiveSection()->items[0]);
  EXPECT_EQ(itemNames(), (std::vector<std::string>{"Etude", "Scales, slowly"}));

  // An item practised from the archive stays there once, under its current name.
  singletons->exercises()->archive(renamed);
  singletons->dailyLog()->setPracticeSessions({session(scales, 60, 100)});
  // The item is already archived and no longer among the active items. The action must therefore
  // find it in the archive by id, add no second entry, and still clear the session.
  list.dailyLogSection()->rows[0].archiveButton().action();
  loop.drain();
  EXPECT_EQ(singletons->exercises()->archivedItems(), std::vector<Exercise>{renamed});
  EXPECT_TRUE(singletons->dailyLog()->practiceSessions().empty());
}

TEST_F(PracticeListModel, ArchiveUnarchiveAndDeleteWorkOnEqualEntriesOnly) {
  build();
  const Exercise scales = item("Scales");
  // Has the same name as `scales` but is a separate item, so comparing by name would remove too
  // much.
  const Exercise otherScales = item("Scales");
  singletons->exercises()->setItems({item("Etude")});
  // The archive holds `scales` twice. Unarchiving it removes both equal entries but adds a single
  // item, which leaves only `otherScales` and a count of 1.
  singletons->exercises()->setArchivedItems({scales, otherScales, scales});
  auto& list = make();
  log.clear();

  ASSERT_TRUE(list.archiveSection());
  list.unarchiveExercise(scales);
  EXPECT_EQ(itemNames(), (std::vector<std::string>{"Etude", "Scales"}));
  EXPECT_EQ(singletons->exercises()->archivedItems(), std::vector<Exercise>{otherScales});
  EXPECT_EQ(list.archivedItemsCount(), 1);
  EXPECT_EQ(count("unarchived exercise: Scales"), 1);

  list.exercisesSection().archiveButton(list.exercisesSection().rows()[0]).action();  // Etude
  EXPECT_EQ(itemNames(), std::vector<std::string>{"Scales"});
  list.deleteArchivedExercise(otherScales);
  EXPECT_EQ(count("deleted archived exercise: Scales"), 1);
  ASSERT_TRUE(list.archiveSection());
  EXPECT_EQ(list.archiveSection()->items.size(), 1U);
  list.deleteArchivedExercise(list.archiveSection()->items[0]);
  EXPECT_FALSE(list.archiveSection());
  EXPECT_EQ(list.archivedItemsCount(), 0);
  loop.drain();
  EXPECT_EQ(count("PracticeListViewModel.asynchronouslyReloadData"), 1) << "only the unarchiving reloads";
}

TEST_F(PracticeListModel, RowActionsDoNothingOnceTheModelIsGone) {
  build();
  singletons->exercises()->setItems({item("Etude")});
  auto& list = make();
  // The row and both buttons are copied out first, because `list` refers to a destroyed object
  // after the reset and must not be used below it. The actions have to notice by themselves that
  // the model has gone.
  const auto row = list.exercisesSection().rows()[0];
  const auto button = list.exercisesSection().archiveButton(row);
  const auto add = list.addItemButton();
  model.reset();
  button.action();
  add.action();
  loop.drain();
  EXPECT_EQ(itemNames(), std::vector<std::string>{"Etude"});
}

TEST_F(PracticeListModel, RatingRequestsFollowTheThresholds) {
  build();
  const double day = kDay;
  struct Case {
    const char* name;
    std::int64_t minutes;
    std::optional<std::int64_t> prompts;
    double lastRequestDaysAgo;
    bool uiTesting;
    bool want;
  };
  // Now is Tuesday 2024-01-02 12:00; seven days back is Tuesday 2023-12-26 12:00.
  const std::vector<Case> cases = {
      {"180 minutes", 180, std::nullopt, 0, false, false},
      {"181 minutes", 181, std::nullopt, 0, false, true},
      {"181 minutes under UI testing", 181, std::nullopt, 0, true, false},
      {"second: 600 minutes", 600, 1, 30, false, false},
      {"second: 601 minutes, a week and a day ago", 601, 1, 8, false, true},
      {"second: 601 minutes, on the day a week ago", 601, 1, 7, false, false},
      {"second: 601 minutes, the evening before that day", 601, 1, 7.5 + 0.01, false, true},
      {"third", 5000, 2, 100, false, false},
      {"negative count", 5000, -1, 100, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Dates the practice 400 days back, beyond the ranges of days and months, so the total must
    // come from the whole history and not from the selected range.
    singletons->history()->setEvents({event("Scales", c.minutes, 400)});
    if (c.prompts) {
      defaults->setInteger(PracticeListViewModel::kNumberOfPromptsForReviewKey, *c.prompts);
    } else {
      // The defaults outlive each pass, so a count left from an earlier case would otherwise be
      // read as this one's.
      defaults->removeObject(PracticeListViewModel::kNumberOfPromptsForReviewKey);
    }
    defaults->setDouble(PracticeListViewModel::kDateOfLastReviewRequestKey,
                        (now() - c.lastRequestDaysAgo * day).secondsSince1970());
    // A new model for each case starts its count of appearances afresh, which the check on the
    // first appearance relies on.
    auto& list = make({&loop.clock(), c.uiTesting});
    EXPECT_EQ(list.shouldRequestReview(), c.want);
    list.onAppear();
    EXPECT_FALSE(list.requestToPresentAppStoreReview()) << "never on the first appearance";
    list.onAppear();
    EXPECT_EQ(list.requestToPresentAppStoreReview(), c.want);
  }
}

TEST_F(PracticeListModel, EachRecordedRequestCountsOnceAndStampsNow) {
  auto& list = make();
  list.setRequestToPresentAppStoreReview(true);
  list.didRequestReview();
  EXPECT_FALSE(list.requestToPresentAppStoreReview());
  EXPECT_EQ(defaults->integerForKey(PracticeListViewModel::kNumberOfPromptsForReviewKey), 1);
  // Moves the virtual clock by an hour, so the second stamp differs from the first and a date
  // written only once would be noticed.
  loop.advance(3600);
  list.didRequestReview();
  EXPECT_EQ(defaults->integerForKey(PracticeListViewModel::kNumberOfPromptsForReviewKey), 2);
  EXPECT_DOUBLE_EQ(defaults->doubleForKey(PracticeListViewModel::kDateOfLastReviewRequestKey),
                   now().secondsSince1970());
}

TEST_F(PracticeListModel, TheSortMenuSetsTheOrderAndThePracticeTimeRange) {
  auto& list = make();
  std::vector<std::string> titles;
  for (SortOrder order : practiceListSortOrderAllCases()) titles.push_back(list.sortMenuOption(order).title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Name", "Most Recent", "Most Practiced"}));

  // Practice time is the one order that opens a submenu, because it also needs a time range. The
  // other option used below, name, is a plain button.
  const auto practiced = list.sortMenuOption(SortOrder::practiceTime);
  const auto* submenu = std::get_if<ToolbarMenuViewModel::Option::Submenu>(&practiced.kind);
  ASSERT_NE(submenu, nullptr);
  std::vector<std::string> ranges;
  for (const auto& suboption : submenu->options) ranges.push_back(suboption.title);
  EXPECT_EQ(ranges, (std::vector<std::string>{"Last 7 days", "Last 30 days", "Last 12 months", "All time"}));
  EXPECT_EQ(submenu->options[1].accessibilityIdentifier, "sort_practiceTime_last30Days");

  log.clear();
  // One tap sets both the order and the range, yet logs a single reload. The line is written at
  // once, so no drain is needed to count it.
  submenu->options[1].action();
  EXPECT_EQ(list.sortOrder(), SortOrder::practiceTime);
  EXPECT_EQ(defaults->dataForKey(kSortOrderKey), R"({"practiceTime":{}})");
  EXPECT_EQ(defaults->dataForKey(PreferredTimeRange::kKey), "30");
  EXPECT_EQ(count("PracticeListViewModel.asynchronouslyReloadData"), 1);

  // Going back to name stores the order but leaves the range at 30 days and asks for no reload, so
  // the count stays at 1.
  std::get<ToolbarMenuViewModel::Option::Button>(list.sortMenuOption(SortOrder::name).kind).action();
  EXPECT_EQ(defaults->dataForKey(kSortOrderKey), R"({"name":{}})");
  EXPECT_EQ(list.sortOrderTimeRange(), TimeRange::last30Days);
  EXPECT_EQ(count("PracticeListViewModel.asynchronouslyReloadData"), 1);
}

}  // namespace
}  // namespace tarn
