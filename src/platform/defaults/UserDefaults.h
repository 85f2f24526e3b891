// UserDefaults: the key-value store in which every record and preference of the program is kept:
// typed values (DefaultsValue: data, string, integer, double, bool, array) under text keys, in
// one suite. Stores hold it through a shared_ptr handed out at start-up (sharedUserDefaults) and
// read and write it at every change; values survive relaunches as far as the backing keeps them
// (UserDefaultsSqlite on disk, UserDefaultsMemory for tests).
//
// Main thread only: every call must come from the thread of the first call (asserted in debug
// builds). Nothing here throws or fails loudly: a missing key, or a stored value that cannot be
// read, reads as absent, false, 0 or 0.0, and converts between kinds by the table in
// DefaultsValue.h; storedValue() alone shows an unreadable value, so that it can be kept aside.
//
// Writing. Each write is one transaction of the backing, done when the call returns. A Batch
// makes several writes one transaction: while a batch is open, writes are held (and read back)
// in memory, and the outermost batch's end writes them all or, when the backing refuses, none.
// One user action that changes several keys opens a batch, so a crash never leaves half of it.
//
// A write the backing refuses (disk full, read-only file) is never dropped: the change stays in
// memory, where every read sees it, and goes with the next write's transaction, or with
// saveUnsavedChanges() (the owner calls it on a timer). saveFailure() tells why while changes
// are unsaved; the health observer hears of every failed write and of the save that ends the
// failure. A failure that starts or changes its reason, and its end, are logged on the console
// (standard error) and in the system log.
//
// Unsupported: nested arrays, and data or dictionaries inside arrays; change notifications.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/defaults/DefaultsValue.h"
#include "platform/defaults/SaveFailure.h"

namespace tarn {

class UserDefaults {
 public:
  using Dictionary = std::map<std::string, DefaultsValue, std::less<>>;
  /// Changes for one transaction, by key: the value to store, or none to remove the key.
  using Changes = std::map<std::string, std::optional<DefaultsValue>, std::less<>>;

  /// While alive, the store's writes wait in memory; the end of the outermost batch (or its
  /// commit()) writes them in one transaction. Batches nest: an inner one joins the outer one.
  /// Main thread, like the store; the store must outlive the batch.
  class Batch {
   public:
    explicit Batch(UserDefaults& defaults);
    /// Commits, unless commit() did.
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    /// Ends the batch now: when it is the outermost, writes what it holds. A second call does
    /// nothing.
    void commit();

   private:
    UserDefaults* defaults_;
  };

  virtual ~UserDefaults() = default;
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // Reads. A missing or unreadable key gives absent / false / 0 / 0.0.
  std::optional<DefaultsValue> objectForKey(std::string_view key) const;
  /// The bytes of a data value; absent for a missing key or a value of another kind.
  std::optional<std::string> dataForKey(std::string_view key) const;
  std::optional<std::string> stringForKey(std::string_view key) const;
  std::optional<DefaultsValue::Array> arrayForKey(std::string_view key) const;
  bool boolForKey(std::string_view key) const;
  std::int64_t integerForKey(std::string_view key) const;
  double doubleForKey(std::string_view key) const;

  /// Absent when the key holds no value; else boolForKey. A stored false gives false.
  std::optional<bool> optionalBool(std::string_view key) const;
  /// Absent when the key holds no value; else integerForKey. A stored 0 gives 0.
  std::optional<std::int64_t> optionalInteger(std::string_view key) const;

  /// True when the key holds a readable value (the key is in dictionaryRepresentation()).
  bool contains(std::string_view key) const;
  /// Every key with its value, ordered by key.
  Dictionary dictionaryRepresentation() const;
  /// Every key that holds a value, in ascending byte order.
  std::vector<std::string> allKeys() const;
  /// What is stored under `key`, an unreadable row included (a value of kind unreadable); absent
  /// only when nothing is. For keeping a value aside before it is replaced.
  std::optional<DefaultsValue> storedValue(std::string_view key) const;

  // Writes. Each one is complete when it returns (see the backing for durability), or held by
  // the open batch, or kept in memory when the backing refuses it (see the header comment).
  /// Stores any value; an unreadable one is written back as it was found.
  void setObject(std::string_view key, const DefaultsValue& value);
  void setData(std::string_view key, std::string_view bytes);
  /// setData for new bytes that differ from the value now under `key` only in `length` bytes
  /// from `offset` on, the value keeping its size (a large record changed in place): a backing
  /// that can may then write just those bytes. The caller vouches for the rest; where the
  /// backing cannot tell that it holds that value (another writer changed it meanwhile, its size
  /// or kind differ) it writes the whole value, as setData does.
  void setDataChangingBytes(std::string_view key, std::string_view bytes, std::size_t offset,
                            std::size_t length);
  void setString(std::string_view key, std::string_view text);
  void setBool(std::string_view key, bool value);
  void setInteger(std::string_view key, std::int64_t value);
  void setDouble(std::string_view key, double value);
  /// An array that JSON cannot hold (a non-finite double, a string that is not UTF-8) is not
  /// stored; the old value stays and the refusal is logged.
  void setArray(std::string_view key, const DefaultsValue::Array& elements);
  /// Removes the key; removing a missing key does nothing.
  void removeObject(std::string_view key);

  // Saving.

  /// True while some change is kept in memory only, because the backing refused it.
  bool hasUnsavedChanges() const;
  /// How many keys have changes kept in memory only.
  std::size_t unsavedChangeCount() const;
  /// Why the last write failed, while changes are unsaved; none otherwise.
  const std::optional<SaveFailure>& saveFailure() const { return failure_; }
  /// Tries again to write the changes kept in memory, in one transaction; answers whether none
  /// is left unsaved. Does nothing inside a batch.
  bool saveUnsavedChanges();
  /// Called (main thread) after every write that fails and after the one that ends a failure.
  /// One observer; a second call replaces the first, an empty function removes it.
  void setSaveHealthObserver(std::function<void()> observer);

 protected:
  UserDefaults() = default;

  // The backing. Called on the owning thread only.

  /// The stored value, an unreadable row as a value of kind unreadable; none when the key holds
  /// nothing.
  virtual std::optional<DefaultsValue> readValue(std::string_view key) const = 0;
  /// Whether the key holds a readable value.
  virtual bool hasValue(std::string_view key) const = 0;
  /// Every readable value.
  virtual Dictionary readAll() const = 0;
  /// Every key that holds a readable value, in ascending byte order.
  virtual std::vector<std::string> readKeys() const = 0;
  /// Writes every change in one transaction: all of them, or on failure none (the backing rolls
  /// back), answering why.
  [[nodiscard]] virtual std::optional<SaveFailure> commit(const Changes& changes) = 0;

  /// The bytes that `commit`'s change of `key` alters in the value the backing last stored
  /// under it, when only those do (see setDataChangingBytes); none: treat it as a new value.
  struct ChangedBytes {
    std::size_t offset = 0;
    std::size_t length = 0;
  };
  std::optional<ChangedBytes> changedBytes(std::string_view key) const;

 private:
  void assertOwningThread() const;
  void stage(std::string_view key, std::optional<DefaultsValue> value,
             std::optional<ChangedBytes> changed = std::nullopt);
  void write();
  void endBatch();
  // The change held for `key`, when one is: a value (null pointer for a removal).
  const std::optional<DefaultsValue>* heldChange(std::string_view key) const;

  // Bound to the first calling thread, so a store may be built on one thread and handed over.
  mutable std::atomic<std::thread::id> owner_{};
  // Changes not yet written: held by an open batch, or refused by the backing.
  Changes held_;
  // For held data values that differ from the stored ones in a few bytes only: which bytes.
  std::map<std::string, ChangedBytes, std::less<>> changedBytes_;
  int batchDepth_ = 0;
  std::optional<SaveFailure> failure_;
  std::function<void()> healthObserver_;
};

}  // namespace tarn
