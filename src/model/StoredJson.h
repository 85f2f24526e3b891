// StoredJson: how the stores read and write their records in the user-defaults store, and the
// one rule that keeps an unreadable stored value from being lost. Every store keeps its records
// as the JSON text of a data value under a fixed key ("exercises", "history.events",
// "notes.<UUID>", ...).
//
// Reading tells three cases apart: nothing stored, a readable record, and a value that is there
// but cannot be read (bytes that are not the record's JSON, a value of another kind, or a row the
// store itself cannot read: an unknown kind, a value that does not fit its kind). A store treats
// the last like the first (empty list, default), but before it replaces such a value it calls
// setAsideUnreadable, which copies the value unchanged to "<key>.unreadable" and logs one line,
// so that nothing a user once stored is overwritten silently. When "<key>.unreadable" already
// holds a different value, the copy goes to "<key>.unreadable.2", ".3", ... instead; a value that
// is already kept aside (the same bytes) is not copied again. The copy and the write that
// replaces the value go to disk in one transaction (replaceStoredJson, or the store's own batch).
//
// Main thread, like the user-defaults store.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/defaults/UserDefaults.h"
#include "platform/json/JsonCoding.h"

namespace tarn {

/// The suffix of the key under which an unreadable value is kept aside.
inline constexpr std::string_view kUnreadableSuffix = ".unreadable";

template <class T>
struct StoredRead {
  enum class State { absent, readable, unreadable };
  State state = State::absent;
  /// The record when state is readable.
  std::optional<T> value;
  /// Why the value could not be read when state is unreadable.
  std::string problem;

  bool isUnreadable() const { return state == State::unreadable; }
};

/// Why a value of a kind other than data cannot hold a record ("stored as string, not as data",
/// "an unknown kind 'date'").
std::string notDataProblem(const DefaultsValue& value);

/// Reads and decodes the record of type T under `key`.
template <class T>
StoredRead<T> readStoredJson(const UserDefaults& defaults, std::string_view key) {
  StoredRead<T> read;
  std::optional<DefaultsValue> stored = defaults.storedValue(key);
  if (!stored) return read;
  const std::string* bytes = stored->dataBytes();
  if (bytes == nullptr) {
    read.state = StoredRead<T>::State::unreadable;
    read.problem = notDataProblem(*stored);
    return read;
  }
  JsonResult<T> decoded = decodeJsonText<T>(*bytes);
  if (!decoded) {
    read.state = StoredRead<T>::State::unreadable;
    read.problem = decoded.error().description();
    return read;
  }
  read.state = StoredRead<T>::State::readable;
  read.value = std::move(decoded).value();
  return read;
}

/// Copies the value under `key` aside (see the header comment) and logs
/// "<key>: kept the unreadable stored value under <aside key> (<problem>)". Answers the key it
/// was kept under, or none when `key` holds nothing.
std::optional<std::string> setAsideUnreadable(UserDefaults& defaults, std::string_view key,
                                              std::string_view problem);

/// Logs "<key>: not saved: <error>".
void logUnencodable(std::string_view key, const JsonError& error);

/// Encodes `value` and stores its JSON text under `key`. When encoding fails, nothing is written,
/// the old value stays, one line is logged, and the answer is false.
template <class T>
bool writeStoredJson(UserDefaults& defaults, std::string_view key, const T& value) {
  JsonResult<std::string> text = encodeJsonText(value);
  if (!text) {
    logUnencodable(key, text.error());
    return false;
  }
  defaults.setData(key, *text);
  return true;
}

/// writeStoredJson for a store that keeps nothing in memory: first, in the same transaction, the
/// value now under `key` is kept aside when it cannot be read as a T.
template <class T>
bool replaceStoredJson(UserDefaults& defaults, std::string_view key, const T& value) {
  UserDefaults::Batch batch(defaults);
  StoredRead<T> stored = readStoredJson<T>(defaults, key);
  if (stored.isUnreadable()) setAsideUnreadable(defaults, key, stored.problem);
  return writeStoredJson(defaults, key, value);
}

}  // namespace tarn
