/*
 * Launches the app over a seeded store, drives its practice list through the UI driver and checks
 * the rows, titles, navigation depth and stored state. Seeds go in before the launch, so that the
 * app finds them as it starts. After that a test acts through the driver, or changes a model
 * behind the list's back and then drains the loop. Time is virtual: it stands at noon on
 * 2024-01-02 until a test advances it, so ages such as "20 days ago" give fixed dates and totals.
 */
#include "app/PracticeList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/PracticeListSortOrder.h"
#include "app/PracticeListViewModel.h"
#include "history/PreferredTimeRange.h"
#include "model/DailyLog.h"
#include "model/Exercises.h"
#include "model/History.h"

namespace tarn {
namespace {

using ui::byId;
using ui::byKind;
using ui::byLabel;
using ui::byPlaceholder;
using ui::byText;
using ui::Kind;

// Two active items or more, so nothing opens by itself at launch.
struct PracticeListScreen : testing::AppFixture {
  // The two etudes tell a numeric order from a plain character order, which would put "Etude 10"
  // before "Etude 2".
  const Exercise scales = item("Scales");
  const Exercise etude2 = item("Etude 2");
  const Exercise etude10 = item("Etude 10");

  // Seeds the items and launches at once, so a test must seed its log, history or arguments before
  // this call. The archive key is written only for a non-empty archive; otherwise it stays as the
  // fixture left it.
  ui::TestDriver& launchWithItems(std::vector<Exercise> items, std::vector<Exercise> archive = {}) {
    seed(Exercises::kItemsKey, items);
    if (!archive.empty()) seed(Exercises::kArchiveKey, archive);
    return launch();
  }
  // All texts of the item rows in one flat list: a row gives its name alone, or its name followed
  // by its detail text when the sort order has one. Rows of the daily log and the archive carry no
  // such identifier and stay out.
  std::vector<std::string> itemRowTexts() const { return driver->texts(byKind(Kind::Text).within(byId("ExerciseRow"))); }
  std::int64_t depth() const { return driver->the(byKind(Kind::NavigationStack)).prop("depth").get<std::int64_t>(); }
  // A title that is missing or no string reads as empty, so that the comparison in the test fails
  // with a readable message instead of the conversion failing.
  std::string screenTitle() const {
    const auto& title = driver->the(byKind(Kind::NavigationBar)).prop("title");
    return title.is_string() ? title.get<std::string>() : std::string();
  }
};

TEST_F(PracticeListScreen, ShowsTheMetronomeRowTheSectionsAndTheirRows) {
  // Two neighbouring sessions of one item merge: 300 + 300 = 600 seconds gives one row of "10:00"
  // and a total of 10m in the title.
  seed(DailyLog::kKey, std::vector<PracticeSession>{session(scales, 300, 900), session(scales, 300, 100)});
  auto& ui = launchWithItems({etude10, scales, etude2}, {item("Old piece")});

  EXPECT_TRUE(ui.exists(byText(" Jan 02 2024 10m"))) << "the daily log, titled with today and its total";
  EXPECT_TRUE(ui.exists(byText("10:00")));
  EXPECT_EQ(itemRowTexts(), (std::vector<std::string>{"Etude 2", "Etude 10"})) << "practised today: only in the log";
  EXPECT_TRUE(ui.exists(byText(" Items")));
  EXPECT_TRUE(ui.exists(byText(" Archive")));
  EXPECT_FALSE(ui.exists(byText("Old piece"))) << "the archive starts collapsed";
  ui.tap(byText(" Archive"));
  EXPECT_TRUE(ui.exists(byText("Old piece")));
  // Each tap on a header toggles its section, so the first hides the rows and the second must
  // bring both back.
  ui.tap(byText(" Items"));
  EXPECT_TRUE(itemRowTexts().empty());
  ui.tap(byText(" Items"));
  EXPECT_EQ(itemRowTexts().size(), 2U);

  EXPECT_TRUE(ui.exists(byText("120"))) << "the compact metronome's tempo";
  EXPECT_EQ(ui.count(byId("ExerciseRow")), 2U) << "only item rows carry the identifier";
}

TEST_F(PracticeListScreen, WithoutSessionsOrArchiveOnlyTheMetronomeAndTheItemsShow) {
  auto& ui = launchWithItems({scales, etude2});
  EXPECT_EQ(ui.count(byKind(Kind::Section)), 1U);
  EXPECT_EQ(itemRowTexts(), (std::vector<std::string>{"Etude 2", "Scales"}));
}

TEST_F(PracticeListScreen, RowsOpenThePracticeScreen) {
  // Puts "Etude 10" in the daily log, so that the three taps below go through a row of each
  // section: items, log and archive.
  seed(DailyLog::kKey, std::vector<PracticeSession>{session(etude10, 120)});
  auto& ui = launchWithItems({scales, etude10}, {etude2});
  ui.tap(byText("Scales"));
  EXPECT_EQ(depth(), 1);
  EXPECT_EQ(screenTitle(), "Scales");
  ui.goBack();
  ui.tap(byText("Etude 10"));
  EXPECT_EQ(screenTitle(), "Etude 10");
  ui.goBack();
  ui.tap(byText(" Archive"));
  ui.tap(byText("Etude 2"));
  EXPECT_EQ(screenTitle(), "Etude 2") << "an archived item opens without unarchiving";
}

TEST_F(PracticeListScreen, TheSortMenuOrdersTheItemsAndTheChoiceOutlivesTheLaunch) {
  // The ages decide the windows: the last 30 days hold all three events, while the last 7 days
  // leave out the one of 20 days ago, so Scales falls from 25m in first place to 0m in last.
  seed(History::kKey, std::vector<HistoryEvent>{event("Scales", 25, 20), event("Etude 2", 10, 1), event("Etude 10", 5, 3)});
  auto& ui = launchWithItems({scales, etude2, etude10});
  EXPECT_EQ(itemRowTexts(), (std::vector<std::string>{"Etude 2", "Etude 10", "Scales"})) << "name: no detail text";

  ui.choose(byId("sort_order_menu"), {"Most Practiced", "Last 30 days"});
  EXPECT_EQ(itemRowTexts(), (std::vector<std::string>{"Scales", "25m", "Etude 2", "10m", "Etude 10", "5m"}));
  ui.choose(byId("sort_order_menu"), {"Most Practiced", "Last 7 days"});
  EXPECT_EQ(itemRowTexts(), (std::vector<std::string>{"Etude 2", "10m", "Etude 10", "5m", "Scales", "0m"}));
  ui.choose(byId("sort_order_menu"), {"Most Recent"});
  EXPECT_EQ(itemRowTexts(), (std::vector<std::string>{"Etude 2", "01/01/24", "Etude 10", "12/30/23", "Scales", "12/13/23"}));
  EXPECT_EQ(store().dataForKey(kSortOrderKey), R"({"practiceRecency":{}})");
  // Choosing the recency order leaves the time range alone: it is still the one picked with "Last
  // 7 days".
  EXPECT_EQ(PreferredTimeRange::read(store()), TimeRange::last7Days);

  // Taken down from the outside in, since the driver works on the host and the host shows the app.
  // Nothing is seeded again, so the order after the second launch can come only from the store.
  driver.reset();
  host.reset();
  app.reset();
  launch();
  EXPECT_EQ(itemRowTexts(), (std::vector<std::string>{"Etude 2", "01/01/24", "Etude 10", "12/30/23", "Scales", "12/13/23"}));
}

TEST_F(PracticeListScreen, EventsOfImplausibleDatesShowInNoRowAndOrderNothing) {
  // Scales has one plausible event of 20 days ago and two the history keeps but counts nowhere:
  // one dated 1e300 s ahead and one of the year 1304.
  seed(History::kKey, std::vector<HistoryEvent>{event("Scales", 30, -1e300 / kDay), event("Scales", 40, 263'000),
                                                event("Scales", 7, 20), event("Etude 2", 10, 1),
                                                event("Etude 10", 5, 3)});
  auto& ui = launchWithItems({scales, etude2, etude10});

  // If the event far in the future counted, Scales would lead this order with a date of its own
  // instead of 12/13/23.
  ui.choose(byId("sort_order_menu"), {"Most Recent"});
  EXPECT_EQ(itemRowTexts(), (std::vector<std::string>{"Etude 2", "01/01/24", "Etude 10", "12/30/23", "Scales", "12/13/23"}));
  // Counting every event would give Scales 30 + 40 + 7 = 77m and first place. With the plausible
  // one alone it has 7m and stands between 10m and 5m.
  ui.choose(byId("sort_order_menu"), {"Most Practiced", "All time"});
  EXPECT_EQ(itemRowTexts(), (std::vector<std::string>{"Etude 2", "10m", "Scales", "7m", "Etude 10", "5m"}));
}

TEST_F(PracticeListScreen, SearchFiltersEverySection) {
  seed(DailyLog::kKey, std::vector<PracticeSession>{session(scales, 60)});
  auto& ui = launchWithItems({scales, etude2}, {item("Old etude")});
  // The archive must be open before the search, because the rows of a collapsed section are not in
  // the tree and could not be found.
  ui.tap(byText(" Archive"));
  ui.setText(byKind(Kind::SearchField), "etude");
  EXPECT_EQ(itemRowTexts(), std::vector<std::string>{"Etude 2"});
  EXPECT_TRUE(ui.exists(byText("Old etude")));
  EXPECT_FALSE(ui.exists(byText("Scales")));
  ui.setText(byKind(Kind::SearchField), "scales");
  EXPECT_TRUE(ui.exists(byText("Scales"))) << "practised today and searched in small letters: in the daily log";
  EXPECT_TRUE(ui.exists(byText(" Jan 02 2024 1m")));
  // Scales is left out as practised today and "Etude 2" as no match, so no item row remains.
  EXPECT_TRUE(itemRowTexts().empty());
  EXPECT_TRUE(ui.exists(byText(" Archive"))) << "an archive with no match keeps its section";
}

TEST_F(PracticeListScreen, AddingAnItemThroughTheAlertOpensIt) {
  auto& ui = launchWithItems({scales, etude2});
  ui.tap(byLabel("add item"));
  EXPECT_EQ(ui.the(byKind(Kind::Alert)).prop("title"), "Add practice item");
  ui.confirmAlert();
  EXPECT_EQ(depth(), 0) << "an empty name adds nothing";
  EXPECT_EQ(itemNames().size(), 2U);

  ui.tap(byLabel("add item"));
  ui.type(byPlaceholder("e.g. \"C Major Scales\""), "Arpeggios");
  ui.confirmAlert();
  // The store appends the new item at its end, while the list below sorts by name and shows it
  // first.
  EXPECT_EQ(itemNames(), (std::vector<std::string>{"Scales", "Etude 2", "Arpeggios"}));
  EXPECT_EQ(depth(), 1);
  EXPECT_EQ(screenTitle(), "Arpeggios");
  ui.goBack();
  EXPECT_EQ(itemRowTexts(), (std::vector<std::string>{"Arpeggios", "Etude 2", "Scales"}));
  ui.tap(byLabel("add item"));
  EXPECT_EQ(ui.the(byPlaceholder("e.g. \"C Major Scales\"")).textValue(), "") << "cleared after adding";
}

TEST_F(PracticeListScreen, SwipeActionsArchiveUnarchiveAndDelete) {
  seed(DailyLog::kKey, std::vector<PracticeSession>{session(etude10, 60)});
  auto& ui = launchWithItems({scales, etude2, etude10});

  // A full swipe runs the row's first action at once, here archiving; a reveal only uncovers the
  // buttons, and one of them must then be tapped.
  ui.swipe(byText("Scales"), ui::Swipe::Full);
  EXPECT_EQ(itemRowTexts(), std::vector<std::string>{"Etude 2"});
  ui.tap(byText(" Archive"));
  EXPECT_TRUE(ui.exists(byText("Scales")));

  ui.swipe(byText("Etude 10"), ui::Swipe::Full);  // from the daily log
  EXPECT_FALSE(ui.exists(byText("10:00"))) << "its sessions leave today's log";
  EXPECT_TRUE(app->singletons().dailyLog()->practiceSessions().empty());

  ui.swipe(byText("Scales"), ui::Swipe::Full);  // unarchive: the first archive action
  // An unarchived item goes to the end of the items, not back to its old place before "Etude 2".
  EXPECT_EQ(itemNames(), (std::vector<std::string>{"Etude 2", "Scales"}));
  ui.swipe(byText("Etude 10"), ui::Swipe::Reveal);
  ui.tap(byLabel("delete"));
  // The deleted item was the last one archived, so the section goes with it.
  EXPECT_FALSE(ui.exists(byText(" Archive")));
  EXPECT_TRUE(app->singletons().exercises()->archivedItems().empty());
}

TEST_F(PracticeListScreen, AMergedDailyLogRowStaysOpenToItsArchiveActionWhileTimePasses) {
  seed(DailyLog::kKey, std::vector<PracticeSession>{session(scales, 300, 900), session(scales, 120, 100)});
  auto& ui = launchWithItems({scales, etude2});
  ui.tap(byText(" Items"));  // collapsed: the daily-log row's is the only archive action
  ui.swipe(byText("Scales"), ui::Swipe::Reveal);
  // The merged run of 300 + 120 = 420 seconds is dated to end now, so its start moves by these two
  // seconds. If the row's identity followed that date, the redraw would put a new row in its place
  // and the revealed archive button would be gone.
  ui.advance(2);
  ui.setText(byKind(Kind::SearchField), "s");  // a redraw of the list, the merged run now ending later
  ui.tap(byLabel("archive"));
  EXPECT_EQ(app->singletons().exercises()->archivedItems(), std::vector<Exercise>{scales});
  EXPECT_TRUE(app->singletons().dailyLog()->practiceSessions().empty());
}

TEST_F(PracticeListScreen, EachSectionKeepsItsExpansionWhileTheOthersComeAndGo) {
  auto& ui = launchWithItems({scales, etude2, etude10});
  const auto sessions = app->singletons().dailyLog();
  ui.tap(byText(" Items"));  // collapsed by the user
  sessions->appendSession(session(scales, 60));
  // Advancing by zero runs the work that is due without moving the clock, so the list takes in the
  // change made directly to the log.
  ui.advance(0);
  EXPECT_TRUE(ui.exists(byText("01:00"))) << "the daily log enters expanded";
  EXPECT_TRUE(itemRowTexts().empty()) << "the items stay collapsed when the log enters above them";

  ui.tap(byText(" Jan 02 2024 1m"));  // the log collapsed, then gone and back
  // An empty log removes its section, and the collapsed state must go with it rather than wait for
  // the section's return.
  sessions->setPracticeSessions({});
  ui.advance(0);
  sessions->appendSession(session(etude2, 120));
  ui.advance(0);
  EXPECT_TRUE(ui.exists(byText("02:00"))) << "a daily log that comes back starts expanded";
  EXPECT_TRUE(itemRowTexts().empty());

  ui.tap(byText(" Items"));
  ui.swipe(byText("Scales"), ui::Swipe::Full);  // the first archived item: the archive enters collapsed
  EXPECT_FALSE(ui.exists(byText("Scales")));
  ui.tap(byText(" Archive"));
  ui.swipe(byText("Scales"), ui::Swipe::Full);  // unarchived: the archive leaves
  // The archive was open when it left, so finding it collapsed now shows that it starts anew each
  // time it enters.
  ui.swipe(byText("Etude 10"), ui::Swipe::Full);
  EXPECT_TRUE(ui.exists(byText(" Archive")));
  EXPECT_FALSE(ui.exists(byText("Etude 10"))) << "an archive that comes back starts collapsed";
  // "Etude 2" is in today's log and "Etude 10" in the archive, which leaves Scales alone.
  EXPECT_EQ(itemRowTexts(), std::vector<std::string>{"Scales"}) << "the items stay expanded throughout";
}

TEST_F(PracticeListScreen, ARenamedItemShowsOnceUnderItsNewNameBeforeTheLogFollows) {
  // A rename reaches the item store at once and today's sessions only after the history's job:
  // in between, the list still shows the item once, by the name the store holds.
  seed(DailyLog::kKey, std::vector<PracticeSession>{session(scales, 300, 900), session(scales, 120, 100)});
  auto& ui = launchWithItems({scales, etude2});
  app->singletons().exercises()->rename(scales, "Scales in thirds", {});
  ui.advance(0);
  // The checks below mean something only while the log still holds the old name; once the
  // history's job has run, the two stores would agree anyway.
  ASSERT_EQ(app->singletons().dailyLog()->practiceSessions().front().exercise.name, "Scales") << "the log not yet renamed";

  EXPECT_EQ(ui.count(byText("Scales in thirds")), 1U);
  EXPECT_FALSE(ui.exists(byText("Scales")));
  EXPECT_TRUE(ui.exists(byText("07:00"))) << "one merged row of the log";
  // The log's copy and the store's item now differ in name. Compared as whole values they would
  // not match, and the item would be listed here a second time.
  EXPECT_EQ(itemRowTexts(), std::vector<std::string>{"Etude 2"});
  ui.setText(byKind(Kind::SearchField), "thirds");
  EXPECT_TRUE(ui.exists(byText("07:00"))) << "the log's row found by the new name";
  ui.tap(byText("Scales in thirds"));
  EXPECT_EQ(screenTitle(), "Scales in thirds") << "the row opens the item as the store holds it";
}

TEST_F(PracticeListScreen, ARatingRequestFollowsTheListsReturnByOneSecond) {
  // These 181 minutes are enough for a first request, so the steps below test only its moment.
  seed(History::kKey, std::vector<HistoryEvent>{event("Scales", 181, 30)});
  auto& ui = launchWithItems({scales, etude2});
  // Longer than the one-second delay, so a request started by the first appearance would have
  // shown by now.
  ui.advance(2);
  EXPECT_EQ(app->requestReview().requestCount(), 0U) << "never on the first appearance";

  ui.tap(byText("Scales"));
  ui.goBack();
  // The two advances close in on the delay from both sides: nothing after 0.99 seconds, one
  // request after 1.01.
  ui.advance(0.99);
  EXPECT_EQ(app->requestReview().requestCount(), 0U);
  ui.advance(0.02);
  EXPECT_EQ(app->requestReview().requestCount(), 1U);
  EXPECT_EQ(store().integerForKey(PracticeListViewModel::kNumberOfPromptsForReviewKey), 1);

  ui.tap(byText("Scales"));
  ui.goBack();
  ui.advance(5);
  EXPECT_EQ(app->requestReview().requestCount(), 1U) << "the second request waits for 601 minutes and a week";
}

TEST_F(PracticeListScreen, UnderUiTestingNoRatingIsRequested) {
  // Must be added before the launch to reach the app. With 5000 minutes, far more than the 181
  // that bring a request in the test above, only this argument can hold the request back.
  arguments.push_back("UI_TESTING");
  seed(History::kKey, std::vector<HistoryEvent>{event("Scales", 5000, 30)});
  auto& ui = launchWithItems({scales, etude2});
  ui.tap(byText("Scales"));
  ui.goBack();
  ui.advance(5);
  EXPECT_EQ(app->requestReview().requestCount(), 0U);
}

TEST_F(PracticeListScreen, TheCompactMetronomeRowDrivesTheSharedMetronome) {
  auto& ui = launchWithItems({scales, etude2});
  std::vector<std::string> controls;  // identifiers of the list's content, in display order
  // A std::function, so that the lambda can call itself by name. It visits a node before its
  // children, which gives the identifiers in display order.
  const std::function<void(const ui::Node&)> collect = [&](const ui::Node& node) {
    if (node.identifier() && *node.identifier() != "ExerciseRow") controls.push_back(*node.identifier());
    for (const auto& child : node.children()) collect(child);
  };
  collect(ui.the(byKind(Kind::List)));
  // Guards the begin() + 4 below, which would run past the end of a shorter vector.
  ASSERT_GE(controls.size(), 4U);
  EXPECT_EQ(std::vector<std::string>(controls.begin(), controls.begin() + 4),
            (std::vector<std::string>{"minus button", "play pause button", "plus button", "tap_tempo_tool"}));

  ui.tap(byId("minus button"));
  ui.tap(byId("minus button"));
  // From 120, two taps down and one long press up end at 128, which fits steps of 1 for a tap and
  // 10 for a long press.
  ui.longPress(byId("plus button"));
  EXPECT_TRUE(ui.exists(byText("128")));
  EXPECT_DOUBLE_EQ(app->singletons().metronome()->tempoBPM(), 128);

  ui.tap(byId("play pause button"));
  EXPECT_TRUE(app->singletons().metronome()->isPlaying());
  // The same identifier finds the button again while playing: one control both starts and stops.
  ui.tap(byId("play pause button"));
  EXPECT_FALSE(app->singletons().metronome()->isPlaying());
}

TEST_F(PracticeListScreen, TheCompactRowsControlsKeepTheirShapeInLightAndDark) {
  auto& ui = launchWithItems({scales, etude2});
  // A raised face shows where it differs from the row it stands on, or where it casts a shadow.
  const std::function<const ui::Node*(const ui::Node&)> layered = [&](const ui::Node& node) -> const ui::Node* {
    if (node.prop("backgroundLayers").is_array()) return &node;
    for (const auto& child : node.children()) {
      if (const ui::Node* found = layered(child)) return found;
    }
    return nullptr;
  };
  for (const auto scheme : {ui::ColorScheme::Light, ui::ColorScheme::Dark}) {
    SCOPED_TRACE(scheme == ui::ColorScheme::Dark ? "dark" : "light");
    host->setColorScheme(scheme);
    // Lets the host redraw in the new scheme; the colours read below must come from that tree.
    ui.drain();
    const auto minus = ui.find(byId("minus button"));
    ASSERT_EQ(minus.size(), 1U);
    std::string rowBackground;
    // Each ancestor with a row background replaces the one found before, so the last in the list
    // decides.
    for (const ui::Node* ancestor : minus[0].ancestors) {
      if (ancestor->prop("listRowBackground").is_string()) rowBackground = ancestor->prop("listRowBackground");
    }
    ASSERT_FALSE(rowBackground.empty());
    for (const char* control : {"minus button", "play pause button", "plus button", "tap_tempo_tool"}) {
      SCOPED_TRACE(control);
      const ui::Node* face = layered(ui.the(byId(control)));
      ASSERT_NE(face, nullptr);
      const auto& layers = face->prop("backgroundLayers");
      // The last layer gives the face its fill and the first one its shadow.
      const std::string fill = layers.back()["fill"];
      const std::string shadow = layers.front()["shadow"]["color"];
      // From position 7 on, a colour written like "#00000040" leaves its last two digits, the
      // opacity: here "40". The value "00" is a shadow nobody can see, and then the fill must
      // differ from the row.
      EXPECT_TRUE(fill != rowBackground || shadow.substr(7) != "00")
          << "face " << fill << " on row " << rowBackground << " with shadow " << shadow;
    }
  }
}

TEST_F(PracticeListScreen, ATempoSetElsewhereShowsWhenTheListReturns) {
  auto& ui = launchWithItems({scales, etude2});
  ui.tap(byText("Scales"));
  // Set while the practice screen covers the list, so the compact row has to pick up 96 in place
  // of its 120 on the way back.
  app->singletons().metronome()->setTempo(96);
  ui.goBack();
  EXPECT_TRUE(ui.exists(byText("96")));
}

}  // namespace
}  // namespace tarn
