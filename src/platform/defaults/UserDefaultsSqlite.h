// UserDefaultsSqlite: the user-defaults store on disk, one SQLite database per suite at
// `<data directory>/<suite>.sqlite3` (the program's own suite is "standard"). One table,
//
//   defaults(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value)
//
// where kind names the value's kind: "data" (a BLOB of the bytes; records are their JSON text),
// "string" (TEXT), "integer" (INTEGER), "double" (REAL; NULL holds a NaN, which SQLite cannot
// store), "bool" (INTEGER 0 or 1) or "array" (TEXT, a JSON array of plain values).
//
// The database runs in WAL mode with synchronous=FULL, and each write of UserDefaults (one change,
// or a batch of them) is one transaction: when the call returns, the changes are on disk and
// survive a crash of the process or the machine, or, when the database refuses them (the disk is
// full: SQLITE_FULL, ENOSPC or EDQUOT), none of them is, and UserDefaults keeps them. Reads go
// to the database, so two store objects over one file see each other's writes. A row that does
// not fit its kind (an unknown kind, an integer in a data row, text in an integer row, an array
// that is not a JSON array of plain values) is unreadable: it reads as a missing key, storedValue
// gives it exactly as found so that it can be set aside, and it is never deleted, only replaced
// when its key is next written.
//
// Built by a factory, which fails with a DefaultsError (never a crash) when the directory or the
// file cannot be created or opened, the file is not a database, or its table is unusable.
// Main thread only, as every UserDefaults. Every SQL statement binds its values as parameters.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/defaults/DefaultsError.h"
#include "platform/defaults/UserDefaults.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tarn {

class UserDefaultsSqlite final : public UserDefaults {
 public:
  static constexpr std::string_view kStandardSuite = "standard";

  /// Opens (creating when missing) the suite `suiteName` in `dataDirectory`, which is created
  /// with owner-only access when missing. The suite name must be a plain file name: not empty,
  /// no "/", no NUL, not "." or "..", at most 200 bytes.
  [[nodiscard]] static DefaultsResult<std::unique_ptr<UserDefaultsSqlite>> openSuite(
      const std::filesystem::path& dataDirectory, std::string_view suiteName);

  /// Opens (creating when missing, readable by the owner only) the database file `file`; its
  /// directory must exist.
  [[nodiscard]] static DefaultsResult<std::unique_ptr<UserDefaultsSqlite>> openFile(
      const std::filesystem::path& file);

  ~UserDefaultsSqlite() override;

  const std::filesystem::path& file() const { return file_; }

 protected:
  std::optional<DefaultsValue> readValue(std::string_view key) const override;
  bool hasValue(std::string_view key) const override;
  Dictionary readAll() const override;
  std::vector<std::string> readKeys() const override;
  std::optional<SaveFailure> commit(const Changes& changes) override;

 private:
  struct Statements;
  struct CloseDatabase {
    void operator()(sqlite3* database) const;
  };

  UserDefaultsSqlite(std::filesystem::path file, std::unique_ptr<sqlite3, CloseDatabase> database,
                     std::unique_ptr<Statements> statements);

  // Each runs one statement inside commit's transaction and answers whether it succeeded.
  // upsert runs the prepared upsert with the key and kind bound; `bindValue` binds parameter 3.
  template <class BindValue>
  bool upsert(std::string_view key, std::string_view kind, BindValue bindValue);
  // `storedAsWritten`: no other connection has written since this store's last transaction.
  bool writeValue(std::string_view key, const DefaultsValue& value, bool storedAsWritten);
  // Writes the changed bytes of `key`'s data value into its row, when the row holds a data
  // value of the same size (else `written` stays false and nothing is done); false on failure.
  bool writeChangedBytes(std::string_view key, const std::string& bytes, const ChangedBytes& changed,
                         bool& written);
  // The first column of the one-row statement, -1 when it gives none.
  std::int64_t integerOf(sqlite3_stmt* statement) const;
  bool hasManyFreePages() const;
  bool giveFreePagesBack();
  void convertToGivePagesBack();
  bool erase(std::string_view key);
  void logFailure(std::string_view what, std::string_view key) const;

  std::filesystem::path file_;
  std::unique_ptr<sqlite3, CloseDatabase> database_;
  std::unique_ptr<Statements> statements_;  // Finalised before the database closes.
  // PRAGMA data_version as this store last saw it: it changes when another connection commits.
  std::int64_t otherWrites_ = -1;
  // Whether the file gives free pages back (auto_vacuum incremental); older files are
  // converted once they hold many free pages.
  bool givesPagesBack_ = false;
};

}  // namespace tarn
