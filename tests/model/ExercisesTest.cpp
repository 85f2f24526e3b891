/*
 * Checks the store that keeps the active and the archived exercises in two lists under two keys of
 * the defaults. The usual path is to put stored values in place, construct Exercises, which loads
 * them, change a list through it, and then compare the lists in memory, the stored values, the log
 * lines or what a subscriber received. Several tests then relaunch and load a second store to see
 * what reached the storage. The last test uses a recording store instead, to count the
 * transactions behind each change.
 */
#include "model/Exercises.h"

#include <gtest/gtest.h>

#include "model/StoreTestSupport.h"
#include "platform/foundation/Log.h"
#include "support/RecordingDefaults.h"

namespace tarn {
namespace {

class ExercisesStore : public testing::StoreTest {
 protected:
  static std::vector<std::string> names(const Exercises::List& items) {
    std::vector<std::string> result;
    for (const Exercise& item : items) result.push_back(item.name);
    return result;
  }
  void store(std::string_view key, const Exercises::List& items) {
    defaults().setData(key, encodeJsonText(items).value());
  }
  // A key without data is decoded as "null", and a failed decoding gives one item named
  // <unreadable>. A broken list therefore fails the comparison of names instead of passing for an
  // empty one.
  Exercises::List stored(std::string_view key) {
    return decodeJsonText<Exercises::List>(defaults().dataForKey(key).value_or("null"))
        .valueOr(Exercises::List{Exercise{"<unreadable>", Uuid()}});
  }

  const Exercise a_{"A", Uuid::random()};
  const Exercise b_{"B", Uuid::random()};
  const Exercise c_{"C", Uuid::random()};
};

TEST_F(ExercisesStore, FirstLaunchStoresTheDefaultItemOnceAndTheNextLaunchReadsIt) {
  LogCapture log;
  Exercise created;
  {
    // The first store goes out of scope before the relaunch, so the second one has to get the item
    // from storage.
    Exercises exercises(defaults_);
    ASSERT_EQ(exercises.items().size(), 1u);
    created = exercises.items()[0];
    EXPECT_EQ(created.name, "Untitled practice");
    EXPECT_TRUE(exercises.archivedItems().empty());
  }
  // The whole log is compared, so a second save at first launch would fail here.
  EXPECT_EQ(log.consoleLines(),
            std::vector<std::string>{"saving exercises: [Exercise(name: \"Untitled practice\", id: " +
                                     created.id.string() + ")]"});
  EXPECT_FALSE(defaults().contains(Exercises::kArchiveKey));

  log.clear();
  Exercises relaunched(relaunch());
  EXPECT_EQ(relaunched.items(), Exercises::List{created});
  EXPECT_TRUE(log.consoleLines().empty()) << "loading writes nothing";
}

TEST_F(ExercisesStore, AStoredEmptyListStaysEmpty) {
  // A stored empty list is a valid answer and gets no default item, unlike a missing or unreadable
  // one.
  store(Exercises::kItemsKey, {});
  Exercises exercises(defaults_);
  EXPECT_TRUE(exercises.items().empty());
  EXPECT_EQ(defaults().dataForKey(Exercises::kItemsKey), "[]");
}

TEST_F(ExercisesStore, UnreadableListsAreKeptAsideBeforeTheyAreReplaced) {
  // Valid JSON, but the item has no id, so the whole list is unreadable.
  defaults().setData(Exercises::kItemsKey, R"([{"name":"Etude"}])");
  defaults().setData(Exercises::kArchiveKey, "not json");
  // Construction replaces the active list at once, because the default item has to be stored, so
  // its old value moves to exercises.unreadable now. The archive starts empty in memory, and its
  // old value stays under its own key until the first save.
  Exercises exercises(defaults_);
  EXPECT_EQ(names(exercises.items()), std::vector<std::string>{"Untitled practice"});
  EXPECT_EQ(defaults().dataForKey("exercises.unreadable"), R"([{"name":"Etude"}])");
  EXPECT_TRUE(exercises.archivedItems().empty());
  EXPECT_EQ(defaults().dataForKey(Exercises::kArchiveKey), "not json") << "kept until the archive is saved";

  exercises.archive(exercises.items()[0]);
  EXPECT_EQ(defaults().dataForKey("archive.items.unreadable"), "not json");
  EXPECT_EQ(names(stored(Exercises::kArchiveKey)), std::vector<std::string>{"Untitled practice"});
}

TEST_F(ExercisesStore, ListsStoredInRowsTheStoreCannotReadAreKeptAsideToo) {
  // A good list under a kind this version does not know, and an integer in a data row.
  const DefaultsValue items = DefaultsValue::unreadable({"json", DefaultsValue::Data{encodeJsonText(Exercises::List{a_, b_}).value()}});
  const DefaultsValue archive = DefaultsValue::unreadable({"data", std::int64_t{5}});
  defaults().setObject(Exercises::kItemsKey, items);
  defaults().setObject(Exercises::kArchiveKey, archive);
  LogCapture log;
  Exercises exercises(defaults_);
  EXPECT_EQ(names(exercises.items()), std::vector<std::string>{"Untitled practice"});
  EXPECT_TRUE(exercises.archivedItems().empty());
  EXPECT_TRUE(log.hasConsoleLine("exercises: kept the unreadable stored value under exercises.unreadable "
                                 "(an unknown kind 'json')"));
  // This call is the first to save the archive, so its unreadable value is moved aside here and
  // not during loading.
  exercises.archive(exercises.items()[0]);
  EXPECT_TRUE(log.hasConsoleLine("archive.items: kept the unreadable stored value under "
                                 "archive.items.unreadable (a data value stored as an integer)"));

  relaunch();
  // storedValue gives the row back in its unreadable form, so kind and content are compared as
  // they were first stored.
  EXPECT_EQ(defaults().storedValue("exercises.unreadable"), items);
  EXPECT_EQ(defaults().storedValue("archive.items.unreadable"), archive);
  EXPECT_EQ(names(stored(Exercises::kArchiveKey)), std::vector<std::string>{"Untitled practice"});
}

TEST_F(ExercisesStore, EveryAssignmentIsPublishedFirstAndStoredAfterwards) {
  store(Exercises::kItemsKey, {a_});
  Exercises exercises(defaults_);
  std::vector<Exercises::List> delivered;
  std::vector<Exercises::List> heldDuringDelivery;
  // Subscribing delivers the current list at once, so {a_} comes before the assignment's {a_, b_}.
  // exercises.items() is read during delivery to show that the store still holds the old list at
  // that moment.
  Cancellable subscription = exercises.itemsPublisher().sink([&](const Exercises::List& items) {
    delivered.push_back(items);
    heldDuringDelivery.push_back(exercises.items());
  });
  exercises.setItems({a_, b_});
  EXPECT_EQ(delivered, (std::vector<Exercises::List>{{a_}, {a_, b_}}));
  EXPECT_EQ(heldDuringDelivery.back(), Exercises::List{a_}) << "subscribers see the change first";
  EXPECT_EQ(exercises.items(), (Exercises::List{a_, b_}));

  Exercises relaunched(relaunch());
  EXPECT_EQ(relaunched.items(), (Exercises::List{a_, b_}));
}

TEST_F(ExercisesStore, AnEmptyArchiveRemovesItsKey) {
  store(Exercises::kArchiveKey, {a_});
  Exercises exercises(defaults_);
  EXPECT_EQ(exercises.archivedItems(), Exercises::List{a_});
  LogCapture log;
  exercises.setArchivedItems({});
  // The active list is stored as [] when empty; the archive's key is removed instead.
  EXPECT_FALSE(defaults().contains(Exercises::kArchiveKey));
  EXPECT_EQ(log.consoleLines(), std::vector<std::string>{"saving 0 exercises to Archive"});
}

TEST_F(ExercisesStore, ArchivingMovesTheItemByIdAndNeverArchivesAnIdTwice) {
  store(Exercises::kItemsKey, {a_, b_, c_});
  Exercises exercises(defaults_);
  std::optional<Exercise> completed;
  exercises.archive(b_, [&](const Exercise& item) { completed = item; });
  EXPECT_EQ(completed, b_);
  EXPECT_EQ(exercises.items(), (Exercises::List{a_, c_}));
  EXPECT_EQ(exercises.archivedItems(), Exercises::List{b_});

  // The same id again (here under another name): the archive keeps its one entry.
  exercises.archive(b_.renamed("B again"));
  // The entry keeps its first name, B, since an id already in the archive is not written over.
  EXPECT_EQ(exercises.archivedItems(), Exercises::List{b_});

  Exercises relaunched(relaunch());
  EXPECT_EQ(relaunched.items(), (Exercises::List{a_, c_}));
  EXPECT_EQ(relaunched.archivedItems(), Exercises::List{b_});
}

TEST_F(ExercisesStore, RenamingAnActiveItemMovesItToTheEndInTwoChanges) {
  store(Exercises::kItemsKey, {a_, b_, c_});
  Exercises exercises(defaults_);
  int changes = 0;
  Cancellable subscription = exercises.itemsPublisher().sink([&](const Exercises::List&) { ++changes; });
  // Drops the delivery made on subscribing, so that the count covers the rename alone.
  changes = 0;
  std::optional<Exercise> completed;
  exercises.rename(a_, "A major", [&](const Exercise& item) { completed = item; });
  EXPECT_EQ(completed, a_.renamed("A major"));
  // The item is taken out and added again under its new name, which gives two changes and the
  // order B, C, A major.
  EXPECT_EQ(exercises.items(), (Exercises::List{b_, c_, a_.renamed("A major")}));
  EXPECT_EQ(changes, 2);

  // The caller still holds the item under its old name: found by id, renamed again.
  completed.reset();
  exercises.rename(a_, "A minor", [&](const Exercise& item) { completed = item; });
  EXPECT_EQ(completed, a_.renamed("A minor"));
  EXPECT_EQ(names(exercises.items()), (std::vector<std::string>{"B", "C", "A minor"}));
  Exercises relaunched(relaunch());
  EXPECT_EQ(names(relaunched.items()), (std::vector<std::string>{"B", "C", "A minor"}));
}

TEST_F(ExercisesStore, RenamingAnArchivedItemKeepsItArchivedAtTheEnd) {
  store(Exercises::kItemsKey, {c_});
  store(Exercises::kArchiveKey, {a_, b_});
  Exercises exercises(defaults_);
  std::optional<Exercise> completed;
  exercises.rename(a_, "A major", [&](const Exercise& item) { completed = item; });
  EXPECT_EQ(completed, a_.renamed("A major"));
  EXPECT_EQ(exercises.archivedItems(), (Exercises::List{b_, a_.renamed("A major")}));
  EXPECT_EQ(exercises.items(), Exercises::List{c_});
}

TEST_F(ExercisesStore, RenamingAnUnknownItemChangesAndLogsNothing) {
  store(Exercises::kItemsKey, {a_});
  Exercises exercises(defaults_);
  LogCapture log;
  bool called = false;
  // b_ is in neither list, so the completion must not run either.
  exercises.rename(b_, "B2", [&](const Exercise&) { called = true; });
  EXPECT_FALSE(called);
  EXPECT_EQ(exercises.items(), Exercises::List{a_});
  EXPECT_TRUE(log.consoleLines().empty());
}

TEST(ExercisesSteps, RenamingArchivingAndUnarchivingEachReachTheDiskAsOneStep) {
  // commits holds one entry for each transaction, naming the keys set or removed in it, so a move
  // saved in two halves would show as two entries.
  auto defaults = std::make_shared<testing::RecordingDefaults>();
  const Exercise a{"A", Uuid::random()};
  const Exercise b{"B", Uuid::random()};
  defaults->setData(Exercises::kItemsKey, encodeJsonText(Exercises::List{a, b}).value());
  Exercises exercises(defaults);
  struct Step {
    const char* name;
    std::function<void()> run;
    const char* commit;  // the one transaction the step makes
  };
  // The steps build on each other: b is archived in the second, renamed there in the third and
  // brought back in the fourth. That leaves the archive empty, so its key is removed. Renaming in
  // the archive sets both keys, though the active list keeps its content.
  const Step steps[] = {
      {"rename an active item", [&] { exercises.rename(a, "A major", [](const Exercise&) {}); }, "set exercises"},
      {"archive", [&] { exercises.archive(b); }, "set archive.items, set exercises"},
      {"rename an archived item", [&] { exercises.rename(b, "B minor", [](const Exercise&) {}); },
       "set archive.items, set exercises"},
      {"unarchive", [&] { exercises.unarchive(b.renamed("B minor")); }, "remove archive.items, set exercises"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    defaults->commits.clear();
    step.run();
    EXPECT_EQ(defaults->commits, std::vector<std::string>{step.commit});
  }
  EXPECT_EQ(exercises.items(), (Exercises::List{a.renamed("A major"), b.renamed("B minor")}));

  // The completion runs once the step is on disk.
  defaults->commits.clear();
  exercises.rename(a, "A", [&](const Exercise&) { EXPECT_EQ(defaults->commits.size(), 1u); });
}

}  // namespace
}  // namespace tarn
