/*
 * Runs the SQLite-backed store against real files in temporary directories. Writes go in through
 * the store and are checked through its own reads, through a store opened later, or through a raw
 * SQLite connection that sees just what was committed. Raw connections also play another program,
 * planting rows the store did not write or holding the write lock, and forked children play a
 * process that dies. The helpers open and close a connection per call, so no read lock lingers
 * between the steps of a test.
 */
#include "platform/defaults/UserDefaultsSqlite.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "support/TemporaryDirectory.h"

namespace tarn {
namespace {

// A failed open is recorded as a test failure and gives null, since the fatal ASSERT macros work
// only in functions that return void. Callers therefore assert the pointer before they use it.
std::unique_ptr<UserDefaultsSqlite> openOrFail(const std::filesystem::path& directory,
                                               std::string_view suite = "standard") {
  DefaultsResult<std::unique_ptr<UserDefaultsSqlite>> opened =
      UserDefaultsSqlite::openSuite(directory, suite);
  EXPECT_TRUE(opened) << (opened ? "" : opened.error().message);
  return opened ? std::move(opened).value() : nullptr;
}

// Runs SQL on the file directly, as another program (or a corrupting bug) would.
void execute(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* database = nullptr;
  // A fatal failure here leaves just this helper; the calling test goes on.
  ASSERT_EQ(sqlite3_open(file.c_str(), &database), SQLITE_OK);
  char* message = nullptr;
  // sqlite3_exec runs all statements of a semicolon-separated string, so one call can plant
  // several rows. It allocates the message on failure, which is why sqlite3_free follows; on
  // success the pointer stays null and freeing it does nothing.
  EXPECT_EQ(sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
      << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(database);
}

// Gives the result as text: columns joined by '|', each row ended by a newline, so two rows read
// as "n|2\ns|t\n" and no rows as an empty string. The connection is new on each call, so writes a
// store still holds in memory do not show up.
std::string queryText(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* database = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &database), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
  std::string out;
  // If the prepare failed, the statement is null, the step reports misuse instead of a row, and
  // the result stays empty.
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int column = 0; column < sqlite3_column_count(statement); ++column) {
      if (column > 0) out += '|';
      // SQLite converts numbers and blobs to text here, so the result hides how a value is stored.
      // Tests that care ask for typeof(value) or quote(value) in the SQL.
      const unsigned char* text = sqlite3_column_text(statement, column);
      out += text ? reinterpret_cast<const char*>(text) : "NULL";
    }
    out += '\n';
  }
  sqlite3_finalize(statement);
  sqlite3_close(database);
  return out;
}

// The first store is destroyed at the end of the inner scope, so the second has nothing but the
// file to read from. The removed key checks that a removal lasts as well as a write does.
TEST(UserDefaultsSqlite, ANewStoreOverTheSameFileReadsWhatTheOldOneWrote) {
  testing::TemporaryDirectory directory;
  {
    auto first = openOrFail(directory.path());
    ASSERT_TRUE(first);
    first->setData("history.events", "[]");
    first->setBool("hasReadThanksMessage", true);
    first->setInteger("numberOfPromptsForReview", 3);
    // The fraction shows that the time is kept as a double: storing it as an integer or a float
    // would lose the quarter second.
    first->setDouble("dateOfLastReviewRequest", 1734550000.25);
    first->setString("name", "x");
    first->setArray("k.Bookmarks", {std::int64_t{90}, std::int64_t{100}});
    first->setString("gone", "soon");
    first->removeObject("gone");
  }
  auto second = openOrFail(directory.path());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->dataForKey("history.events"), "[]");
  EXPECT_EQ(second->optionalBool("hasReadThanksMessage"), true);
  EXPECT_EQ(second->integerForKey("numberOfPromptsForReview"), 3);
  EXPECT_EQ(second->doubleForKey("dateOfLastReviewRequest"), 1734550000.25);
  EXPECT_EQ(second->stringForKey("name"), "x");
  EXPECT_EQ(second->arrayForKey("k.Bookmarks"),
            (DefaultsValue::Array{std::int64_t{90}, std::int64_t{100}}));
  EXPECT_FALSE(second->contains("gone"));
}

// Both stores are open before the write, so a reader that answered from values loaded when it
// opened would still give 0 for "n".
TEST(UserDefaultsSqlite, TwoOpenStoresOverOneFileSeeEachOthersWrites) {
  testing::TemporaryDirectory directory;
  auto writer = openOrFail(directory.path());
  auto reader = openOrFail(directory.path());
  ASSERT_TRUE(writer && reader);
  writer->setInteger("n", 1);
  EXPECT_EQ(reader->integerForKey("n"), 1);
}

TEST(UserDefaultsSqlite, AValueSurvivesTheProcessDyingRightAfterTheCallReturns) {
  testing::TemporaryDirectory directory;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child reports through its exit status, 2 for a failed open and 0 for success, because a
    // gtest failure recorded in the child would never reach the parent. Leaving by _exit also
    // skips the destructor of the copied TemporaryDirectory, which would otherwise delete the
    // files the parent is about to read.
    auto store = UserDefaultsSqlite::openSuite(directory.path(), "standard");
    if (!store) _exit(2);
    (*store)->setData("exercises", "[{\"name\":\"a\"}]");
    _exit(0);  // No destructors, no close: as if the process were killed here.
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit status, so this check has to come before WEXITSTATUS is
  // read.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  auto store = openOrFail(directory.path());
  ASSERT_TRUE(store);
  EXPECT_EQ(store->dataForKey("exercises"), "[{\"name\":\"a\"}]");
}

TEST(UserDefaultsSqlite, StoresOneRowPerKeyWithItsKindInAWalDatabase) {
  testing::TemporaryDirectory directory;
  // The suite name contains a dot on purpose: ".sqlite3" has to be appended to the whole name, not
  // put in place of ".123" as if that were an extension.
  auto store = openOrFail(directory.path(), "UITests_1734550000.123");
  ASSERT_TRUE(store);
  EXPECT_EQ(store->file(), directory.path() / "UITests_1734550000.123.sqlite3");
  store->setData("d", "{}");
  store->setString("s", "t");
  store->setInteger("i", 7);
  store->setDouble("f", 1.5);
  store->setBool("b", false);
  store->setArray("a", {std::int64_t{1}, 2.0});

  // Pins the file format, which existing files depend on. A bool shares the integer storage class,
  // so the kind column is what tells false from 0. In the array, 2.0 keeps its decimal point,
  // which sets it apart from the integer 1.
  EXPECT_EQ(queryText(store->file(), "SELECT key, kind, typeof(value), value FROM defaults ORDER BY key"),
            "a|array|text|[1,2.0]\n"
            "b|bool|integer|0\n"
            "d|data|blob|{}\n"
            "f|double|real|1.5\n"
            "i|integer|integer|7\n"
            "s|string|text|t\n");
  // WAL mode is recorded in the file itself, so a separate connection can see it.
  EXPECT_EQ(queryText(store->file(), "PRAGMA journal_mode"), "wal\n");
  // The value column has no declared type, so SQLite applies no numeric or text conversion and
  // each value keeps the storage class it was bound with.
  EXPECT_EQ(queryText(store->file(), "SELECT sql FROM sqlite_master WHERE name = 'defaults'"),
            "CREATE TABLE defaults(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value)\n");

  struct stat info {};
  ASSERT_EQ(stat(store->file().c_str(), &info), 0);
  // The mask drops the file type bits, leaving read and write for the owner and nothing for group
  // or others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Each planted row breaks in its own way: a kind the store does not know, a storage class that
// does not match the kind, broken JSON, JSON with an element that is no plain value, and NULL.
// Reads have to treat them as missing without deleting them.
TEST(UserDefaultsSqlite, RowsThatDoNotFitTheirKindReadAsMissingAndCanBeKeptAsFound) {
  testing::TemporaryDirectory directory;
  auto store = openOrFail(directory.path());
  ASSERT_TRUE(store);
  store->setInteger("fine", 1);
  execute(store->file(),
          "INSERT INTO defaults VALUES ('unknown kind', 'date', 5);"
          "INSERT INTO defaults VALUES ('integer as text', 'integer', 'five');"
          "INSERT INTO defaults VALUES ('bool as real', 'bool', 0.5);"
          "INSERT INTO defaults VALUES ('array not json', 'array', '[1,');"
          "INSERT INTO defaults VALUES ('array of objects', 'array', '[{}]');"
          "INSERT INTO defaults VALUES ('data null', 'data', NULL);");
  for (const char* key : {"unknown kind", "integer as text", "bool as real", "array not json",
                          "array of objects", "data null"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(store->contains(key));
    // The optional reads tell nothing from zero, so they prove that no conversion was attempted:
    // 'five' does not become 0 here, while integerForKey gives 0 as it does for a missing key.
    EXPECT_EQ(store->objectForKey(key), std::nullopt);
    EXPECT_EQ(store->optionalInteger(key), std::nullopt);
    EXPECT_EQ(store->integerForKey(key), 0);
  }
  EXPECT_EQ(store->allKeys(), std::vector<std::string>{"fine"});
  EXPECT_EQ(store->dictionaryRepresentation().size(), 1u);
  // One readable row plus the six planted ones: the reads above have left the unreadable rows in
  // place.
  EXPECT_EQ(queryText(store->file(), "SELECT count(*) FROM defaults"), "7\n");

  const std::pair<const char*, const char*> problems[] = {
      {"unknown kind", "an unknown kind 'date'"},
      {"integer as text", "an integer value stored as text"},
      {"bool as real", "a bool value stored as a real number"},
      {"array not json", "an array value that is not a JSON array of plain values"},
      {"data null", "a data value stored as NULL"},
  };
  for (const auto& [key, problem] : problems) {
    SCOPED_TRACE(key);
    // storedValue is the way to reach a row that the ordinary reads hide, and the object it
    // returns can be passed to setObject to copy the row to another key.
    std::optional<DefaultsValue> row = store->storedValue(key);
    ASSERT_TRUE(row && row->isUnreadable());
    EXPECT_EQ(row->unreadableRow()->problem(), problem);
    // Written elsewhere, the row is the same row: its kind, its storage class, its bytes.
    store->setObject(std::string(key) + ".unreadable", *row);
    EXPECT_EQ(store->storedValue(std::string(key) + ".unreadable"), row);
    // quote() writes a value as an SQL literal, so a blob, a text and NULL look different even
    // where their bytes agree. The keys contain no single quote, so they can be joined into the
    // SQL as they are.
    EXPECT_EQ(queryText(store->file(), "SELECT kind, typeof(value), quote(value) FROM defaults WHERE key = '" +
                                           std::string(key) + ".unreadable'"),
              queryText(store->file(), "SELECT kind, typeof(value), quote(value) FROM defaults WHERE key = '" +
                                           std::string(key) + "'"));
  }

  // An ordinary write replaces the unreadable row, kind included, so a broken row does not block
  // its key for good.
  store->setString("integer as text", "now a string");
  EXPECT_EQ(store->stringForKey("integer as text"), "now a string");
}

// The batch moves "b" from one key to another. Half of that step on disk would lose "b" or hold it
// twice, so after a death the file must show either the state before the move or the state after
// it.
TEST(UserDefaultsSqlite, ABatchCutShortByADeathLeavesNothingAndAFinishedOneLeavesAll) {
  for (const bool finishes : {false, true}) {
    SCOPED_TRACE(finishes ? "finished" : "cut short");
    testing::TemporaryDirectory directory;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto store = UserDefaultsSqlite::openSuite(directory.path(), "standard");
      if (!store) _exit(2);
      (*store)->setData("exercises", "[\"a\",\"b\"]");
      {
        // The writes reach the file when this object is destroyed at the closing brace. The _exit
        // inside the scope skips that destructor, so in the cut-short run the commit never
        // happens.
        UserDefaults::Batch batch(**store);
        (*store)->setData("exercises", "[\"a\"]");
        (*store)->setData("archive.items", "[\"b\"]");
        if (!finishes) _exit(0);  // Killed between the two writes of one step.
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    auto store = openOrFail(directory.path());
    ASSERT_TRUE(store);
    if (finishes) {
      EXPECT_EQ(store->dataForKey("exercises"), "[\"a\"]");
      EXPECT_EQ(store->dataForKey("archive.items"), "[\"b\"]");
    } else {
      // The value from before the batch is still whole, since it was saved by its own call outside
      // the batch.
      EXPECT_EQ(store->dataForKey("exercises"), "[\"a\",\"b\"]");
      EXPECT_FALSE(store->contains("archive.items"));
    }
  }
}

TEST(UserDefaultsSqlite, ARefusedTransactionWritesNothingAndIsWrittenWholeLater) {
  testing::TemporaryDirectory directory;
  auto store = openOrFail(directory.path());
  ASSERT_TRUE(store);
  store->setInteger("n", 1);
  // Another program holds the database's write lock past the store's busy timeout.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(store->file().c_str(), &other), SQLITE_OK);
  // In a WAL database this lock keeps other writers out but still lets them read, so the store can
  // go on answering while its commit is refused.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    // The commit is attempted at the closing brace, waits out the busy timeout and fails there.
    // The failure does not surface as an exception; it is found afterwards through saveFailure().
    UserDefaults::Batch batch(*store);
    store->setInteger("n", 2);
    store->setString("s", "t");
  }
  EXPECT_TRUE(store->hasUnsavedChanges());
  ASSERT_TRUE(store->saveFailure());
  EXPECT_EQ(store->saveFailure()->cause, SaveFailure::Cause::other);
  EXPECT_EQ(store->saveFailure()->reason, "database is locked");
  // Reads put the unsaved changes before the file: "n" is 2 here while the file still holds 1.
  EXPECT_EQ(store->integerForKey("n"), 2);
  EXPECT_EQ(store->stringForKey("s"), "t");
  // The lock has to go before the retry below, or saveUnsavedChanges would be refused as well.
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_EQ(queryText(store->file(), "SELECT key, value FROM defaults ORDER BY key"), "n|1\n")
      << "nothing of the refused transaction reached the disk";

  EXPECT_TRUE(store->saveUnsavedChanges());
  // Both held writes arrive together: "n" goes from 1 to 2 and "s" appears.
  EXPECT_EQ(queryText(store->file(), "SELECT key, value FROM defaults ORDER BY key"), "n|2\ns|t\n");
  auto reopened = openOrFail(directory.path(), "standard");
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->integerForKey("n"), 2);
}

// What the file holds under `key`, read by another connection.
std::string storedBytes(const std::filesystem::path& file, const std::string& key) {
  sqlite3* database = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &database), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(database, "SELECT value FROM defaults WHERE key = ?1", -1, &statement, nullptr), SQLITE_OK);
  sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  std::string bytes;
  if (sqlite3_step(statement) == SQLITE_ROW) {
    // The length comes from SQLite, so zero bytes inside the value survive. The pointer belongs to
    // the statement, so the bytes are copied before it is finalized. A missing key gives the same
    // empty string as an empty value.
    bytes.assign(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                 static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
  }
  sqlite3_finalize(statement);
  sqlite3_close(database);
  return bytes;
}

TEST(UserDefaultsSqlite, WritesOnlyTheChangedBytesOfAValueItStoredItself) {
  // The store trusts the caller for the bytes outside the change. A caller that misstates them
  // shows which bytes were written: those outside stay as the file held them.
  const std::string stored(100000, 'a');
  // Byte 50000 tells the two ways of writing apart. If bytes 0 to 9 alone are written, it stays
  // 'a' as in changedOnly; if the whole value is written, it becomes 'x' as in claimed.
  std::string claimed = stored;
  claimed.replace(0, 10, "0123456789");
  claimed[50000] = 'x';  // Misstated: said not to change.
  std::string changedOnly = stored;
  changedOnly.replace(0, 10, "0123456789");
  struct Case {
    const char* name;
    // Null means that nothing happens in between. Otherwise it runs inside the open batch, just
    // before the change is handed over.
    std::function<void(UserDefaultsSqlite&, const std::filesystem::path&)> between;  // after the first write
    std::string bytes;   // what the change gives
    bool partial;        // whether only the changed bytes are written
  };
  // The short write is expected in the first case alone, where the file still holds exactly what
  // this store last wrote. Even another connection's write to a different key leads to a whole
  // write.
  const Case cases[] = {
      {"the value as this store wrote it", nullptr, claimed, true},
      {"another connection wrote the key meanwhile",
       [](UserDefaultsSqlite&, const std::filesystem::path& file) {
         // The size stays at 100000, so comparing lengths would not reveal the change. Writing ten
         // bytes here would leave zeros after them.
         execute(file, "UPDATE defaults SET value = zeroblob(100000) WHERE key = 'big'");
       },
       claimed, false},
      {"another connection wrote another key meanwhile",
       [](UserDefaultsSqlite&, const std::filesystem::path& file) { execute(file, "INSERT INTO defaults VALUES('o', 'integer', 1)"); },
       claimed, false},
      {"another size", nullptr, claimed + "b", false},
      {"stored as text", [](UserDefaultsSqlite&, const std::filesystem::path& file) {
         // The bytes and their count stay the same and just the storage class changes, which a
         // size check would not notice either.
         execute(file, "UPDATE defaults SET value = CAST(value AS TEXT) WHERE key = 'big'");
       },
       claimed, false},
      {"a whole value held in the same batch", [](UserDefaultsSqlite& store, const std::filesystem::path&) {
         // The 'c' value is held in memory and has not reached the file. Ten bytes written over
         // the old row would leave the 'a' bytes of an outdated value behind them.
         store.setData("big", std::string(100000, 'c'));
       },
       claimed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TemporaryDirectory directory;
    auto store = openOrFail(directory.path());
    ASSERT_TRUE(store);
    store->setData("big", stored);
    {
      UserDefaults::Batch batch(*store);
      // The other connection sets no busy timeout, so its commit succeeds only because the open
      // batch holds no write lock on the file.
      if (c.between) c.between(*store, store->file());
      store->setDataChangingBytes("big", c.bytes, 0, 10);
    }
    EXPECT_FALSE(store->hasUnsavedChanges());
    // The store's own read has to agree with the file, also after a short write: it must not go on
    // answering with the bytes the caller claimed.
    EXPECT_EQ(store->dataForKey("big"), c.partial ? changedOnly : c.bytes);
    EXPECT_EQ(storedBytes(store->file(), "big"), c.partial ? changedOnly : c.bytes);
  }
}

TEST(UserDefaultsSqlite, ChangedBytesHeldTogetherAreWrittenTogether) {
  testing::TemporaryDirectory directory;
  auto store = openOrFail(directory.path());
  ASSERT_TRUE(store);
  std::string bytes(50000, ' ');
  store->setData("big", bytes);
  {
    UserDefaults::Batch batch(*store);
    // The two ranges lie far apart and come in descending order. If the second call replaced the
    // first range instead of adding to it, "abc" at 40000 would be missing from the file.
    bytes.replace(40000, 3, "abc");
    store->setDataChangingBytes("big", bytes, 40000, 3);
    bytes.replace(100, 3, "xyz");
    store->setDataChangingBytes("big", bytes, 100, 3);
  }
  EXPECT_EQ(storedBytes(store->file(), "big"), bytes);
  // A refused write keeps its changed bytes for the next one.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(store->file().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  bytes.replace(7, 2, "qq");
  // Outside a batch the write is tried at once, so this call waits out the busy timeout and is
  // refused before it returns.
  store->setDataChangingBytes("big", bytes, 7, 2);
  EXPECT_TRUE(store->hasUnsavedChanges());
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  bytes.replace(49990, 1, "z");
  // This call names just byte 49990, yet bytes 7 and 8 have to go along with it. Comparing the
  // whole value below catches a range that was forgotten.
  store->setDataChangingBytes("big", bytes, 49990, 1);
  EXPECT_FALSE(store->hasUnsavedChanges());
  EXPECT_EQ(storedBytes(store->file(), "big"), bytes);
}

TEST(UserDefaultsSqlite, AValueRewrittenAtAnotherSizeGivesItsOldPagesBack) {
  // A file made by this store, and one made before stores gave pages back.
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "an older file" : "a new file");
    testing::TemporaryDirectory directory;
    const std::filesystem::path file = directory.path() / "standard.sqlite3";
    if (older) {
      execute(file, "PRAGMA journal_mode=WAL; CREATE TABLE defaults(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value)");
    }
    auto store = openOrFail(directory.path());
    ASSERT_TRUE(store);
    const std::size_t size = 4 * 1024 * 1024;
    store->setData("big", std::string(size, 'a'));
    store->setInteger("small", 1);
    // Each round grows the value by 65536 bytes, so it is written again at a new size and the
    // pages of the previous copy become free.
    for (std::size_t grow = 1; grow <= 3; ++grow) {
      store->setData("big", std::string(size + grow * 65536, 'b'));
      const std::string pages = queryText(file, "PRAGMA page_count");
      const std::string free = queryText(file, "PRAGMA freelist_count");
      SCOPED_TRACE("pages " + pages + ", free " + free);
      // The old copy fills about 1024 pages of 4096 bytes. Leaving it on the free list would go
      // far past this limit.
      EXPECT_LT(std::stoul(free), 256u);
      // The limit is the value's size plus a quarter. In the first round that is 4259840 * 5 / 4 =
      // 5324800 bytes, or 1300 pages: the value needs about 1040, and an old copy left in the file
      // would bring it past 2000.
      EXPECT_LT(std::stoul(pages) * 4096, (size + grow * 65536) * 5 / 4);
    }
    // Mode 2 is SQLite's incremental auto-vacuum. The older file has to report it too, which shows
    // that it was converted.
    EXPECT_EQ(queryText(file, "PRAGMA auto_vacuum"), "2\n");
    EXPECT_EQ(queryText(file, "PRAGMA integrity_check"), "ok\n");
    EXPECT_EQ(store->dataForKey("big"), std::string(size + 3 * 65536, 'b'));
    EXPECT_EQ(store->integerForKey("small"), 1);
  }
}

TEST(UserDefaultsSqlite, CreatesTheDataDirectoryForTheOwnerOnly) {
  testing::TemporaryDirectory directory;
  // Neither "share" nor "tarn" exists yet, so opening has to create both levels. The mode is
  // checked on the last one.
  const std::filesystem::path data = directory.path() / "share" / "tarn";
  auto store = openOrFail(data);
  ASSERT_TRUE(store);
  struct stat info {};
  ASSERT_EQ(stat(data.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(store->file(), data / "standard.sqlite3");
}

TEST(UserDefaultsSqlite, OpeningFailsWithAClearErrorInsteadOfCrashing) {
  testing::TemporaryDirectory directory;
  std::ofstream(directory.path() / "garbage.sqlite3") << "this is not a database, not at all......";
  std::ofstream(directory.path() / "plain-file") << "x";
  // A valid database whose table has the right name but other columns. Looking for the table by
  // name would accept it; the failure has to come from using the columns.
  execute(directory.path() / "other.sqlite3", "CREATE TABLE defaults(name TEXT)");

  struct Case {
    std::filesystem::path directory;
    std::string suite;
    std::string error;  // a part of the message
  };
  // The suite becomes a file name inside the directory, so a slash or ".." could lead out of it.
  // Empty and very long names are refused with the same message.
  const Case cases[] = {
      {directory.path(), "garbage", "file is not a database"},
      {directory.path(), "other", "no such column"},
      {directory.path() / "plain-file", "standard", "is not a directory"},
      {directory.path() / "plain-file" / "below", "standard", "cannot create the data directory"},
      {directory.path(), "", "is not a plain file name"},
      {directory.path(), "a/b", "is not a plain file name"},
      {directory.path(), "..", "is not a plain file name"},
      {directory.path(), std::string(201, 'x'), "is not a plain file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suite.substr(0, 20) + " in " + c.directory.string());
    DefaultsResult<std::unique_ptr<UserDefaultsSqlite>> opened =
        UserDefaultsSqlite::openSuite(c.directory, c.suite);
    ASSERT_FALSE(opened);
    // A part of the message is compared because the full text can also carry the path of the
    // temporary directory.
    EXPECT_NE(opened.error().message.find(c.error), std::string::npos) << opened.error().message;
  }
  DefaultsResult<std::unique_ptr<UserDefaultsSqlite>> garbage =
      UserDefaultsSqlite::openSuite(directory.path(), "garbage");
  ASSERT_FALSE(garbage);
  // One message is pinned in full: it has to name the file as well as SQLite's reason.
  EXPECT_EQ(garbage.error().message, "cannot open the user defaults at '" +
                                         (directory.path() / "garbage.sqlite3").string() +
                                         "': file is not a database");
}

}  // namespace
}  // namespace tarn
