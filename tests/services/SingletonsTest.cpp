/*
 * Builds the whole container of services and checks what is stored, in which order it is built,
 * and what happens when the store cannot be opened. Launch tests go through a launch environment
 * to SQLite files in a temporary directory, so a second launch in the same test meets what the
 * first one left behind. The order test uses an in-memory store that logs its accesses, and reads
 * the sequence back from the captured console. Time comes from a virtual clock that these tests
 * move by hand.
 */
#include "services/Singletons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "model/PracticeSession.h"
#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/foundation/Log.h"
#include "services/SingletonsAccessor.h"
#include "support/TemporaryDirectory.h"

namespace tarn {
namespace {

/// An in-memory store that writes every key it is asked about to the console log, so a test sees
/// the stores' reads and writes in one sequence with the metronome's own log lines.
class TracingDefaults final : public UserDefaults {
 protected:
  std::optional<DefaultsValue> readValue(std::string_view key) const override {
    // Logged before the lookup, so a key that is absent leaves a trace too; the order test depends
    // on this, because its store starts empty.
    trace("read", key);
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }
  bool hasValue(std::string_view key) const override {
    trace("read", key);
    return values_.find(key) != values_.end();
  }
  Dictionary readAll() const override {
    trace("read", "*");
    return values_;
  }
  std::vector<std::string> readKeys() const override {
    // Reads of the whole store have no single key, so they are logged under "*".
    trace("read", "*");
    std::vector<std::string> keys;
    for (const auto& entry : values_) keys.push_back(entry.first);
    return keys;
  }
  // A change without a value removes its key, and removing an absent key does nothing. The empty
  // result means the save succeeded; this store never reports a failure.
  std::optional<SaveFailure> commit(const Changes& changes) override {
    for (const auto& [key, value] : changes) {
      trace("write", key);
      if (value) {
        values_.insert_or_assign(key, *value);
      } else if (const auto found = values_.find(key); found != values_.end()) {
        values_.erase(found);
      }
    }
    return std::nullopt;
  }

 private:
  static void trace(std::string_view what, std::string_view key) {
    // The order test picks out these lines by the "defaults: " prefix and compares their full
    // text, so the wording here and there must change together.
    log::console("defaults: " + std::string(what) + " " + std::string(key));
  }
  Dictionary values_;
};

class SingletonsTest : public ::testing::Test {
 protected:
  Singletons::Options options() { return {&loop_.virtualClock(), audio::OutputChoice::Offline}; }

  LaunchEnvironment::Configuration launch(std::vector<std::string> arguments) {
    LaunchEnvironment::Configuration configuration;
    configuration.arguments = std::move(arguments);
    // Every launch in one test gets the same directory and clock, which is what makes a second
    // call a relaunch over the first one's files.
    configuration.dataDirectory = directory_.path();
    configuration.clock = &loop_.virtualClock();
    return configuration;
  }

  std::unique_ptr<Singletons> build(LaunchEnvironment& environment) {
    auto singletons = Singletons::make(environment, options());
    if (!singletons) {
      // ADD_FAILURE rather than an ASSERT, which cannot be used in a function that returns a
      // value. The test goes on after it, so callers must check for null before using the result.
      ADD_FAILURE() << singletons.error().message;
      return nullptr;
    }
    return std::move(singletons.value());
  }

  std::vector<std::string> suiteFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory_.path())) {
      const auto name = entry.path().filename().string();
      // The extension must match exactly, so SQLite's side files, such as "standard.sqlite3-wal",
      // are not counted as suites.
      if (entry.path().extension() == ".sqlite3") names.push_back(name);
    }
    // Directory iteration has no specified order; sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  /// Records a two-minute session of `item` that ended now, and a note.
  void practise(Singletons& singletons, const Exercise& item) {
    const Date now = loop_.now();
    singletons.history()->recordSession(
        PracticeSession{now - 120.0, item, 120, PracticeSession::SessionType::stopwatch});
    // A failed ASSERT here leaves only this helper, not the test that called it.
    ASSERT_TRUE(singletons.notes().addNote("slow down in bar 12", item, now).has_value());
  }

  VirtualMainLoop loop_{VirtualMainLoop::kDefaultStart + 12 * 3600.0};  // midday: today has room
  LogCapture log_;
  testing::TemporaryDirectory directory_;
};

TEST_F(SingletonsTest, BuildsOverTheStandardSuiteAndFindsItsRecordsAtTheNextLaunch) {
  Exercise item;
  {
    // The inner scope ends the first launch: the container is destroyed, then its environment,
    // before the relaunch opens the same suite.
    LaunchEnvironment environment(launch({"tarn"}));
    auto singletons = build(environment);
    ASSERT_NE(singletons, nullptr);
    EXPECT_EQ(suiteFiles(), (std::vector<std::string>{"standard.sqlite3"}));

    ASSERT_EQ(singletons->exercises()->items().size(), 1u);
    item = singletons->exercises()->items().front();
    EXPECT_EQ(item.name, "Untitled practice");
    EXPECT_TRUE(singletons->dailyLog()->practiceSessions().empty());
    EXPECT_TRUE(singletons->history()->events().empty());
    EXPECT_FALSE(singletons->metronome()->isPlaying());
    EXPECT_EQ(singletons->metronome()->tempoBPM(), 120.0);
    EXPECT_EQ(singletons->notes().userDefaults(), singletons->userDefaults());

    practise(*singletons, item);
  }

  LaunchEnvironment relaunch(launch({"tarn"}));
  auto singletons = build(relaunch);
  ASSERT_NE(singletons, nullptr);
  EXPECT_EQ(singletons->exercises()->items(), std::vector<Exercise>{item})
      << "the stored item is loaded, not made again";
  ASSERT_EQ(singletons->dailyLog()->practiceSessions().size(), 1u);
  EXPECT_EQ(singletons->dailyLog()->practiceSessions().front().exercise, item);
  ASSERT_EQ(singletons->history()->events().size(), 1u);
  // The 120 seconds recorded by practise come back as 2, so an event's practice time is in
  // minutes.
  EXPECT_EQ(singletons->history()->events().front().practiceTime, 2);
  const auto notes = singletons->notes().loadNotes(item);
  ASSERT_TRUE(notes.has_value());
  ASSERT_EQ(notes->size(), 1u);
  EXPECT_EQ(notes->front().value, "slow down in bar 12");
}

TEST_F(SingletonsTest, UnderUITestingEveryLaunchGetsAFreshSuite) {
  // Worked out from the same virtual time the launch sees, so it has to be taken before the clock
  // is advanced.
  const std::string firstSuite = LaunchEnvironment::uiTestSuiteName(loop_.now()) + ".sqlite3";
  Exercise firstItem;
  {
    LaunchEnvironment environment(launch({"tarn", "UI_TESTING"}));
    auto singletons = build(environment);
    ASSERT_NE(singletons, nullptr);
    EXPECT_EQ(suiteFiles(), (std::vector<std::string>{firstSuite}));
    ASSERT_EQ(singletons->exercises()->items().size(), 1u);
    firstItem = singletons->exercises()->items().front();
    EXPECT_EQ(firstItem.name, "Untitled practice");
    EXPECT_TRUE(singletons->dailyLog()->practiceSessions().empty());
    EXPECT_TRUE(singletons->history()->events().empty());
    practise(*singletons, firstItem);
  }

  // The suite's name comes from the time, and the virtual clock stands still by itself; without
  // this step the second launch would get the first one's name.
  loop_.advance(1.5);
  const std::string secondSuite = LaunchEnvironment::uiTestSuiteName(loop_.now()) + ".sqlite3";
  LaunchEnvironment relaunch(launch({"tarn", "UI_TESTING"}));
  auto singletons = build(relaunch);
  ASSERT_NE(singletons, nullptr);
  EXPECT_EQ(suiteFiles(), (std::vector<std::string>{firstSuite, secondSuite}))
      << "a new suite, and never the standard one";
  ASSERT_EQ(singletons->exercises()->items().size(), 1u);
  EXPECT_EQ(singletons->exercises()->items().front().name, "Untitled practice");
  EXPECT_NE(singletons->exercises()->items().front().id, firstItem.id);
  EXPECT_TRUE(singletons->dailyLog()->practiceSessions().empty());
  EXPECT_TRUE(singletons->history()->events().empty());
  EXPECT_FALSE(singletons->notes().loadNotes(firstItem).has_value());
}

TEST_F(SingletonsTest, BuildsTheStoresThenTheMetronomeInOrder) {
  auto singletons = Singletons::make(std::make_shared<TracingDefaults>(), options());

  // One line per step: the store's first access of each key, and the metronome's click buffers.
  std::vector<std::string> steps;
  // Keeps the first occurrence of each step and drops unrelated lines. Two "defaults: read
  // exercises" lines count once, at the earlier place, and all "Buffer: " lines collapse into one
  // "metronome".
  for (const auto& line : log_.consoleLines()) {
    std::string step;
    if (line.rfind("defaults: ", 0) == 0) step = line;
    if (line.rfind("Buffer: ", 0) == 0) step = "metronome";
    if (step.empty() || std::find(steps.begin(), steps.end(), step) != steps.end()) continue;
    steps.push_back(step);
  }
  const auto position = [&](const std::string& step) {
    const auto found = std::find(steps.begin(), steps.end(), step);
    // A missing step is reported but does not stop the test; the position returned is then
    // steps.size(), one past the last real step.
    EXPECT_NE(found, steps.end()) << step << " never happened";
    return found - steps.begin();
  };
  const auto dailyLog = position("defaults: read DailyLog.practiceSessions");
  const auto archive = position("defaults: read archive.items");
  const auto items = position("defaults: read exercises");
  // The store starts empty, so the default exercise is written after the read finds nothing, and
  // before the history is first read.
  const auto defaultItem = position("defaults: write exercises");
  const auto history = position("defaults: read history.events");
  const auto metronome = position("metronome");
  EXPECT_LT(dailyLog, archive);
  EXPECT_LT(archive, items);
  EXPECT_LT(items, defaultItem);
  EXPECT_LT(defaultItem, history);
  EXPECT_LT(history, metronome);
  // Being last among the distinct steps means that no key is touched for the first time after the
  // metronome starts its buffers.
  EXPECT_EQ(metronome, static_cast<long>(steps.size()) - 1)
      << "the notes store reads nothing when built";

  EXPECT_EQ(singletons->exercises()->items().size(), 1u);
  EXPECT_EQ(singletons->metronome()->tempoBPM(), 120.0);
}

TEST_F(SingletonsTest, AStoreThatCannotBeOpenedIsAnErrorAndBuildsNothing) {
  const auto file = directory_.path() / "not-a-directory";
  // An ordinary file stands where the data directory should be, so no suite can be created beneath
  // it.
  std::ofstream(file) << "x";
  LaunchEnvironment::Configuration configuration = launch({"tarn"});
  configuration.dataDirectory = file;
  LaunchEnvironment environment(std::move(configuration));

  // Calls make directly, since build would record the expected error as a test failure.
  auto singletons = Singletons::make(environment, options());

  ASSERT_FALSE(singletons);
  EXPECT_NE(singletons.error().message.find("not-a-directory"), std::string::npos)
      << singletons.error().message;
  EXPECT_TRUE(log_.consoleLines().empty()) << "no store and no metronome were built";
}

// Supplies only the container; the shortcuts under test are inherited from SingletonsAccessor. It
// keeps a reference, so the container must outlive it.
class SpyAccessor final : public SingletonsAccessor {
 public:
  explicit SpyAccessor(const Singletons& singletons) : singletons_(singletons) {}
  const Singletons& singletons() const override { return singletons_; }

 private:
  const Singletons& singletons_;
};

TEST_F(SingletonsTest, EveryAccessorShortcutIsTheContainersOwnService) {
  auto singletons = Singletons::make(std::make_shared<TracingDefaults>(), options());
  const SpyAccessor accessor(*singletons);
  EXPECT_EQ(&accessor.singletons(), singletons.get());
  EXPECT_EQ(accessor.userDefaults(), singletons->userDefaults());
  EXPECT_EQ(accessor.history(), singletons->history());
  // The notes service is compared through the store it holds, the others directly.
  EXPECT_EQ(accessor.notes().userDefaults(), singletons->userDefaults());
  EXPECT_EQ(accessor.dailyLog(), singletons->dailyLog());
  EXPECT_EQ(accessor.exercises(), singletons->exercises());
  EXPECT_EQ(accessor.metronome(), singletons->metronome());
}

}  // namespace
}  // namespace tarn
