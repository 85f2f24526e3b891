/*
 * Checks how settings kept under separate per-exercise defaults keys are read and folded into the
 * single record under exerciseSettingsKey. A typical test seeds old keys through defaults(), calls
 * resolvedExerciseSettings, then compares both the returned settings and what the store still
 * holds. The tempo key decides the path: with it the old keys are converted and removed, without
 * it they are left alone and the record or the defaults answer. The last test uses
 * RecordingDefaults in place of the SQLite store to see how the writes are grouped into commits.
 */
#include "model/LegacyExerciseSettings.h"

#include <gtest/gtest.h>

#include "model/ExerciseSettingsStorage.h"
#include "model/StoreTestSupport.h"
#include "support/RecordingDefaults.h"

namespace tarn {
namespace {

using LegacySettings = testing::StoreTest;

// The parse result is dereferenced unchecked, so the literal must stay a well-formed UUID.
const Exercise kItem{"Etude", *Uuid::parse("0E8D5A5C-3F0B-4B47-9E52-8C8D7D1C2A11")};

// The suffix brings its own leading dot, so nothing is put between it and the id.
std::string legacy(std::string_view suffix) { return kItem.id.string() + std::string(suffix); }

TEST_F(LegacySettings, OnlyTempoPresentGivesTheLegacyDefaultsAndMigratesThroughARelaunch) {
  defaults().setInteger(legacy(".Tempo"), 100);

  ExerciseSettings want;
  want.tempo = 100;
  want.clearThumbsUpOnThumbsDown = true;  // A missing legacy value of this rule reads as on.
  // This call only reads: the resolution on the next line must still find the tempo key to do the
  // migration.
  EXPECT_EQ(legacyExerciseSettings(defaults(), kItem), want);
  EXPECT_EQ(resolvedExerciseSettings(defaults(), kItem), want);

  // Reopening the file shows that the removal and the new record were both saved, not just held in
  // memory.
  relaunch();
  EXPECT_FALSE(defaults().contains(legacy(".Tempo")));
  EXPECT_EQ(exerciseSettings(defaults(), kItem), want);
  EXPECT_EQ(resolvedExerciseSettings(defaults(), kItem), want) << "the second resolution reads the record";
}

TEST_F(LegacySettings, ReadsEveryLegacyKeyAndRemovesAllThirteen) {
  defaults().setInteger(legacy(".Tempo"), 88);
  defaults().setBool(legacy(".AdvancedSubdivisions"), true);
  // Out of order and with 90 twice, so that {90, 100, 110} below proves both the sorting and the
  // dropping of repeats.
  defaults().setArray(legacy(".Bookmarks"), {std::int64_t{110}, std::int64_t{90}, std::int64_t{100},
                                             std::int64_t{90}});
  defaults().setBool(legacy(".TempoBookmarks"), true);
  defaults().setBool(legacy(".QuickNotes"), true);
  defaults().setBool(legacy(".Subdivisions"), true);
  defaults().setBool(legacy(".tapTempoEnabled"), true);
  defaults().setBool(legacy(".ThumbsDownCounter"), true);
  defaults().setBool(legacy(".ThumbsUpCounter"), true);
  defaults().setBool(legacy(".clearThumbsDownOnTempoChanges"), false);
  defaults().setBool(legacy(".clearThumbsDownOnThumbsUp"), true);
  defaults().setBool(legacy(".clearThumbsUpOnTempoChanges"), false);
  // A missing value of this rule reads as on, so only a stored false can show that the key is
  // really read.
  defaults().setBool(legacy(".clearThumbsUpOnThumbsDown"), false);

  const ExerciseSettings settings = resolvedExerciseSettings(defaults(), kItem);
  EXPECT_EQ(settings.tempo, 88);
  EXPECT_EQ(settings.bookmarks, (std::vector<std::int64_t>{90, 100, 110})) << "sorted, no repeats";
  EXPECT_EQ(settings.enabledPracticeToolsCount(), 6);
  EXPECT_TRUE(settings.advancedSubdivisionsEnabled);
  EXPECT_TRUE(settings.autoSavedTempo);
  EXPECT_FALSE(settings.snapToStandardTempi);
  EXPECT_FALSE(settings.clearThumbsDownOnTempoChanges);
  EXPECT_TRUE(settings.clearThumbsDownOnThumbsUp);
  EXPECT_FALSE(settings.clearThumbsUpOnTempoChanges);
  EXPECT_FALSE(settings.clearThumbsUpOnThumbsDown);

  for (std::string_view suffix : kLegacySettingsSuffixes) {
    EXPECT_FALSE(defaults().contains(legacy(suffix))) << suffix;
  }
  // Comparing the whole key list also catches strays the loop cannot see, such as a copy set aside
  // by mistake.
  EXPECT_EQ(defaults().allKeys(), std::vector<std::string>{exerciseSettingsKey(kItem)});
}

TEST_F(LegacySettings, WithoutTempoNothingIsReadOrRemoved) {
  defaults().setBool(legacy(".QuickNotes"), true);
  defaults().setArray(legacy(".Bookmarks"), {std::int64_t{90}});
  ExerciseSettings stored;
  stored.tempo = 72;
  // The tempo of 72 differs from the default record, so the result below must come from here and
  // not from the leftover keys.
  setExerciseSettings(defaults(), stored, kItem);

  EXPECT_FALSE(legacyExerciseSettings(defaults(), kItem).has_value());
  EXPECT_EQ(resolvedExerciseSettings(defaults(), kItem), stored);
  EXPECT_TRUE(defaults().contains(legacy(".QuickNotes")));
  EXPECT_TRUE(defaults().contains(legacy(".Bookmarks")));
}

TEST_F(LegacySettings, LegacyValuesReplaceAStoredRecord) {
  ExerciseSettings stored;
  stored.tempo = 72;
  setExerciseSettings(defaults(), stored, kItem);
  defaults().setInteger(legacy(".Tempo"), 150);
  EXPECT_EQ(resolvedExerciseSettings(defaults(), kItem).tempo, 150);
  EXPECT_EQ(exerciseSettings(defaults(), kItem)->tempo, 150);
}

TEST_F(LegacySettings, NeitherLegacyKeysNorARecordGivesTheDefaultsWithoutWriting) {
  EXPECT_EQ(resolvedExerciseSettings(defaults(), kItem), ExerciseSettings{});
  EXPECT_TRUE(defaults().allKeys().empty());
}

TEST_F(LegacySettings, BookmarksThatAreNotAllIntegersReadAsNoneAndAreKeptAside) {
  // One string among the integers spoils the whole list: the readable 90 is not rescued into the
  // bookmarks.
  const DefaultsValue::Array bad = {std::int64_t{90}, std::string("fast")};
  defaults().setInteger(legacy(".Tempo"), 90);
  defaults().setArray(legacy(".Bookmarks"), bad);

  EXPECT_TRUE(resolvedExerciseSettings(defaults(), kItem).bookmarks.empty());
  EXPECT_FALSE(defaults().contains(legacy(".Bookmarks")));
  EXPECT_EQ(defaults().arrayForKey(legacy(".Bookmarks.unreadable")), bad);
}

using testing::RecordingDefaults;

TEST(LegacySettingsOrder, StoresTheNewRecordAndRemovesTheOldKeysInOneStep) {
  RecordingDefaults store;
  store.setInteger(legacy(".Tempo"), 123);
  store.setBool(legacy(".QuickNotes"), true);
  store.setString(legacy(".Bookmarks"), "not a list");
  // Drops the commits made by the seeding above, leaving those of the resolution alone.
  store.commits.clear();
  resolvedExerciseSettings(store, kItem);
  // A single element means a single commit, with its changes listed in key order. A string where a
  // list belongs is set aside just like a list with bad elements.
  EXPECT_EQ(store.commits, std::vector<std::string>{
                               "remove " + legacy(".Bookmarks") + ", set " + legacy(".Bookmarks.unreadable") +
                               ", remove " + legacy(".QuickNotes") + ", remove " + legacy(".Tempo") +
                               ", set " + exerciseSettingsKey(kItem)});
}

}  // namespace
}  // namespace tarn
