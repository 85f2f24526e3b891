/*
 * Checks the form of generated tokens and that a token matches nothing but its exact text.
 */
#include "platform/web/Token.h"

#include <set>

#include <gtest/gtest.h>

namespace tarn::web {
namespace {

TEST(Token, Has128BitsAsLowerCaseHexAndDiffersEachTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    Expected<Token> token = Token::generate();
    // Stops the test here on failure, before `value()` is taken from a result that has none.
    ASSERT_TRUE(token) << token.error().message;
    const std::string& text = token.value().text();
    ASSERT_EQ(text.size(), 32u);
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST(Token, MatchesOnlyItsExactText) {
  const Token token = Token::generate().value();
  const std::string& text = token.text();
  EXPECT_TRUE(token.matches(text));
  struct Case {
    const char* name;
    std::string candidate;
  };
  // The changed digit becomes "b" after an "a" and "a" after anything else, so it differs for each
  // possible token.
  const Case cases[] = {
      {"empty", ""},
      {"prefix", text.substr(0, 31)},
      {"longer", text + "0"},
      {"last digit changed", text.substr(0, 31) + (text.back() == 'a' ? "b" : "a")},
      {"upper case", [&] {
         std::string upper = text;
         for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         // A token made of digits alone has no other upper-case form, so "x" keeps this case a
         // mismatch.
         return upper == text ? std::string("x") : upper;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(token.matches(c.candidate));
  }
}

}  // namespace
}  // namespace tarn::web
