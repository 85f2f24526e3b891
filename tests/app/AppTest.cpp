/*
 * Starts the real App on a virtual clock with an offline metronome, then checks the audio session,
 * the bars, the tabs and the automatic opening of a lone item. Stored values are seeded before the
 * app is made, because the stores read their keys when they are built. Results are read from the
 * driver's nodes, the navigation depth and the captured log. The audio session and the bar proxy
 * are shared between tests, so what a test changes or compares there is reset by hand.
 */
#include "app/App.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "app/BarAppearance.h"
#include "model/DailyLog.h"
#include "model/Exercises.h"
#include "platform/audio/AudioSession.h"
#include "platform/foundation/Log.h"

namespace tarn {
namespace {

using ui::byId;
using ui::byKind;
using ui::byText;
using ui::Kind;

struct AppStartUp : testing::AppFixture {
  LogCapture log;

  // The session outlives the fixture, so both injected refusals are lifted here, even after a test
  // that stopped early; otherwise the next app would start with a refused session.
  ~AppStartUp() override {
    audio::AudioSession::shared().setFailure(audio::AudioSession::Operation::SetCategory, std::nullopt);
    audio::AudioSession::shared().setFailure(audio::AudioSession::Operation::SetActive, std::nullopt);
  }
  // Gives the position of the first equal line, or the number of lines when there is none. The
  // start-up test uses that second case to show that no list model exists yet.
  std::size_t indexOf(const std::string& line) const {
    const auto lines = log.consoleLines();
    return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
  }
  // Requires launch() first, since the driver is null until then.
  std::int64_t depth() const { return driver->the(byKind(Kind::NavigationStack)).prop("depth").get<std::int64_t>(); }
};

TEST_F(AppStartUp, RunsTheStepsInOrderAndLeavesTheSessionUnmixed) {
  // Drops the steps recorded by earlier apps, so that the comparison below sees this start-up
  // alone.
  BarAppearance::proxy().log.clear();
  makeApp();
  auto& session = audio::AudioSession::shared();
  EXPECT_EQ(session.category(), audio::AudioSession::Category::Playback);
  EXPECT_EQ(session.options(), audio::AudioSession::Options::None) << "the metronome had set mixing";
  EXPECT_TRUE(session.isActive());
  EXPECT_TRUE(app->isReceivingRemoteControlEvents());
  EXPECT_TRUE(log.systemLines().empty());

  using Step = BarAppearance::Proxy::Step;
  const auto& proxy = BarAppearance::proxy();
  EXPECT_EQ(proxy.log, (std::vector<Step>{Step::NavigationCompact, Step::NavigationScrollEdge, Step::NavigationStandard,
                                          Step::ConfigureCompact, Step::ConfigureScrollEdge, Step::ConfigureStandard,
                                          Step::TabScrollEdge, Step::TabStandard}));
  using Background = BarAppearance::NavigationBar::Background;
  EXPECT_EQ(proxy.navigationScrollEdge->background, Background::Transparent);
  EXPECT_EQ(proxy.navigationStandard->background, Background::Default);
  EXPECT_EQ(proxy.tabStandard->inlineLayout.selected.titleColor, ui::Color::accent());
  EXPECT_EQ(proxy.tabStandard->compactInlineLayout.normal.iconColor, ui::Color::gray());

  // No view model exists before the window's content is installed.
  EXPECT_EQ(indexOf("PracticeListViewModel.init"), log.consoleLines().size());
  auto& ui = launch();
  // This also fails when the list model's line is missing: its index would then be the line count,
  // and no index is greater than that.
  EXPECT_LT(indexOf("PracticeListViewModel.init"), indexOf("MetronomeViewModel.init"));
  EXPECT_EQ(ui.the(byKind(Kind::TabView)).prop("selectedIndex"), 0);
  EXPECT_EQ(ui.texts(byKind(Kind::Tab)), (std::vector<std::string>{"Practice", "History", "Thanks"}));
  EXPECT_EQ(ui.the(byId("history_tab")).prop("systemImage"), "text.book.closed");
  EXPECT_EQ(ui.the(byId("practice_tab")).prop("systemImage"), "metronome");
}

TEST_F(AppStartUp, ARefusedAudioSessionIsLoggedOnceAndTheTabsStillShow) {
  for (auto refused : {audio::AudioSession::Operation::SetCategory, audio::AudioSession::Operation::SetActive}) {
    SCOPED_TRACE(refused == audio::AudioSession::Operation::SetCategory ? "category" : "activation");
    log.clear();
    audio::AudioSession::shared().setFailure(refused, "session busy");
    // The driver and host go before the app they show. Dropping the app matters too: launch()
    // makes one only when there is none, so a kept app would never meet the refusal.
    driver.reset();
    host.reset();
    app.reset();
    launch();
    // The same single line is expected whichever of the two steps is refused.
    EXPECT_EQ(log.systemLines(), std::vector<std::string>{"Failed to set audio session category.  Error: session busy"});
    EXPECT_FALSE(app->isReceivingRemoteControlEvents());
    EXPECT_TRUE(driver->exists(byId("practice_tab")));
    // Lifted before the next pass, so that each pass meets only its own refusal.
    audio::AudioSession::shared().setFailure(refused, std::nullopt);
  }
}

TEST_F(AppStartUp, TheOnlyActiveItemOpensAHundredMillisecondsAfterLaunchOnce) {
  const Exercise scales = item("Scales");
  seed(Exercises::kItemsKey, std::vector<Exercise>{scales});
  // Two archived items beside the active one show that the archive does not count towards "only".
  seed(Exercises::kArchiveKey, std::vector<Exercise>{item("Old"), item("Older")});
  auto& ui = launch();
  EXPECT_EQ(depth(), 0);
  // 0.099 s is 99 ms, just short of the wait; the further 0.002 s below makes 101 ms, just past
  // it.
  ui.advance(0.099);
  EXPECT_EQ(depth(), 0);
  ui.advance(0.002);
  EXPECT_EQ(depth(), 1);
  EXPECT_EQ(ui.the(byKind(Kind::NavigationBar)).prop("title"), "Scales");

  ui.goBack();
  ui.selectTab("history_tab");
  ui.selectTab("practice_tab");
  ui.advance(1);
  EXPECT_EQ(depth(), 0) << "the launch push happens once";
}

TEST_F(AppStartUp, LeavingThePracticeTabDuringTheWaitDoesNotStopThePush) {
  seed(Exercises::kItemsKey, std::vector<Exercise>{item("Scales")});
  auto& ui = launch();
  ui.advance(0.05);
  ui.selectTab("thanks_tab");
  // The two steps of 0.05 s add up to the 0.1 s wait, so the push falls due while another tab is
  // selected.
  ui.advance(0.05);
  ui.selectTab("practice_tab");
  ui.advance(0.2);
  EXPECT_EQ(depth(), 1);
}

TEST_F(AppStartUp, ARowTappedDuringTheWaitIsTheOnlyScreenPushed) {
  seed(Exercises::kItemsKey, std::vector<Exercise>{item("Scales")});
  auto& ui = launch();
  ui.advance(0.05);
  ui.tap(byText("Scales"));
  ASSERT_EQ(depth(), 1);
  // Brings the total to 0.15 s, past the moment at which the launch push would have come.
  ui.advance(0.1);
  EXPECT_EQ(depth(), 1) << "the launch push does not stack a second practice screen";
  const auto lines = log.consoleLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "PracticeViewModel.init"), 1);
  ui.goBack();
  ui.advance(1);
  EXPECT_EQ(depth(), 0) << "the launch value is spent";
}

TEST_F(AppStartUp, NothingOpensWithoutExactlyOneActiveItem) {
  // Zero and two are the neighbours of the one count that opens an item.
  for (std::size_t count : {0U, 2U}) {
    SCOPED_TRACE(count);
    std::vector<Exercise> items;
    for (std::size_t index = 0; index < count; ++index) items.push_back(item("Item " + std::to_string(index)));
    // The environment is kept between passes, so this replaces the items seeded by the pass
    // before, and the app made below reads the new list.
    seed(Exercises::kItemsKey, items);
    driver.reset();
    host.reset();
    app.reset();
    auto& ui = launch();
    ui.advance(1);
    EXPECT_EQ(depth(), 0);
  }
}

TEST_F(AppStartUp, AnItemAddedAfterLaunchNeverOpensByItself) {
  // An empty stored list is not the same as no list: without the key, start-up would add its
  // default item, and that would be a lone active item.
  seed(Exercises::kItemsKey, std::vector<Exercise>{});
  auto& ui = launch();
  app->singletons().exercises()->setItems({item("Scales")});
  ui.selectTab("history_tab");
  ui.selectTab("practice_tab");
  ui.advance(1);
  EXPECT_EQ(depth(), 0);
}

TEST_F(AppStartUp, TheTabsPruneYesterdaysSessionsAsTheyAppear) {
  const Exercise scales = item("Scales");
  // Made without a window, so the sessions can be put in the log before any tab appears; launch()
  // then keeps this app.
  makeApp();
  // Sessions of yesterday stay in the log until it is pruned (the log was loaded at start-up).
  app->singletons().dailyLog()->setPracticeSessions({session(scales, 60, kDay), session(scales, 90)});
  launch();
  // Reads the stored value rather than the log in memory, which shows that the pruning was
  // written: of the 60-second and 90-second sessions only today's 90 is left.
  const auto stored = decodeJsonText<std::vector<PracticeSession>>(*store().dataForKey(DailyLog::kKey));
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored.value().size(), 1U);
  EXPECT_EQ(stored.value()[0].seconds, 90);
}

TEST_F(AppStartUp, OpenedUrlsAreOnlyLogged) {
  launch();
  log.clear();
  app->openURL("tarn://open?item=1");
  EXPECT_EQ(log.consoleLines(), std::vector<std::string>{"launching app, unhandled url: tarn://open?item=1"});
}

TEST_F(AppStartUp, UiTestingStartsOnAFreshSuite) {
  // Has to come before seed(), which builds the environment from the arguments as they are then.
  arguments.push_back("UI_TESTING");
  seed(Exercises::kItemsKey, std::vector<Exercise>{item("Stored")});
  // Every launch under UI_TESTING opens a suite of its own, named by the moment it starts: a
  // later launch does not see what an earlier one stored.
  environment.reset();
  // With the environment dropped, launch() builds a second one; moving the clock on by a second
  // gives it another starting moment, and so another suite name.
  loop.advance(1);
  launch();
  // The default item of a first launch, not "Stored", shows that the new suite began empty.
  EXPECT_EQ(itemNames(), std::vector<std::string>{"Untitled practice"});
}

}  // namespace
}  // namespace tarn
