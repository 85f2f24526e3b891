/*
 * Builds launch environments from argument lists and checks what follows from them: whether UI
 * testing is on, which defaults store is opened and how fast ticks come. One exact argument
 * selects UI testing, which speeds up time thirtyfold and gives a launch its own store, named
 * after the clock's moment; other launches share the standard store. Temporary directories and
 * virtual clocks keep files and time under the test's control.
 */
#include "model/LaunchEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/dispatch/VirtualMainLoop.h"
#include "support/TemporaryDirectory.h"

namespace tarn {
namespace {

// The configuration keeps the address of `clock` and does not copy it, so the clock must outlive
// the environment made from it.
LaunchEnvironment::Configuration configuration(std::vector<std::string> arguments,
                                               const std::filesystem::path& directory,
                                               const Clock& clock) {
  return LaunchEnvironment::Configuration{std::move(arguments), directory, &clock};
}

TEST(LaunchEnvironment, OnlyTheExactArgumentSwitchesUITestingOn) {
  struct Case {
    std::vector<std::string> arguments;
    bool isUITesting;
  };
  // The argument may stand at a later position, but a different case, a prefix, a suffix or a
  // trailing space does not match. An empty list is accepted and means a normal launch.
  const Case cases[] = {
      {{"/usr/bin/tarn", "UI_TESTING"}, true},
      {{"/usr/bin/tarn", "--no-browser", "UI_TESTING"}, true},
      {{"/usr/bin/tarn"}, false},
      {{"/usr/bin/tarn", "ui_testing"}, false},
      {{"/usr/bin/tarn", "UI_TESTING=1"}, false},
      {{"/usr/bin/tarn", "--UI_TESTING"}, false},
      {{"/usr/bin/tarn", "UI_TESTING "}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "<none>" : c.arguments.back());
    LaunchEnvironment environment(LaunchEnvironment::Configuration{c.arguments, std::nullopt});
    EXPECT_EQ(environment.isUITesting(), c.isUITesting);
    EXPECT_EQ(environment.clockTimeScale(), c.isUITesting ? 30 : 1);
    // Scale and period belong together: 30 times the speed with a tick each 1/30 s still makes one
    // scaled second per tick.
    EXPECT_EQ(environment.tickPeriodSeconds(), c.isUITesting ? 1.0 / 30.0 : 1.0);
  }
}

TEST(LaunchEnvironment, UITestSuiteNamesCarryTheMomentWithAFraction) {
  struct Case {
    double secondsSince1970;
    const char* name;
  };
  // A whole number keeps ".0" and a large one is written without an exponent. The fractions used
  // are exact in binary, so no rounding digits show up in the names.
  const Case cases[] = {
      {1734550000.0, "UITests_1734550000.0"},
      {1734550000.125, "UITests_1734550000.125"},
      {1734550000.5, "UITests_1734550000.5"},
      {0.0, "UITests_0.0"},
      {-12.25, "UITests_-12.25"},
      {1e16, "UITests_10000000000000000.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LaunchEnvironment::uiTestSuiteName(Date::fromSecondsSince1970(c.secondsSince1970)), c.name);
  }
}

TEST(LaunchEnvironment, NormalLaunchesShareTheStandardSuiteAcrossRelaunches) {
  testing::TemporaryDirectory directory;
  VirtualClock clock(Date::fromSecondsSince1970(1734550000.0));
  {
    // The inner scope ends the first environment and its store before the second one opens the
    // same file.
    LaunchEnvironment first(configuration({"tarn"}, directory.path(), clock));
    DefaultsResult<std::shared_ptr<UserDefaults>> store = first.sharedUserDefaults();
    ASSERT_TRUE(store) << store.error().message;
    DefaultsResult<std::shared_ptr<UserDefaults>> again = first.sharedUserDefaults();
    ASSERT_TRUE(again);
    EXPECT_EQ(store->get(), again->get());  // opened once
    (*store)->setData("exercises", "[]");
  }
  EXPECT_TRUE(std::filesystem::exists(directory.path() / "standard.sqlite3"));
  LaunchEnvironment relaunch(configuration({"tarn"}, directory.path(), clock));
  DefaultsResult<std::shared_ptr<UserDefaults>> store = relaunch.sharedUserDefaults();
  ASSERT_TRUE(store);
  // The clock has not moved between the launches and the data is still found, under the fixed name
  // "standard".
  EXPECT_EQ((*store)->dataForKey("exercises"), "[]");
}

TEST(LaunchEnvironment, EveryUITestLaunchGetsAFreshSuite) {
  testing::TemporaryDirectory directory;
  VirtualClock clock(Date::fromSecondsSince1970(1734550000.5));
  LaunchEnvironment first(configuration({"tarn", "UI_TESTING"}, directory.path(), clock));
  DefaultsResult<std::shared_ptr<UserDefaults>> firstStore = first.sharedUserDefaults();
  ASSERT_TRUE(firstStore) << firstStore.error().message;
  (*firstStore)->setData("exercises", "[]");

  // A quarter of a second later is still the same whole second, 1734550000, so only the fraction,
  // .5 against .75, keeps the two suites apart.
  clock.advance(0.25);
  LaunchEnvironment second(configuration({"tarn", "UI_TESTING"}, directory.path(), clock));
  DefaultsResult<std::shared_ptr<UserDefaults>> secondStore = second.sharedUserDefaults();
  ASSERT_TRUE(secondStore);
  EXPECT_TRUE((*secondStore)->allKeys().empty());

  EXPECT_TRUE(std::filesystem::exists(directory.path() / "UITests_1734550000.5.sqlite3"));
  EXPECT_TRUE(std::filesystem::exists(directory.path() / "UITests_1734550000.75.sqlite3"));
  // A UI test launch must not create or touch the store of normal launches.
  EXPECT_FALSE(std::filesystem::exists(directory.path() / "standard.sqlite3"));
}

TEST(LaunchEnvironment, AStoreThatCannotBeOpenedIsAnErrorForEveryCaller) {
  testing::TemporaryDirectory directory;
  // The temporary stream closes at the end of the statement, leaving a regular file where the
  // environment expects a directory.
  std::ofstream(directory.path() / "not-a-directory") << "x";
  LaunchEnvironment environment(
      configuration({"tarn"}, directory.path() / "not-a-directory", Clock::system()));
  DefaultsResult<std::shared_ptr<UserDefaults>> store = environment.sharedUserDefaults();
  ASSERT_FALSE(store);
  EXPECT_NE(store.error().message.find("is not a directory"), std::string::npos) << store.error().message;
  DefaultsResult<std::shared_ptr<UserDefaults>> again = environment.sharedUserDefaults();
  ASSERT_FALSE(again);
  // A later call reports the same error as the first, so callers need not care who asked first.
  EXPECT_EQ(again.error(), store.error());
}

TEST(LaunchEnvironment, TicksComeOnePeriodAfterSubscribingThirtyTimesFasterUnderUITesting) {
  VirtualMainLoop loop;
  LaunchEnvironment normal(LaunchEnvironment::Configuration{{"tarn"}, std::nullopt});
  LaunchEnvironment uiTesting(LaunchEnvironment::Configuration{{"tarn", "UI_TESTING"}, std::nullopt});
  const Date start = loop.now();
  std::vector<double> normalTicks;
  int uiTicks = 0;
  Cancellable normalSubscription =
      normal.makeTickPublisher().sink([&](Date now) { normalTicks.push_back(now - start); });
  Cancellable uiSubscription = uiTesting.makeTickPublisher().sink([&](Date) { ++uiTicks; });
  // Runs what is due without moving time; subscribing alone delivers no tick.
  loop.drain();
  EXPECT_TRUE(normalTicks.empty());
  EXPECT_EQ(uiTicks, 0);
  // Half of the UI testing period of 1/30 s, so even the fast publisher is not due yet.
  loop.advance(1.0 / 60.0);
  EXPECT_EQ(uiTicks, 0);
  // Completes the first second: 30 periods of 1/30 s for UI testing and one period for the normal
  // environment.
  loop.advance(1.0 - 1.0 / 60.0);
  EXPECT_EQ(uiTicks, 30);
  loop.advance(1.0);
  EXPECT_EQ(normalTicks, (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(uiTicks, 60);

  // Cancelling stops this subscription only: its count stays at 60 while the normal one gets its
  // third tick.
  uiSubscription.cancel();
  loop.advance(1.0);
  EXPECT_EQ(uiTicks, 60);
  EXPECT_EQ(normalTicks.size(), 3u);
}

}  // namespace
}  // namespace tarn
