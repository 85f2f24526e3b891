/*
 * Drives the History tab as a user would, from its range menu and two cards to the pushed detail
 * screens, and checks the resulting node tree, the stored range, the console log and the number of
 * body runs. Tests put their starting events and stored range in place before show(), so the first
 * build already sees them, then act through the driver and look at the nodes again. The clock
 * stands on 15 March 2024 unless a test moves it, so the seven-day window runs from 9 to 15 March.
 */
#include "history/HistoryNavigationStack.h"

#include <gtest/gtest.h>

#include <functional>

#include "history/HistoryTestSupport.h"
#include "history/PreferredTimeRange.h"
#include "history/TestCoordinator.h"
#include "kit/Palette.h"
#include "platform/foundation/Log.h"
#include "platform/ui/TestDriver.h"

namespace tarn {
namespace {

using ui::byId;
using ui::byKind;
using ui::byText;
using ui::Kind;

// Owns one running tab per test. The members are declared in order of dependence: the driver
// refers to the host, and the host's closure reads the model, so destruction in reverse order
// takes the driver down first and the model last.
class HistoryTab : public testing::HistoryTest {
 protected:
  // The closure makes a new HistoryNavigationStack at each run of the body but hands it the same
  // model_, so the chosen range outlives a redraw. The model must therefore exist before the host
  // does.
  ui::TestDriver& show() {
    model_ = std::make_shared<HistoryViewModel>(singletons());
    host_ = std::make_unique<ui::Host>([this](ui::Scope&) { return HistoryNavigationStack{model_}.body(); });
    Coordinator::install(host_->environment(), std::make_shared<testing::TestCoordinator>(singletons()));
    driver_ = std::make_unique<ui::TestDriver>(*host_);
    return *driver_;
  }
  const ui::Node& bar() { return driver_->the(byKind(Kind::NavigationBar)); }
  // Reads the label's first child, which must exist; a child without a text value gives an empty
  // title, so a comparison fails instead of throwing.
  std::string menuTitle() { return driver_->the(byKind(Kind::MenuLabel)).children().front().textValue().value_or(""); }
  std::vector<std::string> menuEntries() { return driver_->texts(byKind(Kind::Button).within(byKind(Kind::Menu))); }
  // The raw stored text, such as "7" or "30", read past the model so that a test sees what was
  // really written. Empty when nothing is stored, which equals no text.
  std::optional<std::string> stored() { return defaults_->dataForKey("preferredTimeRange"); }
  // The covered History list is drawn again at every build (making new card models), so
  // tests of the pushed screens look at their own lines only.
  static std::vector<std::string> linesStartingWith(const LogCapture& log, const std::string& prefix) {
    std::vector<std::string> lines;
    for (const auto& line : log.consoleLines()) {
      // Searching backwards from position 0 can only match at the very start, so this is a prefix
      // test that does not scan the rest of the line.
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
  }
  // The prefix is short enough to catch the lines of both the month report's view and its view
  // model, in the order they were logged.
  static std::vector<std::string> monthReportLines(const LogCapture& log) { return linesStartingWith(log, "MonthReport"); }
  static std::vector<std::string> detailLines(const LogCapture& log) { return linesStartingWith(log, "TopExercisesDetail"); }

  std::shared_ptr<HistoryViewModel> model_;
  std::unique_ptr<ui::Host> host_;
  std::unique_ptr<ui::TestDriver> driver_;
};

TEST_F(HistoryTab, AFreshInstallShowsOnlyThePracticeTimeCard) {
  auto& ui = show();
  EXPECT_EQ(bar().prop("title"), "History");
  EXPECT_EQ(menuTitle(), "7 days");
  EXPECT_EQ(menuEntries(), (std::vector<std::string>{"7 days", "30 days", "12 months"}));
  EXPECT_TRUE(ui.exists(byText("Over the last week you've practiced")));
  EXPECT_TRUE(ui.exists(byText("0 minutes")));
  EXPECT_FALSE(ui.exists(byId("TopExercisesOverviewView")));
  EXPECT_EQ(ui.count(byKind(Kind::NavigationLink)), 1u);
  // One bar for each day of the week, even with no events at all.
  EXPECT_EQ(ui.the(byKind(Kind::Chart)).prop("bars").size(), 7u);
}

TEST_F(HistoryTab, ChoosingARangeStoresItAndRedrawsBothCards) {
  // In the week only the 45 minutes of Scales count. 20 February is 24 days back, so 30 days adds
  // Etude's 65 for 110 minutes, or 1 hour 50. The event of January 2023 lies more than a year
  // back, which brings "All months" into the menu.
  setEvents({event(at(2024, 3, 15, 9), "Scales", 45), event(at(2024, 2, 20, 9), "Etude", 65),
             event(at(2023, 1, 3), "Etude", 1)});
  auto& ui = show();
  EXPECT_EQ(ui.the(byText("Scales").within(byId("TopExercisesOverviewView"))).kind(), Kind::Text);
  EXPECT_TRUE(ui.exists(byText("45 minutes")));
  EXPECT_EQ(menuEntries(), (std::vector<std::string>{"7 days", "30 days", "12 months", "All months"}));

  // Capturing starts after the first build, so the init lines found below come from the choice and
  // not from show().
  LogCapture log;
  ui.choose(byKind(Kind::Menu), {"30 days"});
  EXPECT_EQ(stored(), "30");
  EXPECT_EQ(menuTitle(), "30 days");
  EXPECT_TRUE(ui.exists(byText("Over the last month you've practiced")));
  EXPECT_TRUE(ui.exists(byText("1 hour, 50 minutes")));
  EXPECT_TRUE(ui.exists(byText("Etude").within(byId("TopExercisesOverviewView"))));
  EXPECT_TRUE(log.hasConsoleLine("PracticeTimeOverviewViewModel.init"));
  EXPECT_TRUE(log.hasConsoleLine("TopExercisesOverviewViewModel.init"));

  // Etude now leads with 65 minutes against 45, so it has the first bar at full opacity and Scales
  // follows at half.
  const ui::Node& topChart = ui.the(byKind(Kind::Chart).within(byId("TopExercisesOverviewView")));
  EXPECT_EQ(topChart.prop("height"), 32);
  EXPECT_EQ(topChart.prop("bars")[0]["x"], "Etude");
  EXPECT_EQ(topChart.prop("bars")[0]["opacity"], 1.0);
  EXPECT_EQ(topChart.prop("bars")[1]["opacity"], 0.5);
  EXPECT_EQ(topChart.prop("xAxis")["hidden"], true);

  // Without this the init line of the first choice would still be there, and the check for a
  // second redraw would pass by itself.
  log.clear();
  ui.choose(byKind(Kind::Menu), {"30 days"});
  EXPECT_EQ(stored(), "30") << "choosing the current range stores it again";
  EXPECT_TRUE(log.hasConsoleLine("PracticeTimeOverviewViewModel.init")) << "and redraws";
}

TEST_F(HistoryTab, TheListReloadsTheStoredRangeWhenItComesBackOnScreen) {
  setEvents({event(at(2024, 3, 15, 9), "Scales", 45)});
  auto& ui = show();
  ui.tap(byText("Over the last week you've practiced"));
  EXPECT_EQ(bar().prop("title"), "Total Practice Time");
  // Written straight to the defaults while the list is covered, so the model can only learn of it
  // by reading the store again on return.
  PreferredTimeRange::write(*defaults_, TimeRange::last12Months);  // the practice list's sort chose it
  ui.goBack();
  EXPECT_EQ(model_->timeRange(), TimeRange::last12Months);
  EXPECT_EQ(menuTitle(), "12 months");

  // The menu has no entry for 90 days. On return the tab shows 7 days instead and writes that over
  // the stored value.
  defaults_->setData("preferredTimeRange", "90");
  ui.tap(byText("Over the last year you've practiced"));
  ui.goBack();
  EXPECT_EQ(menuTitle(), "7 days");
  EXPECT_EQ(stored(), "7");
}

// Coming back from a detail screen runs the list's body once, for the pop, whatever changed
// meanwhile: the range read back is not published again when it is the current one, and the
// cards' own reloads change nothing when the history's statistics are the ones they were made
// from. A history or a day that changed meanwhile is still shown.
TEST_F(HistoryTab, ComingBackDrawsTheListOnceAndShowsWhatChanged) {
  struct Case {
    const char* name;
    std::function<void()> meanwhile;
    const char* total;
    Date newestBar;
  };
  // The cases run in order on one screen, each starting from what the last one left. Adding 15
  // minutes to 45 makes the hour; on 16 March the window is 10 to 16 March, which still holds the
  // 15th, so the total stays and only the newest bar moves.
  const Case cases[] = {
      {"nothing changed", [] {}, "45 minutes", at(2024, 3, 15)},
      {"an event recorded",
       [this] { setEvents({event(at(2024, 3, 15, 11), "Etude", 15), event(at(2024, 3, 15, 9), "Scales", 45)}); },
       "1 hour", at(2024, 3, 15)},
      {"the next day", [this] { setNow(2024, 3, 16); }, "1 hour", at(2024, 3, 16)},
      {"nothing changed again", [] {}, "1 hour", at(2024, 3, 16)},
  };
  setEvents({event(at(2024, 3, 15, 9), "Scales", 45)});
  auto& ui = show();
  int rangesPublished = 0;
  // Counts each range the model publishes. The loop sets the counter to zero just before going
  // back, so values published on subscribing or during the detail visit do not count.
  const Cancellable watch = model_->timeRangePublisher().sink([&](TimeRange) { ++rangesPublished; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.tap(byText("Over the last week you've practiced"));
    c.meanwhile();
    rangesPublished = 0;
    // The host's count only grows, so the test takes the difference. It is read after the change
    // was made, which leaves just the runs caused by the pop.
    const std::uint64_t bodiesBefore = host_->bodyRunCount();
    ui.goBack();
    EXPECT_EQ(host_->bodyRunCount() - bodiesBefore, 1u);
    EXPECT_EQ(rangesPublished, 0);
    EXPECT_TRUE(ui.exists(byText(c.total)));
    const std::vector<ui::Match> charts = ui.find(byKind(Kind::Chart));
    ASSERT_FALSE(charts.empty());
    // Bars run from newest to oldest, so the first one carries the current day.
    EXPECT_EQ(charts[0].node->prop("bars")[0]["x"], c.newestBar.secondsSinceReferenceDate) << "the practice-time card";
    EXPECT_EQ(stored(), "7") << "the default range, written back once";
  }
}

TEST_F(HistoryTab, ThePracticeTimeDetailFollowsItsPickerAndLeadsToDaysAndMonths) {
  // 15 March has 60 + 45 = 105 minutes and 9 March, the oldest day of the week, has 14: two days
  // and 119 minutes, or 1 hour 59. The December event is outside 30 days but within 12 months, so
  // it appears only as a month row.
  setEvents({event(at(2024, 3, 15, 9), "Scales", 60), event(at(2024, 3, 15, 8), "Etude", 45),
             event(at(2024, 3, 9, 8), "Scales", 14), event(at(2023, 12, 2, 8), "Scales", 30)});
  auto& ui = show();
  ui.tap(byText("Over the last week you've practiced"));
  EXPECT_EQ(bar().prop("titleDisplayMode"), "inline");
  const ui::Node& picker = ui.the(byKind(Kind::Picker));
  EXPECT_EQ(ui.texts(byKind(Kind::Segment)), (std::vector<std::string>{"7 Days", "30 Days", "12 Months"}));
  EXPECT_EQ(picker.prop("selectedIndex"), 0) << "the tab's range goes to the model";
  EXPECT_TRUE(ui.exists(byText("2 days")));
  EXPECT_TRUE(ui.exists(byText("1 hour, 59 minutes")));
  EXPECT_EQ(ui.texts(byKind(Kind::Text).within(byKind(Kind::NavigationLink))),
            (std::vector<std::string>{"03/15/24: 1h 45m", "03/09/24: 14m"}));
  EXPECT_TRUE(ui.exists(byText("Days")));
  EXPECT_EQ(ui.the(byKind(Kind::Chart)).prop("bars").size(), 7u);

  ui.selectSegment(byKind(Kind::Picker), "12 Months");
  EXPECT_FALSE(ui.exists(byText("Days")));
  EXPECT_TRUE(ui.exists(byText("Months")));
  EXPECT_EQ(ui.texts(byKind(Kind::Text).within(byKind(Kind::NavigationLink))),
            (std::vector<std::string>{"Mar 2024: 1h 59m", "Dec 2023: 30m"}));
  EXPECT_EQ(ui.the(byKind(Kind::Chart)).prop("dateUnit"), "month");

  // A day row opens exactly that day; going back keeps the chosen range.
  ui.selectSegment(byKind(Kind::Picker), "30 Days");
  ui.tap(byText("03/15/24: 1h 45m"));
  EXPECT_EQ(ui.texts(byKind(Kind::Text)), (std::vector<std::string>{"Etude, 45m", "Scales, 1h"}));
  ui.goBack();
  EXPECT_EQ(ui.the(byKind(Kind::Picker)).prop("selectedIndex"), 1);

  // A month row opens that month's report: several items, so day sections of item rows.
  ui.selectSegment(byKind(Kind::Picker), "12 Months");
  // Started just before the tap, so that only the report opened by it is logged.
  LogCapture log;
  ui.tap(byText("Mar 2024: 1h 59m"));
  EXPECT_EQ(monthReportLines(log), (std::vector<std::string>{"MonthReportViewModel.init", "MonthReportView.init"}));
  // The report writes dates without leading zeros, unlike the day rows of the screen before, so
  // this text cannot be mistaken for one of those.
  EXPECT_TRUE(ui.exists(byText("3/15/24: 1h 45m")));
  EXPECT_TRUE(ui.exists(byText("3/9/24: 14m")));
  ui.tap(byText("Scales, 1h"));
  // Neither Etude's 45 minutes of the same day nor the 14 minutes of Scales on 9 March may appear.
  EXPECT_EQ(ui.texts(byKind(Kind::Text)), std::vector<std::string>{"Scales, 1h"}) << "only that item's events";
}

// A stored All Months (chosen in the practice list's sort menu) over five months of history:
// both detail screens open on it, offer it, and lead back to it after another segment.
TEST_F(HistoryTab, BothDetailsOpenedOnAllMonthsAlwaysOfferIt) {
  setEvents({event(at(2024, 3, 15, 9), "Scales", 45), event(at(2023, 11, 2, 9), "Etude", 20)});
  PreferredTimeRange::write(*defaults_, TimeRange::allMonths);
  auto& ui = show();
  EXPECT_EQ(menuTitle(), "All months");
  const std::vector<std::string> four{"7 Days", "30 Days", "12 Months", "All Months"};
  // The first finder is the practice-time card, recognised by its wording for all months, and the
  // second is the ranking card. The segments are checked again after 7 Days is chosen, because
  // losing the fourth one there would leave no way back to All Months.
  for (const auto& open : {byText("In total, you've practiced"), byId("TopExercisesOverviewView")}) {
    ui.tap(open);
    SCOPED_TRACE(bar().prop("title").get<std::string>());
    EXPECT_EQ(ui.texts(byKind(Kind::Segment)), four);
    EXPECT_EQ(ui.the(byKind(Kind::Picker)).prop("selectedIndex"), 3);
    ui.selectSegment(byKind(Kind::Picker), "7 Days");
    EXPECT_EQ(ui.texts(byKind(Kind::Segment)), four);
    ui.selectSegment(byKind(Kind::Picker), "All Months");
    EXPECT_EQ(ui.the(byKind(Kind::Picker)).prop("selectedIndex"), 3);
    ui.goBack();
  }
}

// One stored event of the year 1304 and one of 1e300 s: no card, bar, total or ranking counts
// them, and they do not make the history reach back far enough for All Months.
TEST_F(HistoryTab, EventsOfImplausibleDatesCountOnNoScreen) {
  // The 500 and 900 minutes are far larger than the 45 that count, so a leak of either event would
  // change every total checked here.
  setEvents({HistoryEvent{Date{1e300}, "Future", 500, std::nullopt, std::nullopt, Uuid::random()},
             event(at(2024, 3, 15, 9), "Scales", 45), event(at(1304, 6, 1), "Ancient", 900)});
  PreferredTimeRange::write(*defaults_, TimeRange::allMonths);
  auto& ui = show();
  EXPECT_EQ(menuEntries(), (std::vector<std::string>{"7 days", "30 days", "12 months"}));
  EXPECT_TRUE(ui.exists(byText("45 minutes")));
  const std::vector<ui::Match> charts = ui.find(byKind(Kind::Chart));
  ASSERT_EQ(charts.size(), 2u);
  // If the event of 1304 counted, the months from then to now would need more than 8,600 bars.
  EXPECT_EQ(charts[0].node->prop("bars").size(), 1u) << "the current month alone";
  EXPECT_EQ(charts[1].node->prop("bars").size(), 1u) << "Scales alone";

  ui.tap(byText("In total, you've practiced"));
  EXPECT_TRUE(ui.exists(byText("1 days")));
  EXPECT_EQ(ui.texts(byKind(Kind::Text).within(byKind(Kind::NavigationLink))),
            std::vector<std::string>{"Mar 2024: 45m"});
  ui.goBack();
  ui.tap(byId("TopExercisesOverviewView"));
  EXPECT_EQ(ui.the(byKind(Kind::Chart)).prop("bars").size(), 1u);
  EXPECT_EQ(ui.the(byKind(Kind::Chart)).prop("bars")[0]["x"], "Scales (45m)");
}

TEST_F(HistoryTab, TheAverageLineTurnsTheBarsGray) {
  setEvents({event(at(2024, 3, 9, 9), "Scales", 70)});
  auto& ui = show();
  ui.tap(byText("Over the last week you've practiced"));
  // Fetches the chart anew at each call and returns a copy of its properties, since a toggle
  // redraws the chart and an earlier copy would show the old state.
  const auto chart = [&] { return ui.the(byKind(Kind::Chart)).props(); };
  EXPECT_EQ(ui.the(byId("show_average")).prop("isOn"), false);
  EXPECT_TRUE(chart()["rules"].empty());
  // 9 March is the oldest of the seven days, so its bar is the last, at index 6.
  EXPECT_EQ(chart()["bars"][6]["y"], 70);
  EXPECT_EQ(chart()["bars"][6]["color"], ui::Color::accent().light().hex());

  ui.toggle(byId("show_average"));
  EXPECT_EQ(chart()["bars"][6]["color"], ui::Color::gray().light().hex());
  EXPECT_EQ(chart()["bars"][6]["opacity"], 0.3);
  ASSERT_EQ(chart()["rules"].size(), 1u);
  // The average divides by all seven days, the empty ones included: 70 / 7 = 10.
  EXPECT_EQ(chart()["rules"][0]["y"], 10.0) << "a seventh of the only day's minutes";
  EXPECT_EQ(chart()["rules"][0]["lineWidth"], 3);
  EXPECT_EQ(chart()["rules"][0]["annotation"]["text"], "Average: 10m");

  ui.toggle(byId("show_average"));
  EXPECT_TRUE(chart()["rules"].empty());
  EXPECT_EQ(chart()["bars"][6]["opacity"], 1.0);
}

TEST_F(HistoryTab, TheTopItemsDetailRanksEveryItemOfItsRange) {
  // Over 30 days the order is Scales 90, Piece 40, Etude 30. Piece was practised on 1 March, so it
  // drops out when the range becomes 7 days.
  setEvents({event(at(2024, 3, 15, 9), "Scales", 90), event(at(2024, 3, 14, 9), "Etude", 30),
             event(at(2024, 3, 1, 9), "Piece", 40)});
  auto& ui = show();
  ui.choose(byKind(Kind::Menu), {"30 days"});
  LogCapture log;
  ui.tap(byId("TopExercisesOverviewView"));
  EXPECT_EQ(detailLines(log), std::vector<std::string>{"TopExercisesDetailViewModel.init"});
  EXPECT_EQ(bar().prop("title"), "Most Practiced");
  EXPECT_EQ(ui.the(byKind(Kind::Picker)).prop("selectedIndex"), 1);
  const auto chart = [&] { return ui.the(byKind(Kind::Chart)).props(); };
  // Three bars at 44 each; the two left after the switch to 7 days make 88.
  EXPECT_EQ(chart()["height"], 132);
  EXPECT_EQ(chart()["bars"][0]["x"], "Scales (1h 30m)");
  EXPECT_EQ(chart()["bars"][2]["x"], "Etude (30m)");
  EXPECT_EQ(chart()["bars"][0]["color"], Palette::highlight().light().hex());
  std::vector<std::string> lengthLabels;
  // Kept in a variable because chart() returns a temporary: a loop straight over its marks would
  // go on reading them after the temporary was destroyed.
  const ui::Value props = chart();
  for (const auto& mark : props["yAxis"]["marks"]) lengthLabels.push_back(mark["label"]);
  // Steps of 20 minutes from zero to 100, the first step that covers the longest bar of 90.
  EXPECT_EQ(lengthLabels, (std::vector<std::string>{"0m", "20m", "40m", "1h", "1h 20m", "1h 40m"}));
  EXPECT_EQ(chart()["xAxis"]["marks"][1]["label"], "Piece (40m)");
  EXPECT_EQ(chart()["xAxis"]["marks"][1]["tick"], false);
  EXPECT_EQ(ui.texts(byKind(Kind::Text).within(byKind(Kind::ScrollView))),
            (std::vector<std::string>{"Most Practiced", "Scales"}));

  ui.selectSegment(byKind(Kind::Picker), "7 Days");
  EXPECT_EQ(chart()["height"], 88);
  EXPECT_EQ(stored(), "30") << "the screen's range is not stored";
  // The line logged on opening is still the only one, so the picker changed the range inside the
  // existing model.
  EXPECT_EQ(detailLines(log).size(), 1u) << "switching makes no model";
}

}  // namespace
}  // namespace tarn
