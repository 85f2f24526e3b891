/*
 * Checks the JSON form, equality and hashing of an exercise, which is a name and an id. Decoding
 * is run from a table of stored texts with either the expected value or the exact error
 * description. Further tests cover encoding, a list with one bad item, and names that differ in
 * bytes but are canonically the same text.
 */
#include "model/Exercise.h"

#include <gtest/gtest.h>

#include <optional>
#include <unordered_set>
#include <vector>

namespace tarn {
namespace {

const Uuid kId = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const Uuid kOtherId = *Uuid::parse("00000000-0000-4000-8000-000000000001");

TEST(Exercise, DecodesTheStoredFormAndRejectsAnythingElse) {
  struct Case {
    const char* json;
    std::optional<Exercise> want;
    const char* error;  // description
  };
  // Member order, the case of the id and unknown members don't matter, and an empty name is
  // allowed. Both members are required, and a fault in a member's value is reported with the
  // member's name in front.
  const Case cases[] = {
      {R"({"name":"Scales","id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})", Exercise{"Scales", kId}, ""},
      {R"({"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","name":"Scales"})", Exercise{"Scales", kId}, ""},
      {R"({"name":"Scales","id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","extra":[1]})",
       Exercise{"Scales", kId}, ""},
      {R"({"name":"","id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})", Exercise{"", kId}, ""},
      {R"({"name":"Scales"})", std::nullopt, "missing key \"id\""},
      {R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})", std::nullopt, "missing key \"name\""},
      {R"({"name":3,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})", std::nullopt,
       "name: expected a string, found 3"},
      {R"({"name":null,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})", std::nullopt,
       "name: expected a string, found null"},
      {R"({"name":"Scales","id":"not-a-uuid"})", std::nullopt,
       "id: expected a UUID string, found \"not-a-uuid\""},
      {R"(["Scales"])", std::nullopt, "expected an object, found an array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    JsonResult<Exercise> exercise = decodeJsonText<Exercise>(c.json);
    if (c.want) {
      ASSERT_TRUE(exercise) << exercise.error().description();
      EXPECT_EQ(*exercise, *c.want);
    } else {
      ASSERT_FALSE(exercise);
      EXPECT_EQ(exercise.error().description(), c.error);
    }
  }
}

TEST(Exercise, EncodesNameThenUpperCaseId) {
  // valueOr turns a failed encoding into an empty string, which then shows up as a mismatch.
  // Quotes are escaped, while the é is written as it is.
  EXPECT_EQ(encodeJsonText(Exercise{"Bach \"Prelude\" é", kId}).valueOr(""),
            R"({"name":"Bach \"Prelude\" é","id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})");
  EXPECT_EQ(encodeJsonText(std::vector<Exercise>{{"", kId}}).valueOr(""),
            R"([{"name":"","id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"}])");
}

TEST(Exercise, OneBadItemFailsTheWholeListAndIsNamed) {
  // The index counts from zero, so [1].id points at the second item; the good first item is not
  // returned.
  JsonResult<std::vector<Exercise>> list = decodeJsonText<std::vector<Exercise>>(
      R"([{"name":"a","id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},{"name":"b","id":7}])");
  ASSERT_FALSE(list);
  EXPECT_EQ(list.error().description(), "[1].id: expected a UUID string, found 7");
}

TEST(Exercise, EqualOnlyWhenNameAndIdAreUnderCanonicalEquivalence) {
  const Exercise composed{"\xC3\xA9tude", kId};       // "é" as one code point
  const Exercise decomposed{"e\xCC\x81tude", kId};    // "e" and a combining acute
  EXPECT_EQ(composed, decomposed);
  // Equal values must hash alike, or the set below could keep both spellings.
  EXPECT_EQ(std::hash<Exercise>()(composed), std::hash<Exercise>()(decomposed));
  EXPECT_NE(composed, (Exercise{"\xC3\xA9tude", kOtherId}));
  EXPECT_NE(composed, composed.renamed("Etude"));
  EXPECT_EQ(composed.renamed("Etude").id, kId);

  const std::unordered_set<Exercise> set{composed, decomposed, Exercise{"\xC3\xA9tude", kOtherId}};
  // The two spellings with kId count as one, and the item with kOtherId is the second.
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace tarn
