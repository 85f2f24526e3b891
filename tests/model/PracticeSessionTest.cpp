/*
 * Checks how practice sessions are built, combined, compared and turned into JSON. A session
 * stores its start, while create takes the end and works back by the length; combined does the
 * same from the clock's current time. Both give no session when the length is under three seconds.
 * Decoding is driven by a table of documents that pairs each input with either the expected type
 * or the exact error path and message. Direct aggregate construction skips the checks of create,
 * which lets the tests form out-of-range sessions.
 */
#include "model/PracticeSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace tarn {
namespace {

const Uuid kId = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const Exercise kScales{"Scales", kId};
using Type = PracticeSession::SessionType;

TEST(PracticeSession, IsMadeOnlyFromThreeSecondsAndAFiniteEnd) {
  const Date end{725846400.0};
  // Two seconds is just under the limit and three, further down, is the shortest length accepted.
  EXPECT_EQ(PracticeSession::create(end, kScales, 2, Type::timer), std::nullopt);
  EXPECT_EQ(PracticeSession::create(end, kScales, -60, Type::timer), std::nullopt);
  // A start worked out from NaN or infinity would not be a usable date, so such ends are refused
  // even with a valid length.
  EXPECT_EQ(PracticeSession::create(Date{std::nan("")}, kScales, 60, Type::timer), std::nullopt);
  EXPECT_EQ(PracticeSession::create(Date{std::numeric_limits<double>::infinity()}, kScales, 60,
                                    Type::timer),
            std::nullopt);
  const std::optional<PracticeSession> session = PracticeSession::create(end, kScales, 3, Type::stopwatch);
  ASSERT_TRUE(session);
  // The stored date is the start: 725846400 - 3 = 725846397. It also serves as the identity of the
  // session.
  EXPECT_EQ(*session, (PracticeSession{Date{725846397.0}, kScales, 3, Type::stopwatch}));
  EXPECT_EQ(session->identity(), Date{725846397.0});
}

TEST(PracticeSession, CombinedSumsTheLengthsAndEndsNow) {
  // The virtual clock fixes the current time, so the combined session has a predictable end.
  VirtualClock clock(Date{725900000.0});
  const PracticeSession timer{Date{725000000.0}, kScales, 300, Type::timer};
  const PracticeSession stopwatch{Date{725100000.0}, Exercise{"Other", kId}, 120, Type::stopwatch};
  // 300 + 120 = 420 seconds, ending at the clock's 725900000 and so starting at 725899580.
  // Exercise and type come from the session the method is called on, not from its argument.
  EXPECT_EQ(timer.combined(stopwatch, clock),
            (PracticeSession{Date{725900000.0 - 420.0}, kScales, 420, Type::timer}));

  // Stored sessions can hold anything: the sum saturates and a result under 3 seconds is none.
  const PracticeSession huge{Date{0.0}, kScales, std::numeric_limits<std::int64_t>::max(), Type::timer};
  const std::optional<PracticeSession> saturated = huge.combined(timer, clock);
  ASSERT_TRUE(saturated);
  EXPECT_EQ(saturated->seconds, std::numeric_limits<std::int64_t>::max());
  EXPECT_TRUE(std::isfinite(saturated->date.secondsSinceReferenceDate));
  // -400 + 300 = -100, which is below three seconds, so no session results.
  const PracticeSession negative{Date{0.0}, kScales, -400, Type::timer};
  EXPECT_EQ(negative.combined(timer, clock), std::nullopt);
}

TEST(PracticeSession, EncodesTheStoredFormExactly) {
  // The second session covers a whole-number date, written without a decimal point, and an empty
  // exercise name, which is still written.
  const std::vector<PracticeSession> sessions = {
      {Date{725846400.5}, kScales, 300, Type::timer},
      {Date{725846400.0}, Exercise{"", kId}, 3, Type::stopwatch},
  };
  // The key order is part of the comparison. The type is an object whose single key names the case
  // and whose value is an empty object.
  const char* text =
      R"([{"date":725846400.5,"exercise":{"name":"Scales","id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},)"
      R"("seconds":300,"type":{"timer":{}}},)"
      R"({"date":725846400,"exercise":{"name":"","id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},)"
      R"("seconds":3,"type":{"stopwatch":{}}}])";
  // A failed encoding becomes an empty text here and shows up as a mismatch.
  EXPECT_EQ(encodeJsonText(sessions).valueOr(""), text);
  EXPECT_EQ(decodeJsonText<std::vector<PracticeSession>>(text).valueOr({}), sessions);
}

TEST(PracticeSession, DecodesByKeyAndFailsOnEveryBadMember) {
  // The same valid exercise goes into each document, so a failure can only come from the date, the
  // seconds or the type.
  const std::string exercise = R"("exercise":{"name":"Scales","id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})";
  auto document = [&exercise](const std::string& date, const std::string& seconds,
                              const std::string& type) {
    return "{" + date + "," + exercise + "," + seconds + "," + type + "}";
  };
  // An empty want means decoding must fail; only then are path and message compared. The path
  // joins nested keys with dots, as in "type.timer", and is empty for a fault at the top level.
  struct Case {
    std::string json;
    std::optional<Type> want;
    const char* path;
    const char* message;
  };
  // Unknown keys are ignored: "paused" beside "timer" does no harm, and "countdown" alone counts
  // as no key at all. Two known keys are one too many, so both situations give the same message.
  const Case cases[] = {
      {document(R"("date":1.25)", R"("seconds":60)", R"("type":{"timer":{}})"), Type::timer, "", ""},
      {document(R"("date":1)", R"("seconds":60)", R"("type":{"timer":{},"paused":true})"), Type::timer,
       "", ""},
      {document(R"("date":1)", R"("seconds":60)", R"("type":{"stopwatch":{"x":1}})"), Type::stopwatch,
       "", ""},
      {document(R"("date":1)", R"("seconds":60)", R"("type":{})"), std::nullopt, "type",
       "Invalid number of keys found, expected one."},
      {document(R"("date":1)", R"("seconds":60)", R"("type":{"timer":{},"stopwatch":{}})"),
       std::nullopt, "type", "Invalid number of keys found, expected one."},
      {document(R"("date":1)", R"("seconds":60)", R"("type":{"countdown":{}})"), std::nullopt, "type",
       "Invalid number of keys found, expected one."},
      {document(R"("date":1)", R"("seconds":60)", R"("type":{"timer":1})"), std::nullopt, "type.timer",
       "expected an object, found 1"},
      {document(R"("date":1)", R"("seconds":60)", R"("type":"timer")"), std::nullopt, "type",
       "expected an object, found \"timer\""},
      {document(R"("date":1)", R"("seconds":1.5)", R"("type":{"timer":{}})"), std::nullopt, "seconds",
       "expected an integer, found 1.5"},
      {document(R"("date":1)", R"("seconds":"60")", R"("type":{"timer":{}})"), std::nullopt, "seconds",
       "expected an integer, found \"60\""},
      {document(R"("date":"today")", R"("seconds":60)", R"("type":{"timer":{}})"), std::nullopt, "date",
       "expected a date (a number of seconds), found \"today\""},
      {document(R"("start":1)", R"("seconds":60)", R"("type":{"timer":{}})"), std::nullopt, "",
       "missing key \"date\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    JsonResult<PracticeSession> session = decodeJsonText<PracticeSession>(c.json);
    if (c.want) {
      ASSERT_TRUE(session) << session.error().description();
      EXPECT_EQ(session->type, *c.want);
      EXPECT_EQ(session->exercise, kScales);
      EXPECT_EQ(session->seconds, 60);
    } else {
      ASSERT_FALSE(session);
      EXPECT_EQ(session.error().path, c.path);
      EXPECT_EQ(session.error().message, c.message);
    }
  }
}

TEST(PracticeSession, EqualityAndHashCoverEveryField) {
  const PracticeSession base{Date{10.0}, kScales, 300, Type::timer};
  // Each variant changes one thing against base, with the exercise varied once by name and once by
  // id.
  const PracticeSession variants[] = {
      {Date{11.0}, kScales, 300, Type::timer},
      {Date{10.0}, Exercise{"Arpeggios", kId}, 300, Type::timer},
      {Date{10.0}, Exercise{"Scales", Uuid::random()}, 300, Type::timer},
      {Date{10.0}, kScales, 301, Type::timer},
      {Date{10.0}, kScales, 300, Type::stopwatch},
  };
  for (const PracticeSession& variant : variants) EXPECT_NE(base, variant);
  const PracticeSession copy = base;
  EXPECT_EQ(base, copy);
  // Equal sessions must hash alike. The variants' hashes are not compared, since different values
  // may share a hash.
  EXPECT_EQ(std::hash<PracticeSession>()(base), std::hash<PracticeSession>()(copy));
}

}  // namespace
}  // namespace tarn
