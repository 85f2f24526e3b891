// The behaviour every user-defaults store shares, run over the in-memory store and the SQLite
// store alike.
#include "platform/defaults/UserDefaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/defaults/UserDefaultsMemory.h"
#include "platform/defaults/UserDefaultsSqlite.h"
#include "platform/foundation/Log.h"
#include "support/RecordingDefaults.h"
#include "support/TemporaryDirectory.h"

namespace tarn {
namespace {

enum class Backing { memory, sqlite };

// googletest finds this function by argument lookup, so it has to stay in the namespace of
// Backing. Without it a failure would print the parameter as a bare number or bytes.
void PrintTo(Backing backing, std::ostream* out) {
  *out << (backing == Backing::memory ? "memory" : "sqlite");
}

// Gives each test a new, empty store of the backing named by the parameter. Tests see it just as a
// UserDefaults, so what they check has to hold for both backings.
class UserDefaultsTest : public ::testing::TestWithParam<Backing> {
 protected:
  void SetUp() override {
    switch (GetParam()) {
      case Backing::memory:
        store_ = std::make_unique<UserDefaultsMemory>();
        break;
      case Backing::sqlite: {
        DefaultsResult<std::unique_ptr<UserDefaultsSqlite>> opened =
            UserDefaultsSqlite::openSuite(directory_.path(), "standard");
        // A fatal failure in SetUp makes googletest skip the test body, so store() is not called
        // on a null pointer.
        ASSERT_TRUE(opened) << opened.error().message;
        store_ = std::move(opened).value();
        break;
      }
    }
  }

  UserDefaults& store() { return *store_; }

 private:
  // The order matters: members are destroyed in reverse, so the store closes its database before
  // the directory that holds it is removed.
  testing::TemporaryDirectory directory_;
  std::unique_ptr<UserDefaults> store_;
};

// Plain scalar reads fall back to false or zero, and the others return nullopt. Telling a missing
// key from a stored zero therefore takes the optional reads or contains().
TEST_P(UserDefaultsTest, MissingKeysReadAsFalseZeroOrAbsent) {
  EXPECT_FALSE(store().boolForKey("k"));
  EXPECT_EQ(store().integerForKey("k"), 0);
  EXPECT_EQ(store().doubleForKey("k"), 0.0);
  EXPECT_EQ(store().dataForKey("k"), std::nullopt);
  EXPECT_EQ(store().stringForKey("k"), std::nullopt);
  EXPECT_EQ(store().arrayForKey("k"), std::nullopt);
  EXPECT_EQ(store().objectForKey("k"), std::nullopt);
  EXPECT_EQ(store().optionalBool("k"), std::nullopt);
  EXPECT_EQ(store().optionalInteger("k"), std::nullopt);
  EXPECT_FALSE(store().contains("k"));
  EXPECT_TRUE(store().dictionaryRepresentation().empty());
  EXPECT_TRUE(store().allKeys().empty());
}

TEST_P(UserDefaultsTest, EachKindReadsBackAsWritten) {
  // The length is given because a plain C string would end at the zero byte: seven characters of
  // JSON, the zero and 0xFF make nine. 0xFF is not valid UTF-8, so a store that passed data
  // through text would be caught.
  const std::string bytes("{\"a\":1}\0\xFF", 9);
  store().setData("data", bytes);
  // Empty data is a present value and has to read back as an empty string, not as nullopt.
  store().setData("empty data", "");
  store().setString("string", "Étude");
  store().setInteger("integer", std::numeric_limits<std::int64_t>::min());
  store().setDouble("double", 0.1);
  // SQLite turns a NaN bound as a number into NULL, so the SQLite store cannot rely on the plain
  // column value to bring it back. The check below uses isnan because NaN is not equal to itself.
  store().setDouble("nan", std::numeric_limits<double>::quiet_NaN());
  store().setBool("bool", true);
  store().setArray("array", {std::int64_t{90}, std::int64_t{100}, 2.5, true, std::string("x")});

  EXPECT_EQ(store().dataForKey("data"), bytes);
  EXPECT_EQ(store().dataForKey("empty data"), std::string());
  EXPECT_EQ(store().stringForKey("string"), "Étude");
  EXPECT_EQ(store().integerForKey("integer"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(store().doubleForKey("double"), 0.1);
  EXPECT_TRUE(std::isnan(store().doubleForKey("nan")));
  EXPECT_TRUE(store().boolForKey("bool"));
  EXPECT_EQ(store().arrayForKey("array"),
            (DefaultsValue::Array{std::int64_t{90}, std::int64_t{100}, 2.5, true, std::string("x")}));

  // A value of another kind is not data, and data is no string.
  EXPECT_EQ(store().dataForKey("string"), std::nullopt);
  EXPECT_EQ(store().stringForKey("data"), std::nullopt);
  // This 0 comes from converting the number 0.1, not from a refusal to convert between kinds: 2.75
  // reads as 2 in the optional reads test.
  EXPECT_EQ(store().integerForKey("double"), 0);
  EXPECT_EQ(store().stringForKey("integer"), "-9223372036854775808");

  // Keys come back sorted, not in the order of writing: "array" was written last and stands first.
  EXPECT_EQ(store().allKeys(), (std::vector<std::string>{"array", "bool", "data", "double",
                                                         "empty data", "integer", "nan", "string"}));
  const UserDefaults::Dictionary all = store().dictionaryRepresentation();
  ASSERT_EQ(all.size(), 8u);
  EXPECT_EQ(all.at("bool"), DefaultsValue::boolean(true));
  EXPECT_EQ(all.at("data"), DefaultsValue::data(bytes));
}

// A key holds one value whatever its kind, so writing an integer over a string leaves no trace of
// the string. Removing a key that was never written does nothing.
TEST_P(UserDefaultsTest, WritingReplacesAnyKindAndRemovingForgets) {
  store().setString("k", "text");
  store().setInteger("k", 5);
  EXPECT_EQ(store().objectForKey("k"), DefaultsValue::integer(5));
  store().setObject("k", DefaultsValue::data("bytes"));
  EXPECT_EQ(store().dataForKey("k"), "bytes");
  store().removeObject("k");
  EXPECT_FALSE(store().contains("k"));
  store().removeObject("never written");
  EXPECT_TRUE(store().allKeys().empty());
}

TEST_P(UserDefaultsTest, OptionalReadsTellAStoredFalseOrZeroFromAMissingKey) {
  EXPECT_EQ(store().optionalBool("flag"), std::nullopt);  // empty store
  store().setBool("flag", false);
  store().setInteger("count", 0);
  store().setString("word", "yes");
  store().setDouble("fraction", 2.75);
  EXPECT_EQ(store().optionalBool("flag"), false);
  EXPECT_EQ(store().optionalInteger("count"), 0);
  EXPECT_EQ(store().optionalBool("never"), std::nullopt);
  EXPECT_EQ(store().optionalInteger("never"), std::nullopt);
  // A present key is read with the ordinary conversion.
  EXPECT_EQ(store().optionalBool("word"), true);
  EXPECT_EQ(store().optionalInteger("fraction"), 2);
  // Text that is no number converts to 0, not to nullopt: nullopt is kept for keys without a
  // readable value.
  EXPECT_EQ(store().optionalInteger("word"), 0);
}

TEST_P(UserDefaultsTest, AnArrayJsonCannotHoldIsRefusedAndLogged) {
  store().setArray("bookmarks", {std::int64_t{90}});
  LogCapture capture;
  // JSON has no form for infinity, so the whole write is refused and the earlier array stays. The
  // capture starts after the first write, so the single line it holds belongs to the refusal.
  store().setArray("bookmarks", {std::numeric_limits<double>::infinity()});
  EXPECT_EQ(store().arrayForKey("bookmarks"), DefaultsValue::Array{std::int64_t{90}});
  ASSERT_EQ(capture.systemLines().size(), 1u);
  EXPECT_NE(capture.systemLines()[0].find("\"bookmarks\""), std::string::npos);
}

TEST_P(UserDefaultsTest, WritesInABatchAreReadBackAtOnce) {
  store().setInteger("kept", 1);
  store().setInteger("gone", 2);
  {
    UserDefaults::Batch batch(store());
    store().setString("new", "n");
    store().removeObject("gone");
    store().setInteger("kept", 3);
    {
      // The end of the inner batch must not disturb the outer one: its write joins the others and
      // is visible at once.
      UserDefaults::Batch inner(store());
      store().setBool("inner", true);
    }
    EXPECT_EQ(store().stringForKey("new"), "n");
    EXPECT_FALSE(store().contains("gone"));
    EXPECT_EQ(store().integerForKey("kept"), 3);
    // The key list has to merge held writes with stored rows: "inner" and "new" are added, "gone"
    // is hidden although a store may still hold its row, and the order stays sorted.
    EXPECT_EQ(store().allKeys(), (std::vector<std::string>{"inner", "kept", "new"}));
    EXPECT_EQ(store().dictionaryRepresentation().size(), 3u);
  }
  // The same answers after the commit show that the held view and the stored one agree.
  EXPECT_EQ(store().allKeys(), (std::vector<std::string>{"inner", "kept", "new"}));
  EXPECT_EQ(store().integerForKey("kept"), 3);
  EXPECT_FALSE(store().hasUnsavedChanges());
}

TEST_P(UserDefaultsTest, AnUnreadableValueReadsAsNothingAndIsKeptAsFound) {
  // Builds directly what a store would find in a row of kind 'date' holding the integer 5, so the
  // memory store can be tested with it too.
  const DefaultsValue row = DefaultsValue::unreadable({"date", std::int64_t{5}});
  store().setObject("k", row);
  store().setInteger("fine", 1);
  EXPECT_EQ(store().objectForKey("k"), std::nullopt);
  EXPECT_EQ(store().integerForKey("k"), 0);
  EXPECT_EQ(store().optionalBool("k"), std::nullopt);
  EXPECT_FALSE(store().contains("k"));
  EXPECT_EQ(store().allKeys(), std::vector<std::string>{"fine"});
  EXPECT_EQ(store().dictionaryRepresentation().count("k"), 0u);
  // The value is hidden from the ordinary reads but not dropped: storedValue gives it back equal
  // to what was put in, and nullopt for a key that was never written.
  EXPECT_EQ(store().storedValue("k"), row);
  EXPECT_EQ(row.unreadableRow()->problem(), "an unknown kind 'date'");
  EXPECT_EQ(store().storedValue("missing"), std::nullopt);
}

// Supplies the suffix of each test's name. googletest accepts just letters, digits and underscores
// here, and the names must differ.
std::string backingName(const ::testing::TestParamInfo<Backing>& backing) {
  return backing.param == Backing::memory ? "Memory" : "Sqlite";
}

INSTANTIATE_TEST_SUITE_P(Backings, UserDefaultsTest,
                         ::testing::Values(Backing::memory, Backing::sqlite), backingName);

// RecordingDefaults notes each commit as one string, so the test can count transactions and see
// what each contained.
TEST(UserDefaultsBatch, GoesToTheBackingAsOneTransaction) {
  testing::RecordingDefaults store;
  store.setInteger("before", 1);
  {
    UserDefaults::Batch batch(store);
    store.setInteger("a", 1);
    store.removeObject("before");
    {
      UserDefaults::Batch inner(store);
      store.setInteger("b", 2);
    }
    EXPECT_EQ(store.commits.size(), 1u) << "an inner batch joins the outer one";
    store.setInteger("a", 3);  // The last write of a key wins.
  }
  {
    UserDefaults::Batch early(store);
    store.setInteger("c", 1);
    // An explicit commit writes at once. The second commit and the destructor find nothing held
    // and add no empty transaction, so the count stays at three.
    early.commit();
    EXPECT_EQ(store.commits.size(), 3u);
    early.commit();
  }
  // The recorded transaction lists sets before removals, although "before" was removed ahead of
  // the write to "b". The key "a" appears once despite its two writes.
  EXPECT_EQ(store.commits, (std::vector<std::string>{"set before", "set a, set b, remove before", "set c"}));
  EXPECT_EQ(store.integerForKey("a"), 3);
}

TEST(UserDefaultsSaving, ARefusedWriteIsKeptInMemoryLoggedOnceAndSavedWithTheNextWrite) {
  UserDefaultsMemory store;
  int healthChanges = 0;
  // The save just below succeeds with no failure before it and does not call the observer, which
  // is why the count is 1 after the first refusal.
  store.setSaveHealthObserver([&] { ++healthChanges; });
  store.setData("exercises", "[1]");
  LogCapture log;

  const SaveFailure full{SaveFailure::Cause::diskFull, "database or disk is full"};
  store.refuseWrites(full);
  store.setData("exercises", "[1,2]");
  EXPECT_EQ(store.dataForKey("exercises"), "[1,2]") << "the new state stays in memory";
  EXPECT_TRUE(store.hasUnsavedChanges());
  EXPECT_EQ(store.saveFailure(), full);
  EXPECT_EQ(healthChanges, 1);
  EXPECT_EQ(log.consoleLines(),
            std::vector<std::string>{"UserDefaults: could not save 1 change(s): database or disk is "
                                     "full; they are kept in memory until they can be saved"});
  EXPECT_EQ(log.systemLines(), log.consoleLines());

  {
    // The batch ends while writes are still refused, so closing it is a second failed attempt. The
    // later set of "exercises" overrides the removal before it.
    UserDefaults::Batch batch(store);
    store.setInteger("count", 4);
    store.removeObject("exercises");
    store.setData("exercises", "[1,2,3]");
  }
  EXPECT_FALSE(store.saveUnsavedChanges());
  // One call each for the single write, the end of the batch and the explicit retry.
  EXPECT_EQ(healthChanges, 3) << "the observer hears of every failed write";
  EXPECT_EQ(log.consoleLines().size(), 1u) << "the same failure again is not logged again";
  // Unsaved changes are counted by key, not by call: "exercises" and "count" make two, however
  // often they were written.
  EXPECT_EQ(store.unsavedChangeCount(), 2u);
  EXPECT_EQ(full.userMessage(), "The disk is full: your changes are kept until they can be saved");

  const SaveFailure locked{SaveFailure::Cause::other, "database is locked"};
  store.refuseWrites(locked);
  EXPECT_FALSE(store.saveUnsavedChanges());
  EXPECT_EQ(healthChanges, 4);
  // A failure with a different reason is logged again, so the log shows when the cause changes
  // without repeating a lasting one.
  EXPECT_EQ(log.consoleLines().size(), 2u);
  EXPECT_EQ(store.saveFailure()->userMessage(),
            "Your changes could not be saved (database is locked): they are kept until they can be saved");

  // Lifts the refusal. The next save writes what has piled up, clears the failure and calls the
  // observer a fifth time, so it hears of the recovery as well.
  store.refuseWrites(std::nullopt);
  EXPECT_TRUE(store.saveUnsavedChanges());
  EXPECT_FALSE(store.hasUnsavedChanges());
  EXPECT_EQ(store.saveFailure(), std::nullopt);
  EXPECT_EQ(healthChanges, 5);
  EXPECT_EQ(log.consoleLines().back(), "UserDefaults: saved the 2 change(s) that were kept in memory");
  EXPECT_EQ(store.dataForKey("exercises"), "[1,2,3]");
  EXPECT_EQ(store.integerForKey("count"), 4);
}

}  // namespace
}  // namespace tarn
