// UserDefaultsMigration: three routines that convert a stored JSON value from an old form to a
// new one exactly once, each guarded by a done flag (a bool under a key of the caller's choice,
// set once the conversion is written; from then on the routine does nothing). Generic over the
// old type (read with JsonCoding) and the new one (written with JsonCoding); the conversion is a
// function. Nothing in the program calls them yet; the item-settings migration is
// LegacyExerciseSettings and does not use them.
//
// What is kept safe: the new value, the removal of the old key and the done flag reach the disk
// in one transaction (all or none); a value that cannot be decoded, or a result that cannot be
// encoded, changes nothing and leaves the flag unset, so a later call tries again (logged as "Unable to decode existing data for migration" or "Unable to
// encode transformed data for migration"); and when migrateDataArray drops elements that do not
// decode, the old array is first kept aside under "<old key>.unreadable" (see StoredJson.h).
//
// migrateDataArray reads an array whose elements are each one JSON document. The store's arrays
// hold plain values only, so each document is a string element holding its JSON text.
// Main thread only, like the user-defaults store.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "model/StoredJson.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/json/JsonCoding.h"

namespace tarn {

/// What a migration did.
enum class MigrationOutcome {
  /// The done flag was already set; nothing was read or written.
  alreadyDone,
  /// Nothing usable is stored under the old key; nothing changed and the flag stays unset.
  nothingStored,
  /// The old value was empty: the old key was removed and the flag set; nothing new was written.
  emptyOldValue,
  /// The new value was written, the old key removed (when it differs) and the flag set.
  migrated,
  /// The old value could not be decoded; nothing changed and the flag stays unset.
  undecodable,
  /// The new value could not be encoded; nothing changed and the flag stays unset.
  unencodable,
};

inline constexpr std::string_view kMigrationUndecodable =
    "Unable to decode existing data for migration";
inline constexpr std::string_view kMigrationUnencodable =
    "Unable to encode transformed data for migration";

/// Logs "<text>: <key>: <detail>".
void logMigrationFailure(std::string_view text, std::string_view key, std::string_view detail);

/// Converts the one JSON document under `key` and stores the result under the same key.
/// `convert` maps an Old to a New.
template <class Old, class New, class Convert>
MigrationOutcome migrate(UserDefaults& defaults, std::string_view key, std::string_view doneKey,
                         Convert convert) {
  if (defaults.boolForKey(doneKey)) return MigrationOutcome::alreadyDone;
  std::optional<std::string> data = defaults.dataForKey(key);
  if (!data) return MigrationOutcome::nothingStored;
  JsonResult<Old> old = decodeJsonText<Old>(*data);
  if (!old) {
    logMigrationFailure(kMigrationUndecodable, key, old.error().description());
    return MigrationOutcome::undecodable;
  }
  const New converted = convert(std::move(old).value());
  JsonResult<std::string> text = encodeJsonText(converted);
  if (!text) {
    logMigrationFailure(kMigrationUnencodable, key, text.error().description());
    return MigrationOutcome::unencodable;
  }
  UserDefaults::Batch batch(defaults);
  defaults.setData(key, *text);
  defaults.setBool(doneKey, true);
  return MigrationOutcome::migrated;
}

/// Converts an array of JSON documents, one Old each, under `oldKey` into one JSON array of New
/// under `newKey`. Elements that do not decode are dropped (the old array is kept aside first);
/// when none decodes, nothing changes. `convert` maps an Old to a New.
template <class Old, class New, class Convert>
MigrationOutcome migrateDataArray(UserDefaults& defaults, std::string_view oldKey,
                                  std::string_view newKey, std::string_view doneKey,
                                  Convert convert) {
  if (defaults.boolForKey(doneKey)) return MigrationOutcome::alreadyDone;
  std::optional<DefaultsValue::Array> elements = defaults.arrayForKey(oldKey);
  if (!elements) return MigrationOutcome::nothingStored;
  for (const DefaultsValue::Element& element : *elements) {
    if (!std::holds_alternative<std::string>(element)) return MigrationOutcome::nothingStored;
  }
  if (elements->empty()) {
    UserDefaults::Batch batch(defaults);
    defaults.removeObject(oldKey);
    defaults.setBool(doneKey, true);
    return MigrationOutcome::emptyOldValue;
  }
  std::vector<New> converted;
  converted.reserve(elements->size());
  std::size_t dropped = 0;
  for (const DefaultsValue::Element& element : *elements) {
    JsonResult<Old> old = decodeJsonText<Old>(std::get<std::string>(element));
    if (!old) {
      ++dropped;
      continue;
    }
    converted.push_back(convert(std::move(old).value()));
  }
  if (converted.empty()) {
    logMigrationFailure(kMigrationUndecodable, oldKey, "no element could be decoded");
    return MigrationOutcome::undecodable;
  }
  JsonResult<std::string> text = encodeJsonText(converted);
  if (!text) {
    logMigrationFailure(kMigrationUnencodable, oldKey, text.error().description());
    return MigrationOutcome::unencodable;
  }
  UserDefaults::Batch batch(defaults);
  if (dropped > 0) {
    setAsideUnreadable(defaults, oldKey,
                       std::to_string(dropped) + " element(s) could not be decoded");
  }
  defaults.setData(newKey, *text);
  if (oldKey != newKey) defaults.removeObject(oldKey);
  defaults.setBool(doneKey, true);
  return MigrationOutcome::migrated;
}

/// Converts the JSON array of Old under `oldKey` into one JSON array of New under `newKey`:
/// `convert` maps an Old to a std::vector<New>, and the lists are joined in order.
template <class Old, class New, class Convert>
MigrationOutcome migrateList(UserDefaults& defaults, std::string_view oldKey,
                             std::string_view newKey, std::string_view doneKey, Convert convert) {
  if (defaults.boolForKey(doneKey)) return MigrationOutcome::alreadyDone;
  std::optional<std::string> data = defaults.dataForKey(oldKey);
  if (!data) return MigrationOutcome::nothingStored;
  if (data->empty()) {
    UserDefaults::Batch batch(defaults);
    defaults.removeObject(oldKey);
    defaults.setBool(doneKey, true);
    return MigrationOutcome::emptyOldValue;
  }
  JsonResult<std::vector<Old>> old = decodeJsonText<std::vector<Old>>(*data);
  if (!old || old->empty()) {
    logMigrationFailure(kMigrationUndecodable, oldKey,
                                 old ? "the list is empty" : old.error().description());
    return MigrationOutcome::undecodable;
  }
  std::vector<New> joined;
  for (Old& element : *old) {
    std::vector<New> part = convert(std::move(element));
    joined.insert(joined.end(), std::make_move_iterator(part.begin()),
                  std::make_move_iterator(part.end()));
  }
  JsonResult<std::string> text = encodeJsonText(joined);
  if (!text) {
    logMigrationFailure(kMigrationUnencodable, oldKey, text.error().description());
    return MigrationOutcome::unencodable;
  }
  UserDefaults::Batch batch(defaults);
  defaults.setData(newKey, *text);
  if (oldKey != newKey) defaults.removeObject(oldKey);
  defaults.setBool(doneKey, true);
  return MigrationOutcome::migrated;
}

}  // namespace tarn
