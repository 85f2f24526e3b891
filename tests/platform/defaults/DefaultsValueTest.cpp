/*
 * Pins down how a stored defaults value converts when read as another type, how kinds map to their
 * stored names, and how arrays survive a trip through JSON text. The scalar tests walk a table in
 * which each row gives one value and its four typed reads. Reads that do not fit give false, zero
 * or no string, while the name and JSON functions report failure with an empty optional.
 */
#include "platform/defaults/DefaultsValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tarn {
namespace {

TEST(DefaultsValue, TypedReadsFollowTheConversionTable) {
  struct Case {
    const char* name;
    DefaultsValue value;
    bool asBool;
    std::int64_t asInteger;
    double asDouble;
    std::optional<std::string> asString;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Out-of-range numbers saturate, so 1e30 reads as the largest 64-bit integer, and fractions are
  // cut toward zero, so -2.9 gives -2. Strings count as numbers only if the whole text parses: "
  // 1" and "1x" give 0. Truth differs by kind: the real 0.25 is true although its integer is 0,
  // but the string "0.5" is false.
  const Case cases[] = {
      {"true", DefaultsValue::boolean(true), true, 1, 1.0, "1"},
      {"false", DefaultsValue::boolean(false), false, 0, 0.0, "0"},
      {"integer 7", DefaultsValue::integer(7), true, 7, 7.0, "7"},
      {"integer 0", DefaultsValue::integer(0), false, 0, 0.0, "0"},
      {"integer -3", DefaultsValue::integer(-3), true, -3, -3.0, "-3"},
      {"double 2.9", DefaultsValue::real(2.9), true, 2, 2.9, "2.9"},
      {"double -2.9", DefaultsValue::real(-2.9), true, -2, -2.9, "-2.9"},
      {"double 0.25", DefaultsValue::real(0.25), true, 0, 0.25, "0.25"},
      {"double 1e30", DefaultsValue::real(1e30), true, std::numeric_limits<std::int64_t>::max(), 1e30,
       "1e+30"},
      {"double -1e30", DefaultsValue::real(-1e30), true, std::numeric_limits<std::int64_t>::min(),
       -1e30, "-1e+30"},
      {"double nan", DefaultsValue::real(nan), true, 0, nan, "nan"},
      {"string YES", DefaultsValue::string("YES"), true, 0, 0.0, "YES"},
      {"string True", DefaultsValue::string("True"), true, 0, 0.0, "True"},
      {"string no", DefaultsValue::string("no"), false, 0, 0.0, "no"},
      {"string 42", DefaultsValue::string("42"), true, 42, 42.0, "42"},
      {"string 0", DefaultsValue::string("0"), false, 0, 0.0, "0"},
      {"string 3.75", DefaultsValue::string("3.75"), true, 3, 3.75, "3.75"},
      {"string 0.5", DefaultsValue::string("0.5"), false, 0, 0.5, "0.5"},
      {"string 1e300", DefaultsValue::string("1e300"), true, std::numeric_limits<std::int64_t>::max(),
       1e300, "1e300"},
      {"string 99999999999999999999", DefaultsValue::string("99999999999999999999"), true,
       std::numeric_limits<std::int64_t>::max(), 1e20, "99999999999999999999"},
      {"string ' 1'", DefaultsValue::string(" 1"), false, 0, 0.0, " 1"},
      {"string 1x", DefaultsValue::string("1x"), false, 0, 0.0, "1x"},
      {"string inf", DefaultsValue::string("inf"), false, 0, 0.0, "inf"},
      {"string empty", DefaultsValue::string(""), false, 0, 0.0, ""},
      {"data", DefaultsValue::data("1"), false, 0, 0.0, std::nullopt},
      {"array", DefaultsValue::array({std::int64_t{1}}), false, 0, 0.0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.boolValue(), c.asBool);
    EXPECT_EQ(c.value.integerValue(), c.asInteger);
    // NaN is not equal to itself, so that row needs its own check.
    if (std::isnan(c.asDouble)) {
      EXPECT_TRUE(std::isnan(c.value.doubleValue()));
    } else {
      EXPECT_EQ(c.value.doubleValue(), c.asDouble);
    }
    EXPECT_EQ(c.value.stringValue(), c.asString);
    // The pointer accessors do not convert: each is non-null exactly when the value is of its own
    // kind.
    EXPECT_EQ(c.value.dataBytes() != nullptr, c.value.kind() == DefaultsValue::Kind::data);
    EXPECT_EQ(c.value.arrayElements() != nullptr, c.value.kind() == DefaultsValue::Kind::array);
  }
}

TEST(DefaultsValue, KindNamesAreTheStoredOnes) {
  using Kind = DefaultsValue::Kind;
  // The names do not always match the enumerators: real is stored as "double" and boolean as
  // "bool". Both directions are checked, so changing one side alone fails.
  const std::pair<Kind, const char*> names[] = {{Kind::data, "data"},       {Kind::string, "string"},
                                                {Kind::integer, "integer"}, {Kind::real, "double"},
                                                {Kind::boolean, "bool"},    {Kind::array, "array"}};
  for (const auto& [kind, name] : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(defaultsKindName(kind), name);
    EXPECT_EQ(defaultsKindFromName(name), kind);
  }
  // Matching is case-sensitive, and an unknown name gives no kind instead of a default.
  EXPECT_EQ(defaultsKindFromName("Data"), std::nullopt);
  EXPECT_EQ(defaultsKindFromName("blob"), std::nullopt);
}

TEST(DefaultsValue, ArraysKeepElementKindsThroughTheirJsonText) {
  // One element of each kind, with a whole-number double and a string containing a quote as the
  // awkward ones.
  const DefaultsValue::Array elements = {true, std::int64_t{90}, 1.0, 0.5, std::string("x\"y")};
  const std::optional<std::string> text = defaultsArrayToJson(elements);
  ASSERT_TRUE(text);
  // The double 1.0 keeps its ".0"; written as "1" it would read back as an integer and the
  // comparison below would fail.
  EXPECT_EQ(*text, R"([true,90,1.0,0.5,"x\"y"])");
  EXPECT_EQ(defaultsArrayFromJson(*text), elements);

  // JSON has no notation for infinity, and a lone 0xFF byte is not valid UTF-8, so neither array
  // can be written. One such element fails the whole conversion.
  EXPECT_EQ(defaultsArrayToJson({std::numeric_limits<double>::infinity()}), std::nullopt);
  EXPECT_EQ(defaultsArrayToJson({std::string("\xFF")}), std::nullopt);
  // Nulls, nested arrays and objects are refused as elements, as are texts that are not an array
  // at the top level, are cut short or are empty.
  for (const char* bad : {"[null]", "[[1]]", "[{}]", "{}", "7", "[1,", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(defaultsArrayFromJson(bad), std::nullopt);
  }
  // An empty array is a valid result and must stay distinct from the empty optional that signals
  // failure.
  EXPECT_EQ(defaultsArrayFromJson("[]"), DefaultsValue::Array{});
}

}  // namespace
}  // namespace tarn
