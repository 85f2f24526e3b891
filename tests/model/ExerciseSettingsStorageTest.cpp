/*
 * Checks how settings are saved per exercise in the defaults store and read back. Each test writes
 * through setExerciseSettings or puts raw values under the key from exerciseSettingsKey, then
 * reads with exerciseSettings, which answers nothing for a missing or unreadable record.
 */
#include "model/ExerciseSettingsStorage.h"

#include <gtest/gtest.h>

#include "model/StoreTestSupport.h"
#include "platform/foundation/Log.h"

namespace tarn {
namespace {

using SettingsStorage = testing::StoreTest;

const Exercise kItem{"Scales", *Uuid::parse("6F9619FF-8B86-D011-B42D-00C04FC964FF")};

TEST_F(SettingsStorage, KeepsOneRecordPerItemIdThroughARelaunch) {
  EXPECT_EQ(exerciseSettingsKey(kItem), "Settings.6F9619FF-8B86-D011-B42D-00C04FC964FF");
  EXPECT_FALSE(exerciseSettings(defaults(), kItem).has_value());

  ExerciseSettings settings;
  settings.tempo = 144;
  settings.bookmarks = {80, 120};
  setExerciseSettings(defaults(), settings, kItem);
  // Reading after the relaunch shows that the record was stored, not just held in memory.
  relaunch();

  // Renaming keeps the settings: only the id is in the key.
  EXPECT_EQ(exerciseSettings(defaults(), kItem.renamed("Scales in thirds")), settings);
  EXPECT_FALSE(exerciseSettings(defaults(), Exercise{"Scales", Uuid::random()}).has_value());
}

TEST_F(SettingsStorage, ReadsBookmarksSortedWithoutRepeats) {
  // The record is encoded and stored directly, so the read has to sort 120, 80, 120 and drop the
  // repeat to give 80, 120.
  defaults().setData(exerciseSettingsKey(kItem), encodeJsonText([] {
                                                    ExerciseSettings settings;
                                                    settings.bookmarks = {120, 80, 120};
                                                    return settings;
                                                  }())
                                                     .value());
  EXPECT_EQ(exerciseSettings(defaults(), kItem)->bookmarks, (std::vector<std::int64_t>{80, 120}));
}

TEST_F(SettingsStorage, AnUnreadableRecordReadsAsNoneAndIsKeptAsideBeforeItIsReplaced) {
  const std::string key = exerciseSettingsKey(kItem);
  struct Case {
    const char* name;
    DefaultsValue stored;
  };
  const Case cases[] = {
      {"not JSON", DefaultsValue::data("{tempo")},
      {"a required key missing", DefaultsValue::data(R"({"tempo":60})")},
      {"a text value instead of data", DefaultsValue::string("tempo 60")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous row kept aside, so the check below can't pass on an old value.
    defaults().removeObject(key + ".unreadable");
    defaults().setObject(key, c.stored);
    EXPECT_FALSE(exerciseSettings(defaults(), kItem).has_value());
    EXPECT_EQ(defaults().objectForKey(key), c.stored) << "reading leaves the value in place";

    // Capture starts after the unreadable value was read, so anything logged by that read stays
    // out of the single line expected below.
    LogCapture log;
    setExerciseSettings(defaults(), ExerciseSettings{}, kItem);
    EXPECT_EQ(exerciseSettings(defaults(), kItem), ExerciseSettings{});
    EXPECT_EQ(defaults().objectForKey(key + ".unreadable"), c.stored);
    // A fatal check, as the next line indexes the first entry.
    ASSERT_EQ(log.consoleLines().size(), 1u);
    EXPECT_NE(log.consoleLines()[0].find(key + ".unreadable"), std::string::npos);
  }
}

}  // namespace
}  // namespace tarn
