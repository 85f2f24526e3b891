#include "platform/defaults/UserDefaultsSqlite.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/defaults/DataDirectory.h"
#include "platform/foundation/Log.h"

namespace tarn {
namespace {

constexpr std::size_t kMaxSuiteNameBytes = 200;
constexpr int kBusyTimeoutMilliseconds = 2000;

struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Resets a shared prepared statement when a call is done with it, so no read stays open (an open
// read would pin the WAL snapshot) and no binding outlives the bytes it points at.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
  ~StatementUse() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

  sqlite3_stmt* get() const { return statement_; }

 private:
  sqlite3_stmt* statement_;
};

int bindText(sqlite3_stmt* statement, int index, std::string_view text) {
  return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

int bindBlob(sqlite3_stmt* statement, int index, std::string_view bytes) {
  // A zero-length blob needs a non-null pointer, or SQLite stores NULL.
  static const char kEmpty = 0;
  return sqlite3_bind_blob64(statement, index, bytes.empty() ? &kEmpty : bytes.data(), bytes.size(),
                             SQLITE_STATIC);
}

std::string columnBytes(sqlite3_stmt* statement, int column) {
  const void* bytes = sqlite3_column_blob(statement, column);
  const int size = sqlite3_column_bytes(statement, column);
  if (bytes == nullptr || size <= 0) return std::string();
  return std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

std::string_view columnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  const int size = sqlite3_column_bytes(statement, column);
  if (text == nullptr || size <= 0) return std::string_view();
  return std::string_view(text, static_cast<std::size_t>(size));
}

// The row's value exactly as the database holds it, for a row that cannot be read.
DefaultsValue unreadableRow(sqlite3_stmt* statement, int kindColumn) {
  DefaultsValue::Unreadable row;
  row.kind = std::string(columnText(statement, kindColumn));
  const int column = kindColumn + 1;
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: row.cell = sqlite3_column_int64(statement, column); break;
    case SQLITE_FLOAT: row.cell = sqlite3_column_double(statement, column); break;
    case SQLITE_TEXT: row.cell = std::string(columnText(statement, column)); break;
    case SQLITE_BLOB: row.cell = DefaultsValue::Data{columnBytes(statement, column)}; break;
    default: break;  // NULL
  }
  return DefaultsValue::unreadable(std::move(row));
}

// Turns the row's kind and value (columns `kindColumn` and the one after) into a value; a row
// that does not fit its kind gives an unreadable value.
DefaultsValue rowValue(sqlite3_stmt* statement, int kindColumn) {
  const std::optional<DefaultsValue::Kind> kind =
      defaultsKindFromName(columnText(statement, kindColumn));
  if (!kind) return unreadableRow(statement, kindColumn);
  const int column = kindColumn + 1;
  const int type = sqlite3_column_type(statement, column);
  switch (*kind) {
    case DefaultsValue::Kind::data:
      if (type != SQLITE_BLOB && type != SQLITE_TEXT) break;
      return DefaultsValue::data(columnBytes(statement, column));
    case DefaultsValue::Kind::string:
      if (type != SQLITE_TEXT) break;
      return DefaultsValue::string(std::string(columnText(statement, column)));
    case DefaultsValue::Kind::integer:
      if (type != SQLITE_INTEGER) break;
      return DefaultsValue::integer(sqlite3_column_int64(statement, column));
    case DefaultsValue::Kind::real:
      if (type == SQLITE_NULL) return DefaultsValue::real(std::numeric_limits<double>::quiet_NaN());
      if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) break;
      return DefaultsValue::real(sqlite3_column_double(statement, column));
    case DefaultsValue::Kind::boolean:
      if (type != SQLITE_INTEGER) break;
      return DefaultsValue::boolean(sqlite3_column_int64(statement, column) != 0);
    case DefaultsValue::Kind::array: {
      if (type != SQLITE_TEXT && type != SQLITE_BLOB) break;
      std::optional<DefaultsValue::Array> elements =
          defaultsArrayFromJson(columnBytes(statement, column));
      if (!elements) break;
      return DefaultsValue::array(std::move(*elements));
    }
    case DefaultsValue::Kind::unreadable:
      break;  // Never a stored kind name.
  }
  return unreadableRow(statement, kindColumn);
}

// The presence test over (kind, typeof(value), value-if-array) from `firstColumn` on: it asks
// SQLite for the storage type only, so a large data value is never read to learn that it is there.
// Arrays are parsed, as only a readable array counts as a value.
bool rowIsReadable(sqlite3_stmt* statement, int firstColumn) {
  const std::optional<DefaultsValue::Kind> kind =
      defaultsKindFromName(columnText(statement, firstColumn));
  if (!kind) return false;
  const std::string_view type = columnText(statement, firstColumn + 1);
  switch (*kind) {
    case DefaultsValue::Kind::data: return type == "blob" || type == "text";
    case DefaultsValue::Kind::string: return type == "text";
    case DefaultsValue::Kind::integer:
    case DefaultsValue::Kind::boolean: return type == "integer";
    case DefaultsValue::Kind::real: return type == "null" || type == "real" || type == "integer";
    case DefaultsValue::Kind::array:
      return (type == "text" || type == "blob") &&
             defaultsArrayFromJson(columnBytes(statement, firstColumn + 2)).has_value();
    case DefaultsValue::Kind::unreadable:
      return false;
  }
  return false;
}

// What failed, in the database's words, and whether it was for want of room.
SaveFailure failureOf(sqlite3* database) {
  SaveFailure failure;
  failure.reason = sqlite3_errmsg(database);
  const int code = sqlite3_extended_errcode(database) & 0xff;
  const int systemError = sqlite3_system_errno(database);
  if (code == SQLITE_FULL ||
      (code == SQLITE_IOERR && (systemError == ENOSPC || systemError == EDQUOT))) {
    failure.cause = SaveFailure::Cause::diskFull;
  }
  return failure;
}

DefaultsError openError(const std::filesystem::path& file, std::string_view reason) {
  return DefaultsError{"cannot open the user defaults at '" + file.string() + "': " +
                       std::string(reason)};
}

}  // namespace

struct UserDefaultsSqlite::Statements {
  Statement locate;       // key -> rowid, kind, typeof(value), length(value)
  Statement dataVersion;  // -> the count of other connections' commits
  Statement freePages;    // -> pages on the free list
  Statement pageCount;    // -> pages in the file
  Statement select;     // key -> kind, value
  Statement exists;     // key -> kind, typeof(value), value of an array
  Statement selectAll;  // -> key, kind, value, by key
  Statement listKeys;   // -> key, kind, typeof(value), value of an array, by key
  Statement upsert;     // key, kind, value
  Statement remove;     // key
};

void UserDefaultsSqlite::CloseDatabase::operator()(sqlite3* database) const {
  sqlite3_close_v2(database);
}

UserDefaultsSqlite::UserDefaultsSqlite(std::filesystem::path file,
                                       std::unique_ptr<sqlite3, CloseDatabase> database,
                                       std::unique_ptr<Statements> statements)
    : file_(std::move(file)), database_(std::move(database)), statements_(std::move(statements)) {}

UserDefaultsSqlite::~UserDefaultsSqlite() = default;

DefaultsResult<std::unique_ptr<UserDefaultsSqlite>> UserDefaultsSqlite::openSuite(
    const std::filesystem::path& dataDirectory, std::string_view suiteName) {
  const bool isPlainName = !suiteName.empty() && suiteName.size() <= kMaxSuiteNameBytes &&
                           suiteName != "." && suiteName != ".." &&
                           suiteName.find('/') == std::string_view::npos &&
                           suiteName.find('\0') == std::string_view::npos;
  if (!isPlainName) {
    return DefaultsError{"the user-defaults suite name '" + std::string(suiteName.substr(0, 64)) +
                         "' is not a plain file name"};
  }
  DefaultsResult<std::filesystem::path> directory = prepareDataDirectory(dataDirectory);
  if (!directory) return std::move(directory).error();
  return openFile(*directory / (std::string(suiteName) + ".sqlite3"));
}

DefaultsResult<std::unique_ptr<UserDefaultsSqlite>> UserDefaultsSqlite::openFile(
    const std::filesystem::path& file) {
  // Create a missing file with owner-only access before SQLite does; its journal files take the
  // same mode.
  if (const int created = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      created >= 0) {
    ::close(created);
  } else if (errno != EEXIST) {
    return openError(file, std::error_code(errno, std::generic_category()).message());
  }

  sqlite3* rawDatabase = nullptr;
  const int opened = sqlite3_open_v2(file.c_str(), &rawDatabase,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
  std::unique_ptr<sqlite3, CloseDatabase> database(rawDatabase);
  if (opened != SQLITE_OK) {
    return openError(file, database ? sqlite3_errmsg(database.get()) : sqlite3_errstr(opened));
  }
  sqlite3_extended_result_codes(database.get(), 1);
  sqlite3_busy_timeout(database.get(), kBusyTimeoutMilliseconds);

  // Fixed statements without parameters; the journal mode also finds out whether this is a
  // database. A new file gives its free pages back (auto_vacuum takes effect only before the
  // first table), and the log is cut back to a megabyte once it has been copied into the file.
  for (const char* sql : {"PRAGMA auto_vacuum=INCREMENTAL", "PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                          "PRAGMA journal_size_limit=1048576",
                          "CREATE TABLE IF NOT EXISTS defaults("
                          "key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value)"}) {
    if (sqlite3_exec(database.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
      return openError(file, sqlite3_errmsg(database.get()));
    }
  }

  auto statements = std::make_unique<Statements>();
  const std::pair<Statement*, const char*> prepared[] = {
      {&statements->locate,
       "SELECT rowid, kind, typeof(value), length(value) FROM defaults WHERE key = ?1"},
      {&statements->dataVersion, "PRAGMA data_version"},
      {&statements->freePages, "PRAGMA freelist_count"},
      {&statements->pageCount, "PRAGMA page_count"},
      {&statements->select, "SELECT kind, value FROM defaults WHERE key = ?1"},
      {&statements->exists,
       "SELECT kind, typeof(value), CASE WHEN kind = 'array' THEN value END "
       "FROM defaults WHERE key = ?1"},
      {&statements->selectAll, "SELECT key, kind, value FROM defaults ORDER BY key"},
      {&statements->listKeys,
       "SELECT key, kind, typeof(value), CASE WHEN kind = 'array' THEN value END "
       "FROM defaults ORDER BY key"},
      {&statements->upsert,
       "INSERT INTO defaults(key, kind, value) VALUES(?1, ?2, ?3) "
       "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
      {&statements->remove, "DELETE FROM defaults WHERE key = ?1"},
  };
  for (const auto& [statement, sql] : prepared) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v3(database.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) !=
        SQLITE_OK) {
      sqlite3_finalize(raw);
      return openError(file, sqlite3_errmsg(database.get()));
    }
    statement->reset(raw);
  }
  auto store = std::unique_ptr<UserDefaultsSqlite>(
      new UserDefaultsSqlite(file, std::move(database), std::move(statements)));
  store->otherWrites_ = store->integerOf(store->statements_->dataVersion.get());
  sqlite3_stmt* mode = nullptr;
  if (sqlite3_prepare_v2(store->database_.get(), "PRAGMA auto_vacuum", -1, &mode, nullptr) == SQLITE_OK &&
      sqlite3_step(mode) == SQLITE_ROW) {
    store->givesPagesBack_ = sqlite3_column_int(mode, 0) == 2;  // 2: incremental
  }
  sqlite3_finalize(mode);
  return store;
}

std::int64_t UserDefaultsSqlite::integerOf(sqlite3_stmt* statement) const {
  StatementUse use(statement);
  return sqlite3_step(use.get()) == SQLITE_ROW ? sqlite3_column_int64(use.get(), 0) : -1;
}

bool UserDefaultsSqlite::hasManyFreePages() const {
  // A value rewritten at another size leaves its old pages free: a large record's make the
  // file twice its size. A few free pages are kept for the next writes.
  const std::int64_t free = integerOf(statements_->freePages.get());
  const std::int64_t pages = integerOf(statements_->pageCount.get());
  return free >= 256 || (free >= 16 && free * 4 > pages);
}

bool UserDefaultsSqlite::giveFreePagesBack() {
  sqlite3_stmt* vacuum = nullptr;
  if (sqlite3_prepare_v2(database_.get(), "PRAGMA incremental_vacuum", -1, &vacuum, nullptr) != SQLITE_OK) {
    sqlite3_finalize(vacuum);
    return false;
  }
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(vacuum)) == SQLITE_ROW) {
  }
  sqlite3_finalize(vacuum);
  return step == SQLITE_DONE;
}

void UserDefaultsSqlite::convertToGivePagesBack() {
  // A file made before it gave pages back: VACUUM rewrites it compact, able to from now on.
  // Outside any transaction; a failure (no room for the copy) loses nothing.
  if (sqlite3_exec(database_.get(), "PRAGMA auto_vacuum=INCREMENTAL", nullptr, nullptr, nullptr) == SQLITE_OK &&
      sqlite3_exec(database_.get(), "VACUUM", nullptr, nullptr, nullptr) == SQLITE_OK) {
    givesPagesBack_ = true;
    return;
  }
  logFailure("compact", "");
}

bool UserDefaultsSqlite::writeChangedBytes(std::string_view key, const std::string& bytes,
                                           const ChangedBytes& changed, bool& written) {
  written = false;
  std::int64_t row = 0;
  {
    StatementUse use(statements_->locate.get());
    if (bindText(use.get(), 1, key) != SQLITE_OK || sqlite3_step(use.get()) != SQLITE_ROW) return true;
    const bool isSameValue = columnText(use.get(), 1) == defaultsKindName(DefaultsValue::Kind::data) &&
                             columnText(use.get(), 2) == "blob" &&
                             sqlite3_column_int64(use.get(), 3) == static_cast<std::int64_t>(bytes.size());
    if (!isSameValue) return true;
    row = sqlite3_column_int64(use.get(), 0);
  }
  sqlite3_blob* blob = nullptr;
  if (sqlite3_blob_open(database_.get(), "main", "defaults", "value", row, 1, &blob) != SQLITE_OK) {
    sqlite3_blob_close(blob);
    return true;  // Written whole instead.
  }
  const int wrote = changed.length == 0 ? SQLITE_OK
                                        : sqlite3_blob_write(blob, bytes.data() + changed.offset,
                                                             static_cast<int>(changed.length),
                                                             static_cast<int>(changed.offset));
  const int closed = sqlite3_blob_close(blob);
  if (wrote != SQLITE_OK || closed != SQLITE_OK) return false;
  written = true;
  return true;
}

std::optional<DefaultsValue> UserDefaultsSqlite::readValue(std::string_view key) const {
  StatementUse use(statements_->select.get());
  if (bindText(use.get(), 1, key) != SQLITE_OK) return std::nullopt;
  const int step = sqlite3_step(use.get());
  if (step == SQLITE_ROW) return rowValue(use.get(), 0);
  if (step != SQLITE_DONE) logFailure("read", key);
  return std::nullopt;
}

bool UserDefaultsSqlite::hasValue(std::string_view key) const {
  StatementUse use(statements_->exists.get());
  if (bindText(use.get(), 1, key) != SQLITE_OK) return false;
  const int step = sqlite3_step(use.get());
  if (step == SQLITE_ROW) return rowIsReadable(use.get(), 0);
  if (step != SQLITE_DONE) logFailure("read", key);
  return false;
}

UserDefaults::Dictionary UserDefaultsSqlite::readAll() const {
  Dictionary values;
  StatementUse use(statements_->selectAll.get());
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(use.get())) == SQLITE_ROW) {
    DefaultsValue value = rowValue(use.get(), 1);
    if (!value.isUnreadable()) values.emplace(std::string(columnText(use.get(), 0)), std::move(value));
  }
  if (step != SQLITE_DONE) logFailure("list", "");
  return values;
}

std::vector<std::string> UserDefaultsSqlite::readKeys() const {
  std::vector<std::string> keys;
  StatementUse use(statements_->listKeys.get());
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(use.get())) == SQLITE_ROW) {
    if (rowIsReadable(use.get(), 1)) keys.emplace_back(columnText(use.get(), 0));
  }
  if (step != SQLITE_DONE) logFailure("list", "");
  return keys;
}

template <class BindValue>
bool UserDefaultsSqlite::upsert(std::string_view key, std::string_view kind, BindValue bindValue) {
  StatementUse use(statements_->upsert.get());
  return bindText(use.get(), 1, key) == SQLITE_OK && bindText(use.get(), 2, kind) == SQLITE_OK &&
         bindValue(use.get()) == SQLITE_OK && sqlite3_step(use.get()) == SQLITE_DONE;
}

bool UserDefaultsSqlite::writeValue(std::string_view key, const DefaultsValue& value, bool storedAsWritten) {
  const DefaultsValue::Kind kind = value.kind();
  const std::string_view kindName = defaultsKindName(kind);
  switch (kind) {
    case DefaultsValue::Kind::data: {
      const std::string& bytes = *value.dataBytes();
      // Only the changed bytes of a large value, when the row holds what this store wrote.
      if (const std::optional<ChangedBytes> changed = changedBytes(key);
          changed && storedAsWritten && changed->offset + changed->length <= bytes.size() &&
          bytes.size() <= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        bool written = false;
        if (!writeChangedBytes(key, bytes, *changed, written)) return false;
        if (written) return true;
      }
      return upsert(key, kindName, [&bytes](sqlite3_stmt* statement) { return bindBlob(statement, 3, bytes); });
    }
    case DefaultsValue::Kind::string: {
      const std::string text = *value.stringValue();
      return upsert(key, kindName, [&text](sqlite3_stmt* statement) { return bindText(statement, 3, text); });
    }
    case DefaultsValue::Kind::integer:
    case DefaultsValue::Kind::boolean: {
      const std::int64_t number = value.integerValue();
      return upsert(key, kindName, [number](sqlite3_stmt* statement) {
        return sqlite3_bind_int64(statement, 3, number);
      });
    }
    case DefaultsValue::Kind::real: {
      const double number = value.doubleValue();
      return upsert(key, kindName, [number](sqlite3_stmt* statement) {
        // SQLite turns a NaN into NULL; the reader takes NULL under "double" back as NaN.
        return std::isnan(number) ? sqlite3_bind_null(statement, 3)
                                  : sqlite3_bind_double(statement, 3, number);
      });
    }
    case DefaultsValue::Kind::array: {
      std::optional<std::string> text = defaultsArrayToJson(*value.arrayElements());
      if (!text) return false;  // UserDefaults refuses such an array before it gets here.
      return upsert(key, kindName, [&text](sqlite3_stmt* statement) { return bindText(statement, 3, *text); });
    }
    case DefaultsValue::Kind::unreadable: {
      // Written back exactly as it was found: its own kind text and its value's storage class.
      const DefaultsValue::Unreadable& row = *value.unreadableRow();
      return upsert(key, row.kind, [&row](sqlite3_stmt* statement) {
        return std::visit(
            [statement](const auto& cell) -> int {
              using Cell = std::decay_t<decltype(cell)>;
              if constexpr (std::is_same_v<Cell, std::int64_t>) {
                return sqlite3_bind_int64(statement, 3, cell);
              } else if constexpr (std::is_same_v<Cell, double>) {
                return sqlite3_bind_double(statement, 3, cell);
              } else if constexpr (std::is_same_v<Cell, std::string>) {
                return bindText(statement, 3, cell);
              } else if constexpr (std::is_same_v<Cell, DefaultsValue::Data>) {
                return bindBlob(statement, 3, cell.bytes);
              } else {
                return sqlite3_bind_null(statement, 3);
              }
            },
            row.cell);
      });
    }
  }
  return false;
}

bool UserDefaultsSqlite::erase(std::string_view key) {
  StatementUse use(statements_->remove.get());
  return bindText(use.get(), 1, key) == SQLITE_OK && sqlite3_step(use.get()) == SQLITE_DONE;
}

std::optional<SaveFailure> UserDefaultsSqlite::commit(const Changes& changes) {
  sqlite3* database = database_.get();
  // A transaction left open by a failed rollback would refuse every BEGIN from now on.
  if (!sqlite3_get_autocommit(database)) sqlite3_exec(database, "ROLLBACK", nullptr, nullptr, nullptr);
  if (sqlite3_exec(database, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return failureOf(database);
  }
  // Under the write lock: whether any other connection has written since this one last looked.
  // If so, the rows may not hold what this store wrote, and changed bytes are not enough.
  const std::int64_t otherWrites = integerOf(statements_->dataVersion.get());
  const bool storedAsWritten = otherWrites >= 0 && otherWrites == otherWrites_;
  otherWrites_ = otherWrites;
  for (const auto& [key, value] : changes) {
    if (value ? writeValue(key, *value, storedAsWritten) : erase(key)) continue;
    SaveFailure failure = failureOf(database);
    sqlite3_exec(database, "ROLLBACK", nullptr, nullptr, nullptr);
    return failure;
  }
  const bool compact = hasManyFreePages();
  // In the same transaction, so the pages go back with the write that freed them.
  if (compact && givesPagesBack_ && !giveFreePagesBack()) {
    SaveFailure failure = failureOf(database);
    sqlite3_exec(database, "ROLLBACK", nullptr, nullptr, nullptr);
    return failure;
  }
  if (sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    SaveFailure failure = failureOf(database);
    if (!sqlite3_get_autocommit(database)) sqlite3_exec(database, "ROLLBACK", nullptr, nullptr, nullptr);
    return failure;
  }
  if (compact && !givesPagesBack_) convertToGivePagesBack();
  return std::nullopt;
}

void UserDefaultsSqlite::logFailure(std::string_view what, std::string_view key) const {
  log::system("UserDefaults: could not " + std::string(what) + " \"" + std::string(key) + "\" in '" +
              file_.string() + "': " + sqlite3_errmsg(database_.get()));
}

}  // namespace tarn
