/*
 * Tests the helpers that convert stored values to a new form once and record this with a flag key.
 * migrate rewrites a key in place, migrateDataArray takes an array of separate JSON documents, and
 * migrateList takes one JSON list whose elements may each become several. Each returns a
 * MigrationOutcome, and the tests compare it with what the store then holds for the old key, the
 * new key and the flag. The same behaviour is tried in memory, across a reopened file, and with a
 * store that records its commits.
 */
#include "model/UserDefaultsMigration.h"

#include <gtest/gtest.h>

#include "model/StoreTestSupport.h"
#include "platform/defaults/UserDefaultsMemory.h"
#include "platform/foundation/Log.h"
#include "support/RecordingDefaults.h"

namespace tarn {
namespace {

using Numbers = std::vector<std::int64_t>;

std::int64_t doubled(std::int64_t value) { return value * 2; }

TEST(UserDefaultsMigration, MigrateRewritesTheKeyOnceAndSetsTheFlag) {
  UserDefaultsMemory defaults;
  EXPECT_EQ((migrate<Numbers, Numbers>(defaults, "k", "done", [](Numbers) { return Numbers{}; })),
            MigrationOutcome::nothingStored);
  EXPECT_FALSE(defaults.contains("done")) << "a missing value leaves the flag unset";

  defaults.setData("k", "[1,2]");
  // Reversing twice would restore [1,2], so [2,1] after the second call proves that the flag
  // stopped it.
  auto reverse = [](Numbers numbers) { return Numbers(numbers.rbegin(), numbers.rend()); };
  EXPECT_EQ((migrate<Numbers, Numbers>(defaults, "k", "done", reverse)), MigrationOutcome::migrated);
  EXPECT_EQ(defaults.dataForKey("k"), "[2,1]");
  EXPECT_TRUE(defaults.boolForKey("done"));
  EXPECT_EQ((migrate<Numbers, Numbers>(defaults, "k", "done", reverse)), MigrationOutcome::alreadyDone);
  EXPECT_EQ(defaults.dataForKey("k"), "[2,1]");
}

TEST(UserDefaultsMigration, UndecodableOrUnencodableValuesChangeNothingAndLogTheFixedTexts) {
  UserDefaultsMemory defaults;
  defaults.setData("k", "[1,");
  LogCapture log;
  EXPECT_EQ((migrate<Numbers, Numbers>(defaults, "k", "done", [](Numbers n) { return n; })),
            MigrationOutcome::undecodable);
  EXPECT_EQ(defaults.dataForKey("k"), "[1,");
  EXPECT_FALSE(defaults.contains("done"));
  ASSERT_EQ(log.consoleLines().size(), 1u);
  EXPECT_EQ(log.consoleLines()[0].rfind("Unable to decode existing data for migration", 0), 0u);

  // Clears the first message so that the line count below covers the second failure alone.
  log.clear();
  defaults.setData("k", "[1]");
  // Decoding works this time, but the transform gives infinity, which JSON cannot express. The
  // failure therefore comes after the transform, and the old value must still be intact.
  EXPECT_EQ((migrate<Numbers, double>(defaults, "k", "done", [](Numbers) { return 1.0 / 0.0; })),
            MigrationOutcome::unencodable);
  EXPECT_EQ(defaults.dataForKey("k"), "[1]");
  EXPECT_FALSE(defaults.contains("done"));
  ASSERT_EQ(log.consoleLines().size(), 1u);
  EXPECT_EQ(log.consoleLines()[0].rfind("Unable to encode transformed data for migration", 0), 0u);
}

TEST(UserDefaultsMigration, DataArrayDropsUndecodableElementsKeepingTheOldArrayAside) {
  UserDefaultsMemory defaults;
  // Each element is a JSON document of its own, so "oops" fails alone while 1 and 3 become 2 and
  // 6.
  const DefaultsValue::Array old = {std::string("1"), std::string("oops"), std::string("3")};
  defaults.setArray("old", old);
  EXPECT_EQ((migrateDataArray<std::int64_t, std::int64_t>(defaults, "old", "new", "done", doubled)),
            MigrationOutcome::migrated);
  EXPECT_EQ(defaults.dataForKey("new"), "[2,6]");
  EXPECT_FALSE(defaults.contains("old"));
  EXPECT_TRUE(defaults.boolForKey("done"));
  // The copy is the complete old array, readable elements included, not just the one that was
  // dropped.
  EXPECT_EQ(defaults.arrayForKey("old.unreadable"), old) << "the dropped element is not lost";
}

TEST(UserDefaultsMigration, DataArrayEdgeCases) {
  UserDefaultsMemory defaults;
  // An empty array leaves nothing to convert: the old key goes and the flag is set, but no new
  // value is written.
  defaults.setArray("old", {});
  EXPECT_EQ((migrateDataArray<std::int64_t, std::int64_t>(defaults, "old", "new", "done", doubled)),
            MigrationOutcome::emptyOldValue);
  EXPECT_FALSE(defaults.contains("old"));
  EXPECT_FALSE(defaults.contains("new"));
  EXPECT_TRUE(defaults.boolForKey("done"));

  // With no readable element at all the migration gives up and leaves the old key and the flag as
  // they were, unlike the partly readable array of the previous test.
  defaults.setArray("old2", {std::string("x"), std::string("y")});
  EXPECT_EQ((migrateDataArray<std::int64_t, std::int64_t>(defaults, "old2", "new2", "done2", doubled)),
            MigrationOutcome::undecodable);
  EXPECT_TRUE(defaults.contains("old2"));
  EXPECT_FALSE(defaults.contains("done2"));

  // The element is an integer where the bytes of a document are expected, so the array is treated
  // as if nothing were stored, yet it stays in place.
  defaults.setArray("old3", {std::int64_t{1}});
  EXPECT_EQ((migrateDataArray<std::int64_t, std::int64_t>(defaults, "old3", "new3", "done3", doubled)),
            MigrationOutcome::nothingStored)
      << "an element that is not a document stops the migration";
  EXPECT_TRUE(defaults.contains("old3"));
}

TEST(UserDefaultsMigration, ListJoinsTheConvertedListsAndStoresBeforeRemoving) {
  UserDefaultsMemory defaults;
  defaults.setData("old", "[1,2,3]");
  // Each number gives itself and ten times itself, and the results are joined in order: 1 gives
  // 1,10, then 2 gives 2,20.
  auto twice = [](std::int64_t value) { return Numbers{value, value * 10}; };
  EXPECT_EQ((migrateList<std::int64_t, std::int64_t>(defaults, "old", "new", "done", twice)),
            MigrationOutcome::migrated);
  EXPECT_EQ(defaults.dataForKey("new"), "[1,10,2,20,3,30]");
  EXPECT_FALSE(defaults.contains("old"));
  EXPECT_TRUE(defaults.boolForKey("done"));

  // The same key as old and new: the new value stays.
  defaults.setData("same", "[4]");
  EXPECT_EQ((migrateList<std::int64_t, std::int64_t>(defaults, "same", "same", "doneSame", twice)),
            MigrationOutcome::migrated);
  EXPECT_EQ(defaults.dataForKey("same"), "[4,40]");
}

TEST(UserDefaultsMigration, ListEdgeCases) {
  UserDefaultsMemory defaults;
  // Empty data counts as an empty old value: it is removed and the migration is marked as done.
  defaults.setData("old", "");
  EXPECT_EQ((migrateList<std::int64_t, std::int64_t>(defaults, "old", "new", "done",
                                                     [](std::int64_t) { return Numbers{}; })),
            MigrationOutcome::emptyOldValue);
  EXPECT_FALSE(defaults.contains("old"));
  EXPECT_FALSE(defaults.contains("new"));
  EXPECT_TRUE(defaults.boolForKey("done"));

  // An empty JSON list is handled differently from empty data: it is reported as undecodable, and
  // the key stays without a flag being set.
  defaults.setData("emptyList", "[]");
  EXPECT_EQ((migrateList<std::int64_t, std::int64_t>(defaults, "emptyList", "new", "done2",
                                                     [](std::int64_t) { return Numbers{}; })),
            MigrationOutcome::undecodable);
  EXPECT_TRUE(defaults.contains("emptyList"));
  EXPECT_FALSE(defaults.contains("done2"));
}

using MigrationOnDisk = testing::StoreTest;

TEST_F(MigrationOnDisk, AMigrationIsDoneOnceAcrossRelaunches) {
  defaults().setData("old", "[1,2]");
  defaults().setArray("oldDocuments", {std::string("5")});
  auto twice = [](std::int64_t value) { return Numbers{value, value}; };
  EXPECT_EQ((migrateList<std::int64_t, std::int64_t>(defaults(), "old", "new", "done", twice)),
            MigrationOutcome::migrated);
  EXPECT_EQ((migrateDataArray<std::int64_t, std::int64_t>(defaults(), "oldDocuments", "newDocuments",
                                                          "doneDocuments", doubled)),
            MigrationOutcome::migrated);
  // From here on the flags and new values come from the file, so the later alreadyDone rests on a
  // flag that was saved.
  relaunch();
  EXPECT_EQ(defaults().dataForKey("new"), "[1,1,2,2]");
  EXPECT_EQ(defaults().dataForKey("newDocuments"), "[10]");
  EXPECT_FALSE(defaults().contains("old"));
  defaults().setData("old", "[3]");  // Written again by something old: the flag holds.
  EXPECT_EQ((migrateList<std::int64_t, std::int64_t>(defaults(), "old", "new", "done", twice)),
            MigrationOutcome::alreadyDone);
  EXPECT_EQ(defaults().dataForKey("new"), "[1,1,2,2]");
}

using testing::RecordingDefaults;

TEST(UserDefaultsMigration, TheNewValueTheOldKeysRemovalAndTheFlagAreOneStep) {
  RecordingDefaults defaults;
  defaults.setData("oldList", "[1]");
  defaults.setArray("oldArray", {std::string("1"), std::string("x")});
  defaults.setData("doc", "1");
  // Forgets the commits of the seeding, so that the list below holds those of the three migrations
  // alone.
  defaults.commits.clear();
  migrateList<std::int64_t, std::int64_t>(defaults, "oldList", "newList", "doneList",
                                          [](std::int64_t value) { return Numbers{value}; });
  migrateDataArray<std::int64_t, std::int64_t>(defaults, "oldArray", "newArray", "doneArray", doubled);
  migrate<std::int64_t, std::int64_t>(defaults, "doc", "doneDoc", [](std::int64_t value) { return value + 1; });
  // One string per migration means that each made all its changes in one commit, so the flag
  // cannot be saved without the new value. The dropped "x" adds the copy of the old array to the
  // same commit. Changes are listed in key order, which is why the flags can come first.
  EXPECT_EQ(defaults.commits,
            (std::vector<std::string>{"set doneList, set newList, remove oldList",
                                      "set doneArray, set newArray, remove oldArray, set oldArray.unreadable",
                                      "set doc, set doneDoc"}));
}

}  // namespace
}  // namespace tarn
