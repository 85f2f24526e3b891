/*
 * Runs practice sessions through a History and its DailyLog and checks the resulting events,
 * totals and stored text, also across relaunches. A run enters the log first of all; whole minutes
 * become an event, and a top-up event is added when today's runs of an item hold more whole
 * minutes than today's events of its name. The fixture's practise() moves the clock and records,
 * while relaunchStores() rebuilds both stores from what was saved. Further tests cover stored text
 * in foreign layouts, unreadable values that are set aside, and events with implausible dates.
 */
#include "model/History.h"

#include <gtest/gtest.h>

#include "model/HistoryEventsText.h"
#include "model/StoreTestSupport.h"
#include "platform/foundation/Log.h"

namespace tarn {
namespace {

using Type = PracticeSession::SessionType;

class HistoryStore : public testing::StoreTest {
 protected:
  HistoryStore() {
    clock().set(kNoon);
    launch();
  }

  void launch() {
    // The old history refers to the old log, so it goes before the log is replaced.
    history_.reset();
    dailyLog_ = std::make_shared<DailyLog>(defaults_, clock());
    history_ = std::make_shared<History>(*dailyLog_, defaults_, clock());
  }
  void relaunchStores() {
    // Both stores are released before the relaunch, so what launch() then shows can come only from
    // saved data.
    history_.reset();
    dailyLog_.reset();
    relaunch();
    launch();
  }

  /// Practises `item` for `seconds` from now on and saves the run, as the practice screen does.
  void practise(const Exercise& item, std::int64_t seconds, Type type = Type::timer) {
    // The session ends at the clock's time, so the clock moves first: a 90 s run called at
    // 12:00:00 starts then and ends at 12:01:30.
    clock().advance(static_cast<double>(seconds));
    // No session is made for a run that is too short: 2 s gives none, 3 s gives one.
    if (auto session = PracticeSession::create(clock().now(), item, seconds, type)) {
      history_->recordSession(*session);
    }
  }

  static std::vector<std::int64_t> minutes(const History::List& events) {
    return practiceTimes(events.toVector());
  }
  std::vector<HistoryEvent> stored() {
    return decodeJsonText<std::vector<HistoryEvent>>(defaults().dataForKey(History::kKey).value_or("null"))
        .valueOr(std::vector<HistoryEvent>{});
  }

  // 2024-03-09 12:00:00 UTC.
  static constexpr Date kNoon = Date{731764800.0};
  const Exercise scales_{"Scales", Uuid::random()};
  std::shared_ptr<DailyLog> dailyLog_;
  std::shared_ptr<History> history_;
};

TEST_F(HistoryStore, RecordingTable) {
  struct Step {
    std::int64_t seconds;
    std::vector<std::int64_t> minutesAfter;  // every event's minutes, newest first
    int publishedEvents;                     // lists the events publisher delivered for this step
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::size_t sessionsInLog;
  };
  // The top-up traced for 90 s runs: after two, 180 s are 3 minutes but the events hold 1 + 1, so
  // one more minute is added and the step publishes twice. After the third, 270 s are 4 whole
  // minutes and the events hold 3 + 1, so nothing is added.
  const Case cases[] = {
      {"2 s makes no session", {{2, {}, 0}}, 0},
      {"3 s enters the daily log only", {{3, {}, 0}}, 1},
      {"59 s makes no event", {{59, {}, 0}}, 1},
      {"60 s makes one minute", {{60, {1}, 1}}, 1},
      {"119 s rounds down", {{119, {1}, 1}}, 1},
      {"an hour", {{3600, {60}, 1}}, 1},
      {"two 30 s runs: the second tops up one minute", {{30, {}, 0}, {30, {1}, 1}}, 2},
      {"two 40 s runs: the second tops up one minute", {{40, {}, 0}, {40, {1}, 1}}, 2},
      {"two 90 s runs: 1, 1 and a top-up of 1", {{90, {1}, 1}, {90, {1, 1, 1}, 2}}, 2},
      {"a third 90 s run adds only its own", {{90, {1}, 1}, {90, {1, 1, 1}, 2}, {90, {1, 1, 1, 1}, 1}},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sessions or events left from the previous case would count towards today's minutes, so both
    // keys are cleared before the stores are built anew.
    defaults().removeObject(History::kKey);
    defaults().removeObject(DailyLog::kKey);
    clock().set(kNoon);
    launch();
    int published = 0;
    Cancellable subscription =
        history_->eventsPublisher().sink([&published](const History::List&) { ++published; });
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.seconds);
      // Forgets the delivery made by subscribing and those of earlier steps.
      published = 0;
      practise(scales_, step.seconds);
      EXPECT_EQ(minutes(history_->events()), step.minutesAfter);
      EXPECT_EQ(published, step.publishedEvents);
      if (!step.minutesAfter.empty()) {
        EXPECT_EQ(stored(), history_->events());
      }
    }
    EXPECT_EQ(dailyLog_->practiceSessions().size(), c.sessionsInLog);
  }
}

TEST_F(HistoryStore, TheTopUpIsAStopwatchMinuteEndingNowThatTheDailyLogDoesNotSee) {
  practise(scales_, 30);
  practise(scales_, 30);
  ASSERT_EQ(history_->events().size(), 1u);
  const HistoryEvent& topUp = history_->events()[0];
  // The second run ends now, and the added minute is dated as if it had started 60 s ago.
  EXPECT_EQ(topUp.date, clock().now() - 60);
  EXPECT_EQ(topUp.exerciseName, "Scales");
  EXPECT_FALSE(topUp.thumbsUp.has_value());
  // Only the two real runs are in the log. If the top-up were logged as well, its 60 s would count
  // as practice and distort the next comparison.
  EXPECT_EQ(dailyLog_->practiceSessions().size(), 2u);
}

TEST_F(HistoryStore, TheTopUpCountsOnlySessionsAndEventsOfToday) {
  // 23:59:00: a 90 s run that ends after midnight started yesterday, as does its event.
  clock().set(kNoon + 12 * 3600 - 60);
  practise(scales_, 90);
  ASSERT_EQ(minutes(history_->events()), std::vector<std::int64_t>{1});
  // Lies wholly after midnight. If yesterday's 90 s counted, 130 s would make 2 minutes against
  // one event minute and cause a top-up.
  practise(scales_, 40);
  EXPECT_EQ(minutes(history_->events()), std::vector<std::int64_t>{1})
      << "today holds 40 s only: no whole minute to top up";
  // Today now holds 80 s, one whole minute, and no event. Counting yesterday's event would wrongly
  // cover that minute.
  practise(scales_, 40);
  EXPECT_EQ(minutes(history_->events()), (std::vector<std::int64_t>{1, 1}));
}

TEST_F(HistoryStore, ItemsSharingANameShareTheirMinutesOfToday) {
  const Exercise otherScales{"Scales", Uuid::random()};
  // Sessions are added up per item but events per name. The two short runs give scales_ 60 s, one
  // minute, against two event minutes under "Scales"; adding sessions by name would give 180 s,
  // three minutes, and a top-up.
  practise(otherScales, 120);
  practise(scales_, 30);
  practise(scales_, 30);
  EXPECT_EQ(minutes(history_->events()), std::vector<std::int64_t>{2})
      << "the other item's two minutes already cover this item's one";
}

TEST_F(HistoryStore, EventsSurviveARelaunchNewestFirst) {
  practise(scales_, 60);
  practise(Exercise{"Etude", Uuid::random()}, 300);
  const History::List before = history_->events();
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(before[0].exerciseName, "Etude");
  relaunchStores();
  EXPECT_EQ(history_->events(), before);
  // With the earlier 60 s, Scales has 180 s today, 3 minutes, which the events cover with 1 + 2.
  // No top-up follows, so the list grows to exactly three.
  practise(scales_, 120);
  relaunchStores();
  EXPECT_EQ(history_->events().size(), 3u);
  EXPECT_EQ(history_->events()[0].practiceTime, 2);
}

TEST_F(HistoryStore, RecordingKeepsTheStoredValueInPlaceWhileItsReserveLasts) {
  practise(scales_, 60);
  // The stored text is longer than its events need, and later events are written into that
  // reserve.
  const std::size_t size = defaults().dataForKey(History::kKey)->size();
  relaunchStores();  // The stored text comes from the store now.
  practise(scales_, 180);
  practise(scales_, 30);
  // Brings Scales to 300 s, 5 minutes, against 1 + 3 in the events, so a top-up is saved too. Two
  // events have then been added since the size was taken.
  practise(scales_, 30);
  const std::string text = *defaults().dataForKey(History::kKey);
  // An equal size shows that the reserve took up the new events; decoding shows that the text is
  // still a valid list.
  EXPECT_EQ(text.size(), size);
  EXPECT_EQ(decodeHistoryEvents(text).value(), history_->events());
  EXPECT_EQ(history_->events().size(), 3u);
}

TEST_F(HistoryStore, AStoredListWrittenByAnotherWriterIsExtendedCorrectly) {
  const HistoryEvent old{Date{1000}, "Old", 5, 2, std::nullopt, Uuid::random()};
  const std::string oldText = encodeJsonText(old).value();
  const std::string byteOrderMark = "\xEF\xBB\xBF";
  // What the reader accepts: spaces, a byte-order mark, another tool's layout.
  const std::string texts[] = {
      "[ " + oldText + " ]",
      " [\n]\n",
      "[]",
      byteOrderMark + "[" + oldText + "]",
      byteOrderMark + "  [ ]",
      "\r\n\t[\r\n  {\r\n    \"date\" : 1000.0,\r\n    \"exerciseName\" : \"Old\",\r\n"
      "    \"practiceTime\" : 5,\r\n    \"thumbsUp\" : 2,\r\n    \"id\" : \"" + old.id.string() +
          "\"\r\n  }\r\n]\r\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    defaults().setData(History::kKey, text);
    // Without this, the second text would find 120 s in the log but a single new event minute, and
    // a top-up would add an event that the expected list lacks.
    defaults().removeObject(DailyLog::kKey);
    launch();
    const History::List loaded = history_->events();
    practise(scales_, 60);
    std::vector<HistoryEvent> want = loaded.toVector();
    // The new event's id cannot be predicted, so the event is taken from the history. The check is
    // on its place at the front and on the old events behind it.
    want.insert(want.begin(), history_->events()[0]);
    EXPECT_EQ(stored(), want);
    relaunchStores();
    EXPECT_EQ(history_->events(), want) << "the next launch reads the extended list";
    // A value under this key would mean that the text had been taken for unreadable and set aside.
    EXPECT_FALSE(defaults().contains("history.events.unreadable"));
  }
}

TEST_F(HistoryStore, AnUnreadableStoredHistoryIsKeptAsideBeforeTheFirstSave) {
  struct Case {
    const char* name;
    DefaultsValue value;
  };
  // The values fail at different levels: the event's fields, the JSON syntax, the outer type, and
  // the kind of the stored value even where its text would decode.
  const Case cases[] = {
      {"an event without practiceTime",
       DefaultsValue::data(R"([{"date":1,"exerciseName":"A","id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"}])")},
      {"truncated text", DefaultsValue::data(R"([{"date":1,"exerciseName":"A",)")},
      {"not a list", DefaultsValue::data(R"({"events":[]})")},
      {"a string value", DefaultsValue::string("[]")},
      {"a good list under a kind the store does not know",
       DefaultsValue::unreadable({"json", DefaultsValue::Data{encodeJsonText(std::vector<HistoryEvent>{
                                              HistoryEvent{Date{1}, "A", 3, std::nullopt, std::nullopt,
                                                           Uuid::random()}}).value()}})},
      {"an integer in a data row", DefaultsValue::unreadable({"data", std::int64_t{5}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy kept from the previous case must not stand in for this one's.
    defaults().removeObject("history.events.unreadable");
    defaults().setObject(History::kKey, c.value);
    launch();
    EXPECT_TRUE(history_->events().empty());
    EXPECT_EQ(defaults().storedValue(History::kKey), c.value) << "loading writes nothing";
    // The first save. The log still has the runs of earlier cases, so a top-up may join the new
    // event; the test therefore compares whole lists and not a count.
    practise(scales_, 60);
    const History::List recorded = history_->events();
    relaunchStores();
    // The value set aside equals the original in kind as well as content, while the history's own
    // key now holds a readable list.
    EXPECT_EQ(defaults().storedValue("history.events.unreadable"), c.value);
    EXPECT_EQ(history_->events(), recorded);
  }
}

TEST_F(HistoryStore, EventsOfImplausibleDatesAreLoggedOncePerLoadAndStayStored) {
  const HistoryEvent ancient{Date{-2.2e10}, "Scales", 40, std::nullopt, std::nullopt, Uuid::random()};
  const HistoryEvent farFuture{Date{1e300}, "Scales", 50, 3, std::nullopt, Uuid::random()};
  const HistoryEvent real{kNoon - 3600, "Scales", 5, std::nullopt, std::nullopt, Uuid::random()};
  // Stored with the far future first, which is also the order in which the log lines are expected.
  defaults().setData(History::kKey, encodeHistoryEvents({farFuture, real, ancient}).value());
  const auto implausibleLines = [](const LogCapture& log) {
    std::vector<std::string> lines;
    for (const std::string& line : log.consoleLines()) {
      if (line.find("outside the years 1900 to 2200") != std::string::npos) lines.push_back(line);
    }
    return lines;
  };
  {
    LogCapture log;
    launch();
    const std::vector<std::string> lines = implausibleLines(log);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(farFuture.id.string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(ancient.id.string()), std::string::npos) << lines[1];
    log.clear();
    // Only the 5 minutes of the real event count; the 50 and 40 minutes of the other two are left
    // out.
    EXPECT_EQ(history_->totalPracticeTime(), 5);
    EXPECT_EQ(history_->eventsInLastDays(1), History::List{real}) << "1e300 s is no future event";
    EXPECT_EQ(history_->monthlyBuckets(std::nullopt).size(), 1u);
    practise(scales_, 120);
    EXPECT_TRUE(implausibleLines(log).empty()) << "queries and saves log nothing more";
  }
  const std::vector<HistoryEvent> saved = stored();
  ASSERT_EQ(saved.size(), 4u);
  // Behind the newly recorded event, the three loaded ones keep their order and fields, so a save
  // does not drop events that the queries leave out.
  EXPECT_EQ(std::vector<HistoryEvent>(saved.begin() + 1, saved.end()), (std::vector<HistoryEvent>{farFuture, real, ancient}))
      << "stored unchanged";
  LogCapture log;
  relaunchStores();
  EXPECT_EQ(implausibleLines(log).size(), 2u) << "the next load logs them again";
}

TEST_F(HistoryStore, SettingTheEventsPublishesAndStores) {
  const History::List events = {HistoryEvent{Date{5}, "A", 3, std::nullopt, 1, Uuid::random()}};
  history_->setEvents(events);
  EXPECT_EQ(stored(), events);
  relaunchStores();
  EXPECT_EQ(history_->events(), events);
}

TEST_F(HistoryStore, TheTotalFollowsEveryChangeAlsoDuringItsDelivery) {
  std::vector<std::int64_t> totalsSeen;
  // Asks for the total from inside the delivery, so the total has to be up to date before
  // subscribers are called. Subscribing itself gives the leading 0.
  auto subscription = history_->eventsPublisher().sink(
      [this, &totalsSeen](const History::List&) { totalsSeen.push_back(history_->totalPracticeTime()); });
  EXPECT_EQ(history_->totalPracticeTime(), 0);
  history_->setEvents({HistoryEvent{kNoon, "A", 3, std::nullopt, std::nullopt, Uuid::random()}});
  EXPECT_EQ(history_->totalPracticeTime(), 3);
  practise(scales_, 120);
  EXPECT_EQ(history_->totalPracticeTime(), 5);
  // Replaces the list, so the total restarts at 7 and does not grow from 5.
  history_->setEvents({HistoryEvent{kNoon, "B", 7, std::nullopt, std::nullopt, Uuid::random()},
                       HistoryEvent{Date{1e300}, "C", 100, std::nullopt, std::nullopt, Uuid::random()}});
  EXPECT_EQ(history_->totalPracticeTime(), 7) << "an implausible date counts in no total";
  EXPECT_EQ(totalsSeen, (std::vector<std::int64_t>{0, 3, 5, 7})) << "each subscriber sees the new total";
  // The total after a launch is worked out from the stored list, again without the 100 minutes.
  relaunchStores();
  EXPECT_EQ(history_->totalPracticeTime(), 7);
}

}  // namespace
}  // namespace tarn
