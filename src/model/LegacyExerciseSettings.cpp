/*
 * Turns an item's separate legacy values into one settings record when its settings are resolved.
 * resolvedExerciseSettings first asks legacyExerciseSettings, which answers only if the ".Tempo"
 * key exists; the answer is then stored, unreadable values are set aside and the old keys removed,
 * in one batch. With ".Tempo" gone, later calls go on to the stored record or the defaults.
 */
#include "model/LegacyExerciseSettings.h"

#include <string>
#include <variant>

#include "model/ExerciseSettingsStorage.h"
#include "model/StoredJson.h"

namespace tarn {
namespace {

std::string legacyKey(const Exercise& item, std::string_view suffix) {
  return item.id.string() + std::string(suffix);
}

// The integers of a ".Bookmarks" array; none when the value is not an array of integers only.
std::optional<std::vector<std::int64_t>> legacyBookmarks(const UserDefaults& defaults,
                                                         const std::string& key) {
  std::optional<DefaultsValue::Array> elements = defaults.arrayForKey(key);
  if (!elements) return std::nullopt;
  std::vector<std::int64_t> bookmarks;
  bookmarks.reserve(elements->size());
  for (const DefaultsValue::Element& element : *elements) {
    const std::int64_t* tempo = std::get_if<std::int64_t>(&element);
    // One element of another type rejects the whole array: 80 followed by a text gives none, not a
    // list of 80. An empty array still gives an empty list.
    if (tempo == nullptr) return std::nullopt;
    bookmarks.push_back(*tempo);
  }
  return bookmarks;
}

}  // namespace

std::optional<ExerciseSettings> legacyExerciseSettings(const UserDefaults& defaults,
                                                       const Exercise& item) {
  auto key = [&item](std::string_view suffix) { return legacyKey(item, suffix); };
  // Without ".Tempo" the item's other legacy keys are ignored and stay where they are.
  if (!defaults.contains(key(".Tempo"))) return std::nullopt;

  ExerciseSettings settings;
  settings.tempo = defaults.integerForKey(key(".Tempo"));
  settings.advancedSubdivisionsEnabled = defaults.boolForKey(key(".AdvancedSubdivisions"));
  // A missing array and a rejected one both become an empty list here; resolvedExerciseSettings
  // checks the key again to tell them apart.
  settings.bookmarks = legacyBookmarks(defaults, key(".Bookmarks")).value_or(std::vector<std::int64_t>{});
  settings.normalizeBookmarks();
  settings.bookmarksEnabled = defaults.boolForKey(key(".TempoBookmarks"));
  settings.quickNotesEnabled = defaults.boolForKey(key(".QuickNotes"));
  settings.subdivisionsEnabled = defaults.boolForKey(key(".Subdivisions"));
  settings.tapTempoEnabled = defaults.optionalBool(key(".tapTempoEnabled")).value_or(false);
  settings.thumbsDownCounterEnabled = defaults.boolForKey(key(".ThumbsDownCounter"));
  settings.thumbsUpCounterEnabled = defaults.boolForKey(key(".ThumbsUpCounter"));
  // The optional keeps a missing value apart from a stored false: only none becomes true, and a
  // stored false stays false.
  settings.clearThumbsDownOnTempoChanges =
      defaults.optionalBool(key(".clearThumbsDownOnTempoChanges")).value_or(true);
  settings.clearThumbsDownOnThumbsUp =
      defaults.optionalBool(key(".clearThumbsDownOnThumbsUp")).value_or(false);
  settings.clearThumbsUpOnTempoChanges =
      defaults.optionalBool(key(".clearThumbsUpOnTempoChanges")).value_or(true);
  // A missing value of this one rule reads as on, unlike the record's default.
  settings.clearThumbsUpOnThumbsDown =
      defaults.optionalBool(key(".clearThumbsUpOnThumbsDown")).value_or(true);
  // None of the legacy suffixes corresponds to these two fields, so migrated items get fixed
  // values.
  settings.autoSavedTempo = true;
  settings.snapToStandardTempi = false;
  return settings;
}

void removeLegacyExerciseSettings(UserDefaults& defaults, const Exercise& item) {
  for (std::string_view suffix : kLegacySettingsSuffixes) {
    defaults.removeObject(legacyKey(item, suffix));
  }
}

ExerciseSettings resolvedExerciseSettings(UserDefaults& defaults, const Exercise& item) {
  if (std::optional<ExerciseSettings> legacy = legacyExerciseSettings(defaults, item)) {
    // The new record, the copies of what could not be read, and the removal of the old keys
    // reach the disk as one step: all of them or none, so that nothing is lost.
    UserDefaults::Batch batch(defaults);
    setExerciseSettings(defaults, *legacy, item);
    const std::string bookmarksKey = legacyKey(item, ".Bookmarks");
    // legacyBookmarks gives none for an absent key too, hence the contains check. This has to run
    // before the removal below, which deletes the value.
    if (defaults.contains(bookmarksKey) && !legacyBookmarks(defaults, bookmarksKey)) {
      setAsideUnreadable(defaults, bookmarksKey, "not a list of integer tempi");
    }
    for (std::string_view suffix : kLegacySettingsSuffixes) {
      const std::string key = legacyKey(item, suffix);
      // The settings read above carry no errors, so each key is looked up again to find values the
      // store marks unreadable.
      std::optional<DefaultsValue> stored = defaults.storedValue(key);
      if (stored && stored->isUnreadable()) setAsideUnreadable(defaults, key, notDataProblem(*stored));
    }
    removeLegacyExerciseSettings(defaults, item);
    return *legacy;
  }
  if (std::optional<ExerciseSettings> stored = exerciseSettings(defaults, item)) return *stored;
  return ExerciseSettings{};
}

}  // namespace tarn
