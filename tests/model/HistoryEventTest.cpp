/*
 * Checks the history record made from a practice session: how it is derived, its JSON form, totals
 * over a list, and equality with hashing. A session of at least 60 seconds becomes an event in
 * whole minutes, and totalPracticeTime and practiceTimes read the minutes back out of a list of
 * events. The tests share one event id and one exercise with an id of its own.
 */
#include "model/HistoryEvent.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tarn {
namespace {

// The event's own id. The exercise's id below is different, and an event takes the exercise's name
// but not that id.
const Uuid kId = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const Uuid kItemId = *Uuid::parse("00000000-0000-4000-8000-000000000001");
const Exercise kScales{"Scales", kItemId};
using Type = PracticeSession::SessionType;

TEST(HistoryEvent, IsMadeFromSessionsOfAMinuteOrMoreInWholeMinutes) {
  struct Case {
    std::int64_t seconds;
    std::optional<std::int64_t> minutes;
  };
  // Minutes are seconds / 60 rounded down: 119 gives 1 and 3599 gives 59. Below 60 no event is
  // made.
  const Case cases[] = {{3, std::nullopt}, {59, std::nullopt}, {60, 1}, {119, 1}, {3599, 59}, {3600, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    const PracticeSession session{Date{725846400.0}, kScales, c.seconds, Type::timer};
    const std::optional<HistoryEvent> event = HistoryEvent::fromSession(session, kId);
    if (!c.minutes) {
      EXPECT_EQ(event, std::nullopt);
      continue;
    }
    ASSERT_TRUE(event);
    EXPECT_EQ(*event, (HistoryEvent{Date{725846400.0}, "Scales", *c.minutes, std::nullopt,
                                    std::nullopt, kId}));
  }
  const PracticeSession session{Date{1.0}, kScales, 600, Type::stopwatch};
  // Without an id argument each call makes a new one, so two events from one session stay
  // distinct.
  EXPECT_NE(HistoryEvent::fromSession(session)->id, HistoryEvent::fromSession(session)->id);
}

TEST(HistoryEvent, StoredFormsReadAndWriteExactly) {
  // Each row: a stored document, the event it reads as, and the text the event writes.
  struct Case {
    const char* stored;
    HistoryEvent event;
    const char* written;
  };
  // The written form in full when both counts are absent: four members in this order, and a whole
  // number of seconds without a decimal part.
  const char* kFourKeys =
      R"({"date":725846400,"exerciseName":"Scales","practiceTime":5,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})";
  // Reading is looser than writing. The second row has another member order, a lower-case id,
  // 725846400.0 and an unknown note, and still writes kFourKeys. In the last row the null thumbsUp
  // reads as absent and is left out, while a thumbsDown of 0 is a value and stays.
  const Case cases[] = {
      {kFourKeys, {Date{725846400.0}, "Scales", 5, std::nullopt, std::nullopt, kId}, kFourKeys},
      {R"({"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","practiceTime":5,"exerciseName":"Scales","date":725846400.0,"note":"x"})",
       {Date{725846400.0}, "Scales", 5, std::nullopt, std::nullopt, kId}, kFourKeys},
      {R"({"date":725846400.75,"exerciseName":"Scales","practiceTime":5,"thumbsUp":3,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})",
       {Date{725846400.75}, "Scales", 5, 3, std::nullopt, kId},
       R"({"date":725846400.75,"exerciseName":"Scales","practiceTime":5,"thumbsUp":3,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})"},
      {R"({"date":1,"exerciseName":"","practiceTime":-2,"thumbsUp":null,"thumbsDown":0,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})",
       {Date{1.0}, "", -2, std::nullopt, 0, kId},
       R"({"date":1,"exerciseName":"","practiceTime":-2,"thumbsDown":0,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    JsonResult<HistoryEvent> decoded = decodeJsonText<HistoryEvent>(c.stored);
    ASSERT_TRUE(decoded) << decoded.error().description();
    EXPECT_EQ(*decoded, c.event);
    EXPECT_EQ(encodeJsonText(c.event).valueOr(""), c.written);
  }
}

TEST(HistoryEvent, AMissingOrMistypedRequiredMemberMakesTheListUnreadable) {
  struct Case {
    const char* event;
    const char* error;
  };
  // An absent or null count is fine, but one of a wrong type fails the event and with it the list.
  // 99999999999999999999 lies above the 64-bit maximum of about 9.2e18 and is reported as 1e+20.
  const Case cases[] = {
      {R"({"date":1,"exerciseName":"a","id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})",
       "[0]: missing key \"practiceTime\""},
      {R"({"date":1,"exerciseName":"a","practiceTime":2.5,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})",
       "[0].practiceTime: expected an integer, found 2.5"},
      {R"({"date":1,"exerciseName":"a","practiceTime":2,"thumbsUp":"3","id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})",
       "[0].thumbsUp: expected an integer, found \"3\""},
      {R"({"date":1,"exerciseName":"a","practiceTime":2,"thumbsDown":1.5,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})",
       "[0].thumbsDown: expected an integer, found 1.5"},
      {R"({"date":null,"exerciseName":"a","practiceTime":2,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})",
       "[0].date: expected a date (a number of seconds), found null"},
      {R"({"date":1,"exerciseName":"a","practiceTime":99999999999999999999,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})",
       "[0].practiceTime: integer out of range, found 1e+20"},
      {R"({"date":1,"exerciseName":"a","practiceTime":2})", "[0]: missing key \"id\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    JsonResult<std::vector<HistoryEvent>> list =
        decodeJsonText<std::vector<HistoryEvent>>(std::string("[") + c.event + "]");
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error().description(), c.error);
  }
}

TEST(HistoryEvent, ANonFiniteDateCannotBeStored) {
  const HistoryEvent event{Date{std::numeric_limits<double>::quiet_NaN()}, "a", 1, std::nullopt,
                           std::nullopt, kId};
  JsonResult<std::string> text = encodeJsonText(std::vector<HistoryEvent>{event});
  ASSERT_FALSE(text);
  // JSON has no notation for NaN, so the encoding of the whole list fails.
  EXPECT_EQ(text.error().description(), "[0].date: non-finite number nan has no JSON form");
}

TEST(HistoryEvent, TotalsSaturateInsteadOfOverflowing) {
  auto events = [](std::vector<std::int64_t> minutes) {
    std::vector<HistoryEvent> list;
    for (std::int64_t m : minutes) list.push_back({Date{}, "a", m, std::nullopt, std::nullopt, kId});
    return list;
  };
  EXPECT_EQ(totalPracticeTime({}), 0);
  EXPECT_EQ(totalPracticeTime(events({1, 30, 45})), 76);
  EXPECT_EQ(practiceTimes(events({1, 30, 45})), (std::vector<std::int64_t>{1, 30, 45}));
  EXPECT_EQ(totalPracticeTime(events({-5, 10})), 5);
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // The sum stops at the limit: the maximum plus 1 plus 1 stays the maximum, where plain signed
  // addition would be undefined behaviour. The lower limit works the same way with the minimum and
  // -1.
  EXPECT_EQ(totalPracticeTime(events({kMax, 1, 1})), kMax);
  EXPECT_EQ(totalPracticeTime(events({std::numeric_limits<std::int64_t>::min(), -1})),
            std::numeric_limits<std::int64_t>::min());
}

TEST(HistoryEvent, EqualityAndHashCoverAllSixFields) {
  const HistoryEvent base{Date{10.0}, "\xC3\xA9tude", 5, 3, std::nullopt, kId};
  const HistoryEvent decomposedName{Date{10.0}, "e\xCC\x81tude", 5, 3, std::nullopt, kId};
  EXPECT_EQ(base, decomposedName);
  EXPECT_EQ(std::hash<HistoryEvent>()(base), std::hash<HistoryEvent>()(decomposedName));
  // Each row changes one field of base. The fifth tells a count of 0 from an absent one, and the
  // last changes the id.
  const HistoryEvent variants[] = {
      {Date{11.0}, base.exerciseName, 5, 3, std::nullopt, kId},
      {Date{10.0}, "etude", 5, 3, std::nullopt, kId},
      {Date{10.0}, base.exerciseName, 6, 3, std::nullopt, kId},
      {Date{10.0}, base.exerciseName, 5, std::nullopt, std::nullopt, kId},
      {Date{10.0}, base.exerciseName, 5, 3, 0, kId},
      {Date{10.0}, base.exerciseName, 5, 3, std::nullopt, kItemId},
  };
  for (const HistoryEvent& variant : variants) EXPECT_NE(base, variant);
}

}  // namespace
}  // namespace tarn
