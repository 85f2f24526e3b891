/*
 * Checks how C++ values are turned into JSON and back: integers, other scalars, dates, UUIDs,
 * lists and object members. Most cases go through decodeJsonText and encodeJsonText, while the
 * object cases parse first and then read members through a JsonObject. Failures come back as
 * results with a message and a path, so the tests compare exact wording and location. The last
 * test builds such paths by hand to fix their notation.
 */
#include "platform/json/JsonCoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tarn {
namespace {

TEST(JsonCoding, IntegersAreStrict) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> want;
    const char* error;
  };
  // The value decides, not the spelling: 3.0 and 3e2 are integers, 1.5 is not. 9223372036854775808
  // is one above the int64 maximum and is still echoed digit for digit, while 18446744073709551616
  // is one above the uint64 maximum, is held as a double and is therefore echoed with a trailing
  // .0.
  const Case cases[] = {
      {"3", 3, ""},
      {"-3", -3, ""},
      {"3.0", 3, ""},
      {"3e2", 300, ""},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max(), ""},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min(), ""},
      {"1.5", std::nullopt, "expected an integer, found 1.5"},
      {"-0.25", std::nullopt, "expected an integer, found -0.25"},
      {"9223372036854775808", std::nullopt, "integer out of range, found 9223372036854775808"},
      {"18446744073709551616", std::nullopt, "integer out of range, found 18446744073709551616.0"},
      {"1e19", std::nullopt, "integer out of range, found 1e+19"},
      {"-1e300", std::nullopt, "integer out of range, found -1e+300"},
      {"true", std::nullopt, "expected an integer, found true"},
      {"\"3\"", std::nullopt, "expected an integer, found \"3\""},
      {"null", std::nullopt, "expected an integer, found null"},
      {"[3]", std::nullopt, "expected an integer, found an array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JsonResult<std::int64_t> value = decodeJsonText<std::int64_t>(c.text);
    if (c.want) {
      ASSERT_TRUE(value) << value.error().description();
      EXPECT_EQ(*value, *c.want);
    } else {
      ASSERT_FALSE(value);
      EXPECT_EQ(value.error().message, c.error);
    }
  }
  // 4294967296 is 2^32, which fits the 64-bit type but not a 32-bit int; a plain narrowing cast
  // would quietly give 0.
  JsonResult<int> narrow = decodeJsonText<int>("4294967296");
  ASSERT_FALSE(narrow);
  EXPECT_EQ(narrow.error().message, "integer out of range, found 4294967296");
}

TEST(JsonCoding, ScalarsReadOnlyTheirOwnJsonType) {
  // Each fallback differs from the wanted value, so a failed decode cannot pass for a successful
  // one.
  EXPECT_EQ(decodeJsonText<bool>("false").valueOr(true), false);
  EXPECT_EQ(decodeJsonText<bool>("0").error().message, "expected a boolean, found 0");
  EXPECT_EQ(decodeJsonText<std::string>("\"\"").valueOr("x"), "");
  EXPECT_EQ(decodeJsonText<std::string>("12").error().message, "expected a string, found 12");
  EXPECT_EQ(decodeJsonText<double>("12").valueOr(0), 12.0);
  EXPECT_EQ(decodeJsonText<double>("\"12\"").error().message, "expected a number, found \"12\"");
}

TEST(JsonCoding, DatesAreSecondsSince2001WrittenExactly) {
  struct Case {
    double seconds;
    const char* text;
  };
  // Whole seconds are written without a fraction as long as they stay below 2^53 in size; 2^53
  // itself already keeps its .0. Negative zero also stays a double, since the integer 0 would lose
  // the sign.
  const Case cases[] = {
      {725846400.0, "725846400"},
      {725846400.5, "725846400.5"},
      {0.1, "0.1"},
      {-978307200.0, "-978307200"},
      {-0.0, "-0.0"},
      {1e300, "1e+300"},
      {9007199254740992.0, "9007199254740992.0"},  // beyond 2^53 stays a double
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JsonResult<std::string> text = encodeJsonText(Date{c.seconds});
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, c.text);
    JsonResult<Date> back = decodeJsonText<Date>(*text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->secondsSinceReferenceDate, c.seconds);
    // 0.0 and -0.0 compare equal, so the line above cannot notice a lost sign.
    EXPECT_EQ(std::signbit(back->secondsSinceReferenceDate), std::signbit(c.seconds));
  }
}

TEST(JsonCoding, NonFiniteDatesFailBothWays) {
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(encodeJsonText(Date{bad}));
    // JSON text has no spelling for NaN or infinity, so the value is built in memory and handed to
    // fromJson directly to reach the decoder's own check.
    JsonResult<Date> decoded = fromJson<Date>(Json(bad));
    ASSERT_FALSE(decoded);
    // rfind with position 0 tests only the start of the message, because the ending depends on
    // which value was found.
    EXPECT_EQ(decoded.error().message.rfind("expected a finite date, found ", 0), 0u);
  }
  EXPECT_EQ(decodeJsonText<Date>("\"2024-01-01\"").error().message,
            "expected a date (a number of seconds), found \"2024-01-01\"");
}

TEST(JsonCoding, UuidsAreWrittenUpperCaseAndReadInEitherCase) {
  const char* lower = "\"e621e1f8-c36c-495a-93fc-0c247a3e6e5f\"";
  JsonResult<Uuid> uuid = decodeJsonText<Uuid>(lower);
  ASSERT_TRUE(uuid);
  EXPECT_EQ(encodeJsonText(*uuid).valueOr(""), "\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\"");
  // The message echoes the JSON as it stood, quotes included, which is why the bad text can be
  // appended unchanged. The first entry has all 32 digits and fails only for want of hyphens.
  for (const char* bad : {"\"E621E1F8C36C495A93FC0C247A3E6E5F\"", "\"\"", "17"}) {
    SCOPED_TRACE(bad);
    JsonResult<Uuid> decoded = decodeJsonText<Uuid>(bad);
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error().message, std::string("expected a UUID string, found ") + bad);
  }
}

TEST(JsonCoding, ListsFailAsAWholeAndNameTheBadElement) {
  EXPECT_EQ(decodeJsonText<std::vector<std::int64_t>>("[1,2,3]").valueOr({}),
            (std::vector<std::int64_t>{1, 2, 3}));
  // One bad element fails the whole list, with no partial result. The path counts from zero, so
  // [2] is the third element.
  JsonResult<std::vector<std::int64_t>> bad = decodeJsonText<std::vector<std::int64_t>>("[1,2,3.5]");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().description(), "[2]: expected an integer, found 3.5");
  EXPECT_EQ(decodeJsonText<std::vector<std::int64_t>>("{}").error().message,
            "expected an array, found an object");
  EXPECT_EQ(encodeJsonText(std::vector<std::int64_t>{}).valueOr(""), "[]");
}

TEST(JsonCoding, ObjectMembersRequiredOptionalAndDefaulted) {
  JsonResult<Json> json = parseJsonText(R"({"a":1,"b":null,"extra":"x"})");
  ASSERT_TRUE(json);
  const JsonPath root;
  JsonResult<JsonObject> object = JsonObject::read(*json, root);
  ASSERT_TRUE(object);
  // A null member is present, so a required read of b complains about its type at path b. A
  // missing member has no place of its own, so the error for c names the key in the message and
  // carries no path.
  EXPECT_EQ(object->required<std::int64_t>("a").valueOr(0), 1);
  EXPECT_EQ(object->required<std::int64_t>("b").error().description(),
            "b: expected an integer, found null");
  EXPECT_EQ(object->required<std::int64_t>("c").error().description(), "missing key \"c\"");
  // Null and absent both succeed with an empty optional. The fallback 7 would appear only if the
  // read had failed, which keeps the two outcomes apart.
  EXPECT_EQ(object->optional<std::int64_t>("b").valueOr(7), std::nullopt);
  EXPECT_EQ(object->optional<std::int64_t>("c").valueOr(7), std::nullopt);
  EXPECT_EQ(object->optional<std::int64_t>("extra").error().description(),
            "extra: expected an integer, found \"x\"");
  // The inner default true stands in for the null member; the outer false would show only on an
  // error. A member of the wrong type, like a, is an error and does not fall back to the default.
  EXPECT_EQ(object->valueOr<bool>("b", true).valueOr(false), true);
  EXPECT_EQ(object->valueOr<bool>("a", true).error().message, "expected a boolean, found 1");

  EXPECT_EQ(JsonObject::read(Json::array(), root).error().message, "expected an object, found an array");

  Json out = Json::object();
  // An empty optional leaves its key out of the object instead of writing null, and optional<T>
  // reads both forms back as empty.
  addJsonMember(out, "kept", std::optional<std::int64_t>(3));
  addJsonMember(out, "left out", std::optional<std::int64_t>());
  addJsonMember(out, "name", std::string("n"));
  EXPECT_EQ(writeJsonText(out).valueOr(""), R"({"kept":3,"name":"n"})");
}

TEST(JsonCoding, ErrorPathsNameNestedPlaces) {
  const JsonPath root;
  // index and key return a longer path and leave the one they are called on unchanged, so root can
  // start a second path below.
  const JsonPath element = root.index(3);
  const JsonPath member = element.key("exercise");
  EXPECT_EQ(member.key("id").string(), "[3].exercise.id");
  // A key with a space is put in brackets and quotes, as a dotted form would be hard to tell from
  // separate steps.
  EXPECT_EQ(root.key("a b").key("c").string(), "[\"a b\"].c");
  EXPECT_EQ(root.key("name").string(), "name");
}

}  // namespace
}  // namespace tarn
