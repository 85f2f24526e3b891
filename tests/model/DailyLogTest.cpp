/*
 * Runs DailyLog against a settings store and a clock that the tests control. Sessions are planted
 * in the store as JSON, a log is built on top, and both its list in memory and the stored text are
 * checked after each operation. The two can differ: loading filters the list but leaves the stored
 * value alone until something writes. Renaming is queued, so its effect shows after drain() and
 * not before.
 */
#include "model/DailyLog.h"

#include <gtest/gtest.h>

#include "model/StoreTestSupport.h"

namespace tarn {
namespace {

using Type = PracticeSession::SessionType;

class DailyLogStore : public testing::StoreTest {
 protected:
  // The clock must be set before a log is built, since the log works out today's sessions from it
  // while loading.
  DailyLogStore() { clock().set(kNoon); }

  PracticeSession session(Date start, const Exercise& item, std::int64_t seconds,
                          Type type = Type::timer) {
    return PracticeSession{start, item, seconds, type};
  }
  // Writes around DailyLog, so a test can plant entries that loading would drop, such as
  // yesterday's sessions or ones of 2 seconds.
  void store(const DailyLog::List& sessions) {
    defaults().setData(DailyLog::kKey, encodeJsonText(sessions).value());
  }
  // A missing key reads as an empty list, so this also works before the first write.
  DailyLog::List stored() {
    return decodeJsonText<DailyLog::List>(defaults().dataForKey(DailyLog::kKey).value_or("[]")).value();
  }

  // 2024-03-09 12:00:00 UTC.
  static constexpr Date kNoon = Date{731764800.0};
  // 43,200 seconds before kNoon, so sessions dated from here up to kNoon count as today's.
  static constexpr Date kMidnight = Date{731721600.0};
  const Exercise scales_{"Scales", Uuid::random()};
  const Exercise etude_{"Etude", Uuid::random()};
};

TEST_F(DailyLogStore, LoadingKeepsTodaysSessionsAndLeavesTheStoredValueUntilTheNextWrite) {
  const DailyLog::List all = {
      session(kNoon - 86400, scales_, 300),       // yesterday
      session(kMidnight - 20, scales_, 20),       // started before midnight, ended after it
      session(kNoon - 3600, etude_, 120),         // today
  };
  store(all);
  auto log = std::make_shared<DailyLog>(defaults_, clock());
  // The start date decides the day: the session begun 20 seconds before midnight is dropped along
  // with yesterday's, which leaves all[2].
  EXPECT_EQ(log->practiceSessions(), DailyLog::List{all[2]});
  EXPECT_EQ(stored(), all);

  log->pruneToToday();
  EXPECT_EQ(stored(), DailyLog::List{all[2]}) << "pruning writes the list even when nothing is dropped";

  // The new log gets its store from relaunch() and shares no object with the first one, so the
  // list it shows has come through storage.
  auto relaunched = std::make_shared<DailyLog>(relaunch(), clock());
  EXPECT_EQ(relaunched->practiceSessions(), DailyLog::List{all[2]});
}

TEST_F(DailyLogStore, SessionsUnderThreeSecondsAreSkippedOnLoad) {
  store({session(kNoon - 100, scales_, 2), session(kNoon - 50, scales_, 3),
         session(kNoon - 10, scales_, -40)});
  // The limit itself is kept: 3 seconds stays, while 2 and the negative -40 are left out.
  auto log = std::make_shared<DailyLog>(defaults_, clock());
  EXPECT_EQ(log->practiceSessions(), DailyLog::List{session(kNoon - 50, scales_, 3)});
}

TEST_F(DailyLogStore, AppendingPublishesThenStores) {
  auto log = std::make_shared<DailyLog>(defaults_, clock());
  std::vector<std::size_t> sizes;
  Cancellable subscription =
      log->practiceSessionsPublisher().sink([&](const DailyLog::List& list) { sizes.push_back(list.size()); });
  log->appendSession(session(kNoon - 60, scales_, 60));
  // Subscribing delivers the current, empty list at once, which is the 0; the append then delivers
  // the 1.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(stored().size(), 1u);
}

TEST_F(DailyLogStore, RemovingSessionsMatchesNameAndId) {
  const Exercise renamedScales = scales_.renamed("Scales in thirds");
  store({session(kNoon - 600, scales_, 60), session(kNoon - 300, etude_, 60)});
  auto log = std::make_shared<DailyLog>(defaults_, clock());
  log->removeSessions(renamedScales);
  EXPECT_EQ(log->practiceSessions().size(), 2u) << "the sessions carry the old name";
  log->removeSessions(scales_);
  EXPECT_EQ(log->practiceSessions(), DailyLog::List{session(kNoon - 300, etude_, 60)});
  EXPECT_EQ(stored(), log->practiceSessions());
}

TEST_F(DailyLogStore, RenamingRunsOnTheMainQueueMatchesTheIdAndChangesOnlyTheName) {
  const Exercise otherScales{"Scales", Uuid::random()};  // same name, another item
  const DailyLog::List before = {session(kNoon - 900, scales_, 300, Type::timer),
                                 session(kNoon - 600, otherScales, 120, Type::stopwatch),
                                 session(kNoon - 300, etude_, 60, Type::stopwatch)};
  store(before);
  auto log = std::make_shared<DailyLog>(defaults_, clock());
  // Moves the clock away from every session date, so a rename that stamped the current time would
  // fail the comparison below.
  clock().advance(30);

  log->renameExercise(scales_, "Scales in thirds");
  EXPECT_EQ(log->practiceSessions(), before) << "nothing changes before the main queue runs";
  drain();

  DailyLog::List want = before;
  // Just the first entry changes. otherScales has the same name but another id, so matching by
  // name would wrongly rename want[1] as well.
  want[0].exercise.name = "Scales in thirds";  // same date, seconds and type
  EXPECT_EQ(log->practiceSessions(), want);
  auto relaunched = std::make_shared<DailyLog>(relaunch(), clock());
  EXPECT_EQ(relaunched->practiceSessions(), want);
}

TEST_F(DailyLogStore, RenamingToAnEmptyNameOrAfterTheLogIsGoneChangesNothing) {
  const DailyLog::List before = {session(kNoon - 900, scales_, 300)};
  store(before);
  auto log = std::make_shared<DailyLog>(defaults_, clock());
  log->renameExercise(scales_, "");
  drain();
  EXPECT_EQ(log->practiceSessions(), before);

  log->renameExercise(scales_, "Gone");
  // Destroys the log while the rename is still queued. The queued work must neither keep the log
  // alive to finish the write nor touch it once it is gone.
  log.reset();
  drain();
  EXPECT_EQ(stored(), before);
}

TEST_F(DailyLogStore, AnUnreadableStoredLogIsKeptAsideAtTheNextWrite) {
  defaults().setData(DailyLog::kKey, R"([{"date":1}])");
  auto log = std::make_shared<DailyLog>(defaults_, clock());
  EXPECT_TRUE(log->practiceSessions().empty());
  // Loading alone leaves the store untouched. The old text is copied to the second key just before
  // the first write would overwrite it, so nothing is lost.
  EXPECT_FALSE(defaults().contains("DailyLog.practiceSessions.unreadable"));
  log->appendSession(session(kNoon - 60, scales_, 60));
  EXPECT_EQ(defaults().dataForKey("DailyLog.practiceSessions.unreadable"), R"([{"date":1}])");
  EXPECT_EQ(stored().size(), 1u);
}

}  // namespace
}  // namespace tarn
