/*
 * Checks the settings record of an exercise: its defaults, its JSON form, the count of enabled
 * tools and the tidying of bookmarks. kAllKeys and allKeysSettings describe the same record as
 * text and as a value, so encoding the value must give the text, and the decoding rows are made by
 * editing the text and adjusting the value to match. A change to a field has to be made in both.
 */
#include "model/ExerciseSettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarn {
namespace {

// The key order matters, since the encoder's output is compared with this text as a whole.
// autoSavedTempo is false here and true by default, so a decoder that skipped it would be noticed.
constexpr const char* kAllKeys =
    R"({"advancedSubdivisionsEnabled":true,"bookmarks":[90,100],"bookmarksEnabled":true,)"
    R"("quickNotesEnabled":false,"subdivisionsEnabled":true,"tapTempoEnabled":true,)"
    R"("thumbsDownCounterEnabled":false,"thumbsUpCounterEnabled":true,"autoSavedTempo":false,)"
    R"("tempo":132,"snapToStandardTempi":true,"clearThumbsDownOnTempoChanges":false,)"
    R"("clearThumbsDownOnThumbsUp":true,"clearThumbsUpOnTempoChanges":false,)"
    R"("clearThumbsUpOnThumbsDown":true})";

// quickNotesEnabled and thumbsDownCounterEnabled are not set, because kAllKeys holds false for
// them and a new record starts with false.
ExerciseSettings allKeysSettings() {
  ExerciseSettings settings;
  settings.advancedSubdivisionsEnabled = true;
  settings.bookmarks = {90, 100};
  settings.bookmarksEnabled = true;
  settings.subdivisionsEnabled = true;
  settings.tapTempoEnabled = true;
  settings.thumbsUpCounterEnabled = true;
  settings.autoSavedTempo = false;
  settings.tempo = 132;
  settings.snapToStandardTempi = true;
  settings.clearThumbsDownOnTempoChanges = false;
  settings.clearThumbsDownOnThumbsUp = true;
  settings.clearThumbsUpOnTempoChanges = false;
  settings.clearThumbsUpOnThumbsDown = true;
  return settings;
}

TEST(ExerciseSettings, DefaultsAreTempoSixtyAutoSavedAndTheTwoTempoRulesOn) {
  const ExerciseSettings settings;
  EXPECT_EQ(settings.tempo, 60);
  EXPECT_TRUE(settings.autoSavedTempo);
  EXPECT_TRUE(settings.clearThumbsDownOnTempoChanges);
  EXPECT_TRUE(settings.clearThumbsUpOnTempoChanges);
  EXPECT_FALSE(settings.clearThumbsDownOnThumbsUp);
  EXPECT_FALSE(settings.clearThumbsUpOnThumbsDown);
  EXPECT_FALSE(settings.snapToStandardTempi);
  EXPECT_TRUE(settings.bookmarks.empty());
  EXPECT_EQ(settings.enabledPracticeToolsCount(), 0);
}

TEST(ExerciseSettings, EncodesAllFifteenKeysInDeclarationOrder) {
  EXPECT_EQ(encodeJsonText(allKeysSettings()).value(), kAllKeys);
}

TEST(ExerciseSettings, DecodesStoredFormsAndRejectsBadOnes) {
  struct Case {
    const char* name;
    std::string json;
    // Empty means that decoding must fail.
    std::optional<ExerciseSettings> want;
  };
  // With the three keys gone the defaults take over: tapTempoEnabled and snapToStandardTempi turn
  // from true to false and autoSavedTempo from false to true, so each default shows as a change.
  ExerciseSettings olderRecord = allKeysSettings();
  olderRecord.tapTempoEnabled = false;
  olderRecord.snapToStandardTempi = false;
  olderRecord.autoSavedTempo = true;
  // Cuts out the first match. The member text has to include its comma to leave valid JSON, and a
  // text that isn't found makes erase throw, since npos lies past the end.
  auto without = [](std::string json, const std::string& member) {
    const std::size_t at = json.find(member);
    json.erase(at, member.size());
    return json;
  };
  auto replaced = [](std::string json, const std::string& from, const std::string& to) {
    json.replace(json.find(from), from.size(), to);
    return json;
  };
  // Null counts as a missing key and gives the default true, while a stored false is kept.
  ExerciseSettings autoSavedFalse = allKeysSettings();
  ExerciseSettings autoSavedNull = allKeysSettings();
  autoSavedNull.autoSavedTempo = true;
  const Case cases[] = {
      {"every key", kAllKeys, allKeysSettings()},
      {"three optional keys missing",
       without(without(without(kAllKeys, R"("tapTempoEnabled":true,)"),
                       R"("snapToStandardTempi":true,)"),
               R"("autoSavedTempo":false,)"),
       olderRecord},
      {"autoSavedTempo false", kAllKeys, autoSavedFalse},
      {"autoSavedTempo null", replaced(kAllKeys, R"("autoSavedTempo":false)", R"("autoSavedTempo":null)"),
       autoSavedNull},
      {"unknown key ignored", replaced(kAllKeys, "{", R"({"colour":"blue",)"), allKeysSettings()},
      {"tempo missing", without(kAllKeys, R"("tempo":132,)"), std::nullopt},
      {"required flag missing", without(kAllKeys, R"("quickNotesEnabled":false,)"), std::nullopt},
      {"optional key of the wrong type",
       replaced(kAllKeys, R"("tapTempoEnabled":true)", R"("tapTempoEnabled":1)"), std::nullopt},
      {"tempo with a fraction", replaced(kAllKeys, R"("tempo":132)", R"("tempo":132.5)"),
       std::nullopt},
      {"a bookmark that is text", replaced(kAllKeys, "[90,100]", R"([90,"100"])"), std::nullopt},
      {"not an object", "[]", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JsonResult<ExerciseSettings> decoded = decodeJsonText<ExerciseSettings>(c.json);
    ASSERT_EQ(decoded.hasValue(), c.want.has_value())
        << (decoded ? "" : decoded.error().description());
    if (c.want) {
      EXPECT_EQ(*decoded, *c.want);
    }
  }
}

TEST(ExerciseSettings, CountsOnlyTheSixOptionalTools) {
  ExerciseSettings settings;
  // advancedSubdivisionsEnabled is outside the count, so the total is 0 here and 6, not 7, at the
  // end.
  settings.advancedSubdivisionsEnabled = true;
  EXPECT_EQ(settings.enabledPracticeToolsCount(), 0);
  for (ExerciseSettings::Flag flag :
       {&ExerciseSettings::bookmarksEnabled, &ExerciseSettings::quickNotesEnabled,
        &ExerciseSettings::subdivisionsEnabled, &ExerciseSettings::tapTempoEnabled,
        &ExerciseSettings::thumbsDownCounterEnabled, &ExerciseSettings::thumbsUpCounterEnabled}) {
    settings.*flag = true;
  }
  EXPECT_EQ(settings.enabledPracticeToolsCount(), 6);
}

TEST(ExerciseSettings, BookmarkOrderMattersForEqualityAndNormalizingSortsAndDropsRepeats) {
  ExerciseSettings a;
  a.bookmarks = {100, 90, 100, 60};
  ExerciseSettings b;
  b.bookmarks = {60, 90, 100};
  EXPECT_NE(a, b);
  // Turns 100, 90, 100, 60 into 60, 90, 100, after which the two records compare equal.
  a.normalizeBookmarks();
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace tarn
