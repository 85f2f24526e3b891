#include "platform/foundation/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace tarn::text {
namespace {

// "é" precomposed (U+00E9) and decomposed (e + U+0301).
const std::string kComposedE = "\xC3\xA9";
const std::string kDecomposedE = "e\xCC\x81";

TEST(Text, CanonicallyEquivalentTextsAreEqualAndHashEqually) {
  struct Case {
    const char* label;
    std::string a;
    std::string b;
    bool equal;
  };
  const Case cases[] = {
      {"identical ascii", "Scales", "Scales", true},
      {"different case", "Scales", "scales", false},
      {"composed vs decomposed", "Caf" + kComposedE, "Caf" + kDecomposedE, true},
      {"angstrom sign vs A with ring", "\xE2\x84\xAB", "\xC3\x85", true},
      // Compatibility forms are not canonical: the "fi" ligature is not "fi".
      {"ligature vs letters", "\xEF\xAC\x81", "fi", false},
      // Marks of different combining classes (dot below, acute) in either order.
      {"reordered marks", "e\xCC\xA3\xCC\x81", "e\xCC\x81\xCC\xA3", true},
      {"empty", "", "", true},
      {"empty vs something", "", " ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(canonicallyEqual(c.a, c.b), c.equal);
    EXPECT_EQ(canonicallyEqual(c.b, c.a), c.equal);
    EXPECT_EQ(compareCodePoints(c.a, c.b) == 0, c.equal);
    if (c.equal) {
      EXPECT_EQ(canonicalHash(c.a), canonicalHash(c.b));
    }
  }
}

TEST(Text, NfcComposesAndKeepsComposedText) {
  EXPECT_EQ(nfc("Caf" + kDecomposedE), "Caf" + kComposedE);
  EXPECT_EQ(nfc("Caf" + kComposedE), "Caf" + kComposedE);
  EXPECT_EQ(nfc("plain"), "plain");
}

TEST(Text, InvalidUtf8ReadsAsReplacementCharacters) {
  const std::string invalid = "a\xFF" "b";
  EXPECT_EQ(nfc(invalid), "a\xEF\xBF\xBD" "b");
  EXPECT_TRUE(canonicallyEqual(invalid, "a\xEF\xBF\xBD" "b"));
  EXPECT_EQ(canonicalHash(invalid), canonicalHash("a\xEF\xBF\xBD" "b"));
  // A truncated sequence at the end is handled, not read past.
  EXPECT_EQ(nfc("x\xC3"), "x\xEF\xBF\xBD");
  EXPECT_EQ(lowercased("A\xFF"), "a\xEF\xBF\xBD");
}

TEST(Text, CanonicalFunctorsKeySetsByEquivalence) {
  std::unordered_set<std::string, CanonicalHash, CanonicalEqual> names;
  names.insert("Caf" + kComposedE);
  EXPECT_FALSE(names.insert("Caf" + kDecomposedE).second);
  EXPECT_TRUE(names.insert("cafe").second);
  EXPECT_EQ(names.size(), 2u);
}

TEST(Text, CodePointOrderIsCaseSensitiveAndNotLocaleAware) {
  struct Case {
    const char* a;
    const char* b;
  };
  // Each row: a orders strictly before b.
  const Case cases[] = {
      {"Zeta", "alpha"},  // capitals before small letters
      {"B", "a"},
      {"a", "ab"},
      {"", "a"},
      {"Etude 10", "Etude 2"},  // plain order compares digits one by one
      {"z", "\xC3\xA9"},       // é (U+00E9) after z
      // U+FF21 (fullwidth A, 3 bytes in UTF-8) before U+1F600 (4 bytes): code-point order,
      // which UTF-16 code-unit order would reverse.
      {"\xEF\xBC\xA1", "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " < " + c.b);
    EXPECT_EQ(compareCodePoints(c.a, c.b), std::strong_ordering::less);
    EXPECT_EQ(compareCodePoints(c.b, c.a), std::strong_ordering::greater);
  }
  // The decomposed "é" starts with "e", below "z", but its NFC form orders after "z".
  EXPECT_EQ(compareCodePoints("z", kDecomposedE), std::strong_ordering::less);
}

TEST(Text, LowercasedUsesFullMappingsWithoutLocale) {
  struct Case {
    const char* in;
    const char* want;
  };
  const Case cases[] = {
      {"Scales", "scales"},
      {"\xC3\x80\xC3\x89", "\xC3\xA0\xC3\xA9"},           // ÀÉ -> àé
      {"\xC4\xB0", "i\xCC\x87"},                           // İ -> i + combining dot (full mapping)
      {"\xCE\x9F\xCE\xA3", "\xCE\xBF\xCF\x82"},            // ΟΣ -> ος (final sigma)
      {"STRASSE", "strasse"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(lowercased(c.in), c.want);
  }
}

TEST(Text, NumericComparisonOrdersDigitRunsByValue) {
  struct Case {
    const char* a;
    const char* b;
    std::weak_ordering want;
  };
  const Case cases[] = {
      {"Etude 2", "Etude 10", std::weak_ordering::less},
      {"Etude 10", "Etude 2", std::weak_ordering::greater},
      {"Etude 2", "Etude 2", std::weak_ordering::equivalent},
      {"Etude 007", "Etude 7", std::weak_ordering::equivalent},
      {"Etude 2a", "Etude 2b", std::weak_ordering::less},
      {"Etude 2", "Etude 2 bis", std::weak_ordering::less},
      {"Zeta", "alpha", std::weak_ordering::less},
      {"a1", "ab", std::weak_ordering::less},  // '1' < 'b' by code point
      // Runs longer than any integer type still compare by value.
      {"n 99999999999999999999999", "n 100000000000000000000000", std::weak_ordering::less},
      // Arabic-Indic two (U+0662) has the value 2.
      {"x \xD9\xA2", "x 10", std::weak_ordering::less},
      {"", "", std::weak_ordering::equivalent},
      {"", "1", std::weak_ordering::less},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(compareNumerically(c.a, c.b), c.want);
  }
}

TEST(Text, NumericSortKeepsInputOrderOfEquivalentNames) {
  std::vector<std::string> names = {"Etude 10", "Etude 02", "alpha", "Etude 2", "Etude 1"};
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return compareNumerically(a, b) < 0;
  });
  EXPECT_EQ(names, (std::vector<std::string>{"Etude 1", "Etude 02", "Etude 2", "Etude 10", "alpha"}));
}

TEST(Text, ContainsMatchesWholeCharactersUnderEquivalence) {
  struct Case {
    std::string text;
    std::string needle;
    bool want;
  };
  const Case cases[] = {
      {"Major scales", "scales", true},
      {"Major scales", "Scales", false},
      {"anything", "", true},
      {"", "a", false},
      {"Caf" + kDecomposedE, "f" + kComposedE, true},
      {"Caf" + kComposedE, "f" + kDecomposedE, true},
      // The "e" of a decomposed "é" is not a character of its own.
      {"Caf" + kDecomposedE, "fe", false},
      {"a\r\nb", "\n", false},
      {"a\r\nb", "\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.needle);
    EXPECT_EQ(contains(c.text, c.needle), c.want);
  }
}

}  // namespace
}  // namespace tarn::text
