/*
 * Renames an exercise through a History and the DailyLog it is built on, and checks the lists in
 * memory, the stored text and the completion. A rename only queues work: nothing is visible until
 * drain() runs the queues, after which the log changes, then the events, and the completion comes
 * last. The fixture's stored() reads the saved text back, so a test can compare it with the list
 * in memory. One test uses a recording defaults object instead, to see which writes are committed
 * together.
 */
#include <gtest/gtest.h>

#include "model/History.h"
#include "model/StoreTestSupport.h"
#include "support/RecordingDefaults.h"

namespace tarn {
namespace {

class HistoryRename : public testing::StoreTest {
 protected:
  HistoryRename() {
    clock().set(Date{731764800.0});  // 2024-03-09 12:00:00 UTC
    dailyLog_ = std::make_shared<DailyLog>(defaults_, clock());
    history_ = std::make_shared<History>(*dailyLog_, defaults_, clock());
  }

  History::List stored() {
    // A missing key is read as the JSON text null, and text that does not decode gives an empty
    // list, so an empty result alone does not tell the two apart.
    return decodeJsonText<std::vector<HistoryEvent>>(defaults().dataForKey(History::kKey).value_or("null"))
        .valueOr(std::vector<HistoryEvent>{});
  }
  static std::vector<std::string> names(const History::List& events) {
    std::vector<std::string> result;
    for (const HistoryEvent& event : events) result.push_back(event.exerciseName);
    return result;
  }

  // The events below carry random ids of their own and only the name "Scales", so a rename finds
  // them by name and not by this id.
  const Exercise scales_{"Scales", Uuid::random()};
  // The history is built on a reference to the log. Declared in this order, history_ is destroyed
  // before the log it refers to.
  std::shared_ptr<DailyLog> dailyLog_;
  std::shared_ptr<History> history_;
};

TEST_F(HistoryRename, RenamesEveryEventOfTheNameKeepingDateMinutesAndThumbs) {
  // Newest first, with the other item between the two matches, so a rename that reorders the list
  // or stops at the first match fails.
  const History::List before = {
      HistoryEvent{Date{3000}, "Scales", 12, 2, 1, Uuid::random()},
      HistoryEvent{Date{2000}, "Etude", 5, std::nullopt, std::nullopt, Uuid::random()},
      HistoryEvent{Date{1000}, "Scales", 7, std::nullopt, std::nullopt, Uuid::random()},
  };
  history_->setEvents(before);
  bool completed = false;
  history_->renameExercise(scales_, "Scales in thirds", [&] {
    completed = true;
    // Evaluated inside the completion, this fails if the completion runs before the renamed list
    // is written.
    EXPECT_EQ(stored(), history_->events()) << "the completion runs after the save";
  });
  EXPECT_EQ(history_->events(), before) << "nothing changes before the queues run";
  drain();

  ASSERT_TRUE(completed);
  const History::List& after = history_->events();
  EXPECT_EQ(names(after), (std::vector<std::string>{"Scales in thirds", "Etude", "Scales in thirds"}));
  // Positions 0 and 2 held "Scales"; position 1, "Etude", is compared whole further down, its id
  // included.
  for (std::size_t index : {0u, 2u}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(after[index].date, before[index].date);
    EXPECT_EQ(after[index].practiceTime, before[index].practiceTime);
    EXPECT_EQ(after[index].thumbsUp, before[index].thumbsUp);
    EXPECT_EQ(after[index].thumbsDown, before[index].thumbsDown);
    // A renamed event is a new event with a new id; the other fields are carried over.
    EXPECT_NE(after[index].id, before[index].id);
  }
  EXPECT_EQ(after[1], before[1]);

  // The relaunch happens in this statement, and the history after it is built from defaults_ as it
  // then stands, so the two lines must keep their order.
  auto relaunchedLog = std::make_shared<DailyLog>(relaunch(), clock());
  auto relaunched = std::make_shared<History>(*relaunchedLog, defaults_, clock());
  EXPECT_EQ(relaunched->events(), after);
}

TEST_F(HistoryRename, TheDailyLogIsRenamedFirstOnTheMainQueueThenTheHistory) {
  // Both lists are filled before subscribing, because the sinks read element 0 and are also called
  // with the current list at subscription.
  dailyLog_->appendSession(*PracticeSession::create(clock().now(), scales_, 120,
                                                    PracticeSession::SessionType::timer));
  history_->setEvents({HistoryEvent{clock().now() - 120, "Scales", 2, std::nullopt, std::nullopt,
                                    Uuid::random()}});
  std::vector<std::string> order;
  Cancellable logChanges = dailyLog_->practiceSessionsPublisher().sink(
      [&](const DailyLog::List& sessions) { order.push_back("log " + sessions[0].exercise.name); });
  Cancellable historyChanges = history_->eventsPublisher().sink(
      [&](const History::List& events) { order.push_back("history " + events[0].exerciseName); });
  // Drops the two entries made by subscribing, so that only deliveries caused by the rename
  // remain.
  order.clear();
  history_->renameExercise(scales_, "Arpeggios", [&] { order.push_back("completion"); });
  drain();
  EXPECT_EQ(order, (std::vector<std::string>{"log Arpeggios", "history Arpeggios", "completion"}));
}

TEST(HistoryRenameSteps, TheDailyLogAndTheEventsAreRenamedInOneStep) {
  VirtualMainLoop loop(Date{731764800.0});
  auto defaults = std::make_shared<testing::RecordingDefaults>();
  auto dailyLog = std::make_shared<DailyLog>(defaults, loop.virtualClock());
  auto history = std::make_shared<History>(*dailyLog, defaults, loop.virtualClock());
  const Exercise scales{"Scales", Uuid::random()};
  // A 120 s session goes into the log and also makes a two-minute event, so the rename has
  // something to change in both stores.
  history->recordSession(*PracticeSession::create(loop.now(), scales, 120, PracticeSession::SessionType::timer));
  // Recording has committed writes of its own; only those of the rename are to be compared.
  defaults->commits.clear();
  history->renameExercise(scales, "Arpeggios", {});
  loop.setJobLimit(1000);
  loop.drain();
  // One string stands for one commit. A single entry naming both keys shows that the log and the
  // events are stored together, so no commit holds the new name in just one of them.
  EXPECT_EQ(defaults->commits,
            std::vector<std::string>{"set DailyLog.practiceSessions, set history.events"});
  EXPECT_EQ(dailyLog->practiceSessions()[0].exercise.name, "Arpeggios");
  EXPECT_EQ(history->events()[0].exerciseName, "Arpeggios");
}

TEST_F(HistoryRename, AnEventRecordedWhileTheRenameRunsIsKept) {
  history_->setEvents({HistoryEvent{Date{1000}, "Scales", 7, std::nullopt, std::nullopt, Uuid::random()}});
  history_->renameExercise(scales_, "Scales in thirds", [] {});
  // Recorded after the rename took its copy of the events, before it is applied.
  history_->recordSession(*PracticeSession::create(clock().now(), Exercise{"Etude", Uuid::random()},
                                                   300, PracticeSession::SessionType::timer));
  // This event still gets the old name when recorded, and the rename changes it too when it is
  // applied. Newest first, the list then reads this one, "Etude" and the event of Date{1000}.
  history_->recordSession(*PracticeSession::create(clock().now(), scales_, 120,
                                                   PracticeSession::SessionType::timer));
  drain();
  EXPECT_EQ(names(history_->events()),
            (std::vector<std::string>{"Scales in thirds", "Etude", "Scales in thirds"}));
  EXPECT_EQ(stored(), history_->events());
}

TEST_F(HistoryRename, AnEmptyNewNameIsRefused) {
  const History::List before = {HistoryEvent{Date{1000}, "Scales", 7, std::nullopt, std::nullopt,
                                             Uuid::random()}};
  history_->setEvents(before);
  bool completed = false;
  // Refusal is silent: the list stays as it was and the completion is not called, even after the
  // queues have run.
  history_->renameExercise(scales_, "", [&] { completed = true; });
  drain();
  EXPECT_EQ(history_->events(), before);
  EXPECT_FALSE(completed);
}

TEST_F(HistoryRename, TwoRenamesInARowAndARenameOfNothing) {
  history_->setEvents({HistoryEvent{Date{1000}, "A", 7, std::nullopt, std::nullopt, Uuid::random()},
                       HistoryEvent{Date{900}, "X", 1, std::nullopt, std::nullopt, Uuid::random()}});
  const Exercise a{"A", Uuid::random()};
  history_->renameExercise(a, "B", {});
  // Queued before the first rename has been applied, when no event is called "B" yet. It ends at
  // "C" only if the renames run in call order and the second looks at the result of the first.
  history_->renameExercise(a.renamed("B"), "C", {});
  drain();
  EXPECT_EQ(names(history_->events()), (std::vector<std::string>{"C", "X"}));

  int published = 0;
  Cancellable changes = history_->eventsPublisher().sink([&](const History::List&) { ++published; });
  // Subscribing delivers the current list once, which must not be counted.
  published = 0;
  bool completed = false;
  const History::List before = history_->events();
  // A name that matches no event is no error: the completion still runs, unlike with an empty new
  // name.
  history_->renameExercise(Exercise{"Nobody", Uuid::random()}, "Somebody", [&] { completed = true; });
  drain();
  EXPECT_TRUE(completed);
  EXPECT_EQ(published, 1) << "the unchanged list is set again";
  EXPECT_EQ(history_->events(), before);
}

TEST_F(HistoryRename, NothingHappensWhenTheStoreIsGone) {
  history_->setEvents({HistoryEvent{Date{1000}, "Scales", 7, std::nullopt, std::nullopt, Uuid::random()}});
  bool completed = false;
  history_->renameExercise(scales_, "Gone", [&] { completed = true; });
  // Releases the history while its rename is still queued. The queued work must not keep the
  // history alive, nor call the completion or write the new name once it is gone.
  history_.reset();
  drain();
  EXPECT_FALSE(completed);
  EXPECT_EQ(stored()[0].exerciseName, "Scales");
}

}  // namespace
}  // namespace tarn
