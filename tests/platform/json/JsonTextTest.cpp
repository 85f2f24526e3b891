/*
 * Checks the text layer below the typed coding: parseJsonText turns bytes into a Json value within
 * a nesting limit, and writeJsonText turns a value into compact text or refuses. Both report
 * failure through a result, never by letting bad input through as a value. The tables cover
 * malformed bytes, depth and values without a JSON form, and the last test sends doubles through
 * both directions and compares their bits.
 */
#include "platform/json/JsonText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace tarn {
namespace {

// The brackets always balance, so depth is the only thing that can be wrong: nested(2, "1") gives
// [[1]].
std::string nested(std::size_t depth, std::string_view inner = "") {
  return std::string(depth, '[') + std::string(inner) + std::string(depth, ']');
}

TEST(JsonText, ParsesWithinBoundsAndRejectsOutsideInputCleanly) {
  struct Case {
    std::string text;
    bool ok;
    const char* errorStart;  // the start of the message, when it fails
  };
  // Byte offsets count from zero: in nested(65) the 65th bracket is the one too deep, and it is
  // byte 64. Rows with an embedded NUL pass an explicit length, because a string built from a
  // plain literal would end at the NUL; "[]\0x" would shrink to the valid text [].
  const Case cases[] = {
      {"30", true, ""},
      {"\xEF\xBB\xBF{\"a\":1}", true, ""},  // byte-order mark
      {nested(64), true, ""},
      {nested(65), false, "nesting deeper than 64 levels at byte 64"},
      {nested(100000), false, "nesting deeper than 64 levels"},
      {"[\"" + std::string(200, '[') + "\"]", true, ""},  // brackets inside a string do not nest
      {"[\"\\\"" + std::string(200, '[') + "\"]", true, ""},  // nor after an escaped quote
      {"\"caf\xC3\xA9\"", true, ""},
      {"\"\xC3\"", false, "invalid JSON: "},            // truncated sequence
      {"\"\xC0\xAF\"", false, "invalid JSON: "},        // overlong
      {"\"\xED\xA0\x80\"", false, "invalid JSON: "},    // surrogate
      {"\"\xF4\x90\x80\x80\"", false, "invalid JSON: "},  // above U+10FFFF
      {"\xFF", false, "invalid JSON: "},
      {"1e400", false, "invalid JSON: "},
      {"-1e400", false, "invalid JSON: "},
      {"NaN", false, "invalid JSON: "},
      {"", false, "invalid JSON: "},
      {"{\"a\":1} x", false, "invalid JSON: "},
      {std::string("[]\0x", 4), false, "invalid JSON: a NUL byte at byte 2"},
      {std::string("{\"a\":1}\n\0", 9), false, "invalid JSON: a NUL byte at byte 8"},
      {std::string("\"a\0b\"", 5), false, "invalid JSON: a NUL byte at byte 2"},
      {std::string("\"\\\0\"", 4), false, "invalid JSON: a NUL byte at byte 2"},
      {"{\"a\":}", false, "invalid JSON: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    JsonResult<Json> json = parseJsonText(c.text);
    ASSERT_EQ(json.hasValue(), c.ok) << (json ? "" : json.error().description());
    if (c.ok) continue;
    EXPECT_EQ(json.error().path, "");
    EXPECT_EQ(json.error().message.rfind(c.errorStart, 0), 0u) << json.error().message;
    // The input may hold control or non-ASCII bytes, so none of them may be copied raw into the
    // message.
    for (char ch : json.error().message) {
      const auto byte = static_cast<unsigned char>(ch);
      EXPECT_TRUE(byte >= 0x20 && byte < 0x7f) << "error text must stay printable";
    }
  }
}

TEST(JsonText, DepthLimitIsAdjustable) {
  // The limit is the deepest level still allowed: with 2, [[]] passes and [[[]]] fails.
  EXPECT_FALSE(parseJsonText(nested(3), JsonLimits{2}).hasValue());
  EXPECT_TRUE(parseJsonText(nested(2), JsonLimits{2}).hasValue());
}

TEST(JsonText, WritesCompactTextKeepingNumberKindsAndMemberOrder) {
  struct Case {
    Json json;
    const char* text;
  };
  Json ordered = Json::object();
  // The keys are added against alphabetical order, so an object type that sorts its members would
  // fail the ordered row below.
  ordered["zeta"] = 1;
  ordered["alpha"] = 2;
  const Case cases[] = {
      {Json(1.0), "1.0"},
      {Json(0.1), "0.1"},
      {Json(-2.5), "-2.5"},
      {Json(1e300), "1e+300"},
      {Json(5e-324), "5e-324"},
      {Json(-0.0), "-0.0"},
      {Json(std::int64_t{-42}), "-42"},
      {Json(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
      {Json(true), "true"},
      {Json(), "null"},
      {Json("a\"b\\c\n\t\x01/\xC3\xA9"), R"("a\"b\\c\n\t\u0001/é")"},
      {ordered, R"({"zeta":1,"alpha":2})"},
      {Json::array({1, Json::object(), Json::array()}), "[1,{},[]]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JsonResult<std::string> text = writeJsonText(c.json);
    ASSERT_TRUE(text) << text.error().description();
    EXPECT_EQ(*text, c.text);
  }
}

TEST(JsonText, RefusesToWriteWhatJsonCannotHoldAndNamesThePlace) {
  struct Case {
    Json json;
    const char* path;
    const char* message;
  };
  // The path leads to the exact member, through array index and key. A key that is itself invalid
  // cannot be shown as it is, so its byte appears in the path as the four characters \xC3. Offsets
  // within a string count from zero, which puts the bad byte of "bad\xFF" at 3.
  const Case cases[] = {
      {Json::array({1, Json::object({{"x", std::nan("")}})}), "[1].x",
       "non-finite number nan has no JSON form"},
      {Json::object({{"d", std::numeric_limits<double>::infinity()}}), "d",
       "non-finite number inf has no JSON form"},
      {Json::object({{"name", "bad\xFF"}}), "name", "string is not valid UTF-8 at byte 3"},
      {Json::object({{"\xC3", 1}}), "[\"\\xC3\"]", "key is not valid UTF-8 at byte 0"},
      {Json::binary({1, 2}), "", "binary values have no JSON text form"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    JsonResult<std::string> text = writeJsonText(c.json);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().path, c.path);
    EXPECT_EQ(text.error().message, c.message);
  }
}

TEST(JsonText, WritingVeryDeepDocumentsFailsInsteadOfOverflowingTheStack) {
  Json json = Json::array();
  // 300 wraps around the first empty array make 301 levels. The limit named in the message, 256,
  // is the writer's own and higher than the parser's default of 64.
  for (int i = 0; i < 300; ++i) json = Json::array({std::move(json)});
  JsonResult<std::string> text = writeJsonText(json);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().message, "nesting deeper than 256 levels");
}

TEST(JsonText, DoublesRoundTripBitForBit) {
  // The fixed seed gives the same doubles on each run, so a failure can be repeated.
  std::mt19937_64 random(20260101);
  // The named values are edge cases: both ends of the range, the smallest normal and subnormal
  // numbers, and negative zero. 9007199254740993.0 is 2^53 + 1, which no double can hold, so the
  // literal itself rounds to 9007199254740992.
  std::vector<double> values = {0.1,
                                1.0 / 3.0,
                                725846400.123456,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::lowest(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min(),
                                9007199254740993.0,
                                -0.0};
  for (int i = 0; i < 2000; ++i) {
    // Random bit patterns spread over all exponents, where random numbers from a range would
    // cluster near its top. Patterns that give NaN or infinity are dropped, as the writer refuses
    // them.
    const double value = std::bit_cast<double>(random());
    if (std::isfinite(value)) values.push_back(value);
  }
  for (double value : values) {
    SCOPED_TRACE(value);
    JsonResult<std::string> text = writeJsonText(Json(value));
    ASSERT_TRUE(text);
    JsonResult<Json> back = parseJsonText(*text);
    ASSERT_TRUE(back) << *text;
    // Text without a fraction or exponent would come back as an integer; get<double>() would
    // convert it and hide the change of kind.
    ASSERT_TRUE(back->is_number_float()) << *text;
    // Comparing bits also catches a lost sign on zero, which == would miss.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back->get<double>()), std::bit_cast<std::uint64_t>(value))
        << *text;
  }
}

}  // namespace
}  // namespace tarn
