// UserDefaults: the key-value store in which every record and preference of the program is kept:
// typed values (DefaultsValue: data, string, integer, double, bool, array) under text keys, in
// one suite. Stores hold it through a shared_ptr handed out at start-up (sharedUserDefaults) and
// read and write it at every change; values survive relaunches as far as the backing keeps them
// (UserDefaultsSqlite on disk, UserDefaultsMemory for tests).
//
// Main thread only: every call must come from the thread of the first call (asserted in debug
// builds). Nothing here throws or fails loudly: a missing key, or a stored value that cannot be
// read, reads as absent, false, 0 or 0.0, and converts between kinds by the table in
// DefaultsValue.h. A write that the backing refuses (disk full, read-only file) leaves the old
// value in place and writes one line to the system log naming the key; it is not reported to the
// caller, as the stores have no better answer than to keep going.
//
// Unsupported: nested arrays, and data or dictionaries inside arrays; change notifications.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/defaults/DefaultsValue.h"

namespace tarn {

class UserDefaults {
 public:
  using Dictionary = std::map<std::string, DefaultsValue, std::less<>>;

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

  // Writes. Each one is complete when it returns (see the backing for durability).
  void setObject(std::string_view key, const DefaultsValue& value);
  void setData(std::string_view key, std::string_view bytes);
  void setString(std::string_view key, std::string_view text);
  void setBool(std::string_view key, bool value);
  void setInteger(std::string_view key, std::int64_t value);
  void setDouble(std::string_view key, double value);
  /// An array that JSON cannot hold (a non-finite double, a string that is not UTF-8) is not
  /// stored; the old value stays and the refusal is logged.
  void setArray(std::string_view key, const DefaultsValue::Array& elements);
  /// Removes the key; removing a missing key does nothing.
  void removeObject(std::string_view key);

 protected:
  UserDefaults() = default;

  // The backing. Called on the owning thread only; a value the backing cannot read is absent.
  virtual std::optional<DefaultsValue> readValue(std::string_view key) const = 0;
  virtual bool hasValue(std::string_view key) const = 0;
  virtual Dictionary readAll() const = 0;
  virtual std::vector<std::string> readKeys() const = 0;
  virtual void writeValue(std::string_view key, const DefaultsValue& value) = 0;
  /// Writes a data value; a backing may override it to avoid copying large values.
  virtual void writeData(std::string_view key, std::string_view bytes);
  virtual void erase(std::string_view key) = 0;

 private:
  void assertOwningThread() const;

  // Bound to the first calling thread, so a store may be built on one thread and handed over.
  mutable std::atomic<std::thread::id> owner_{};
};

}  // namespace tarn
