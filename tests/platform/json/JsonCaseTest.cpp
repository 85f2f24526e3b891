/*
 * Checks two ways of reading an enum from JSON: as an object in which one known key names the
 * case, and as a bare integer turned into a case by a function. Each test walks a table of texts
 * that must all parse, so a failure can only come from the decoder. An empty want selects the
 * error branch, where the message has to match in full.
 */
#include "platform/json/JsonCase.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace tarn {
namespace {

enum class Measure { timer, stopwatch };

// Only keys listed here count as cases; decodeJsonCase receives the table as an argument and
// passes over other keys.
constexpr std::array<JsonCase<Measure>, 2> kMeasureCases{{
    {"timer", Measure::timer},
    {"stopwatch", Measure::stopwatch},
}};

enum class Window : std::int64_t { week = 7, all = 0 };

// An empty result marks an unknown raw value, which the decoder reports under the type name it was
// given.
std::optional<Window> windowFromRawValue(std::int64_t raw) {
  switch (raw) {
    case 7: return Window::week;
    case 0: return Window::all;
    default: return std::nullopt;
  }
}

TEST(JsonCase, CaseWithoutValuesReadsExactlyOneCaseKey) {
  struct Case {
    const char* json;
    std::optional<Measure> want;
    const char* path;
    const char* error;
  };
  // Unknown keys are left out of the count, so {"other":{}} has zero case keys and fails just as
  // two do. The value under the key must be an object, but its contents are ignored.
  const Case cases[] = {
      {R"({"timer":{}})", Measure::timer, "", ""},
      {R"({"stopwatch":{"ignored":1}})", Measure::stopwatch, "", ""},
      {R"({"other":2,"timer":{}})", Measure::timer, "", ""},
      {R"({})", std::nullopt, "", "Invalid number of keys found, expected one."},
      {R"({"other":{}})", std::nullopt, "", "Invalid number of keys found, expected one."},
      {R"({"timer":{},"stopwatch":{}})", std::nullopt, "", "Invalid number of keys found, expected one."},
      {R"({"timer":1})", std::nullopt, "timer", "expected an object, found 1"},
      {R"({"timer":null})", std::nullopt, "timer", "expected an object, found null"},
      {R"("timer")", std::nullopt, "", "expected an object, found \"timer\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    JsonResult<Json> json = parseJsonText(c.json);
    ASSERT_TRUE(json);
    JsonResult<Measure> measure = decodeJsonCase(*json, JsonPath(), kMeasureCases);
    if (c.want) {
      ASSERT_TRUE(measure) << measure.error().description();
      EXPECT_EQ(*measure, *c.want);
    } else {
      ASSERT_FALSE(measure);
      EXPECT_EQ(measure.error().path, c.path);
      EXPECT_EQ(measure.error().message, c.error);
    }
  }
  EXPECT_EQ(writeJsonText(encodeJsonCase("stopwatch")).valueOr(""), R"({"stopwatch":{}})");
}

TEST(JsonCase, RawValueCasesReadABareStrictInteger) {
  struct Case {
    const char* json;
    std::optional<Window> want;
    const char* error;
  };
  // 7.0 passes because its fraction is zero. 7.5 fails before the mapping function matters,
  // whereas 12 is a proper integer that the function does not know.
  const Case cases[] = {
      {"7", Window::week, ""},
      {"0", Window::all, ""},
      {"7.0", Window::week, ""},
      {"12", std::nullopt, "no Window has the raw value 12"},
      {"7.5", std::nullopt, "expected an integer, found 7.5"},
      {"\"7\"", std::nullopt, "expected an integer, found \"7\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    JsonResult<Json> json = parseJsonText(c.json);
    ASSERT_TRUE(json);
    JsonResult<Window> window = decodeJsonRawValue<Window>(*json, JsonPath(), "Window", windowFromRawValue);
    if (c.want) {
      ASSERT_TRUE(window) << window.error().description();
      EXPECT_EQ(*window, *c.want);
    } else {
      ASSERT_FALSE(window);
      EXPECT_EQ(window.error().message, c.error);
    }
  }
}

}  // namespace
}  // namespace tarn
