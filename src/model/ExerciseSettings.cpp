/*
 * Counts an item's enabled tools, puts its bookmarks into their kept form, and converts its
 * settings to and from JSON. Encoding writes every field. Decoding fills a local record key by key
 * and returns at the first error, so a caller gets either a complete record or an error, never a
 * half-filled one. Decoding leaves the bookmarks as stored; normalizeBookmarks is a separate step
 * for the caller.
 */
#include "model/ExerciseSettings.h"

#include <algorithm>
#include <optional>

namespace tarn {

int ExerciseSettings::enabledPracticeToolsCount() const {
  int count = 0;
  // The flags are listed by hand, so a new tool counts only once it is added here. With bookmarks
  // and tap tempo on and the rest off, the result is 2.
  for (bool enabled : {bookmarksEnabled, quickNotesEnabled, subdivisionsEnabled, tapTempoEnabled,
                       thumbsDownCounterEnabled, thumbsUpCounterEnabled}) {
    if (enabled) ++count;
  }
  return count;
}

void ExerciseSettings::normalizeBookmarks() {
  // std::unique drops only neighbouring repeats, so the sort has to come first: {120, 60, 120}
  // becomes {60, 120, 120} and then {60, 120}.
  std::sort(bookmarks.begin(), bookmarks.end());
  bookmarks.erase(std::unique(bookmarks.begin(), bookmarks.end()), bookmarks.end());
}

Json JsonCoding<ExerciseSettings>::encode(const ExerciseSettings& settings) {
  Json object = Json::object();
  // The three keys that decode lets a record omit are written as well, so its fallbacks do not
  // come into play for a record made here.
  addJsonMember(object, "advancedSubdivisionsEnabled", settings.advancedSubdivisionsEnabled);
  addJsonMember(object, "bookmarks", settings.bookmarks);
  addJsonMember(object, "bookmarksEnabled", settings.bookmarksEnabled);
  addJsonMember(object, "quickNotesEnabled", settings.quickNotesEnabled);
  addJsonMember(object, "subdivisionsEnabled", settings.subdivisionsEnabled);
  addJsonMember(object, "tapTempoEnabled", settings.tapTempoEnabled);
  addJsonMember(object, "thumbsDownCounterEnabled", settings.thumbsDownCounterEnabled);
  addJsonMember(object, "thumbsUpCounterEnabled", settings.thumbsUpCounterEnabled);
  addJsonMember(object, "autoSavedTempo", settings.autoSavedTempo);
  addJsonMember(object, "tempo", settings.tempo);
  addJsonMember(object, "snapToStandardTempi", settings.snapToStandardTempi);
  addJsonMember(object, "clearThumbsDownOnTempoChanges", settings.clearThumbsDownOnTempoChanges);
  addJsonMember(object, "clearThumbsDownOnThumbsUp", settings.clearThumbsDownOnThumbsUp);
  addJsonMember(object, "clearThumbsUpOnTempoChanges", settings.clearThumbsUpOnTempoChanges);
  addJsonMember(object, "clearThumbsUpOnThumbsDown", settings.clearThumbsUpOnThumbsDown);
  return object;
}

JsonResult<ExerciseSettings> JsonCoding<ExerciseSettings>::decode(const Json& json,
                                                                  const JsonPath& path) {
  JsonResult<JsonObject> object = JsonObject::read(json, path);
  if (!object) return std::move(object).error();
  ExerciseSettings settings;

  // The twelve required keys first, then the three that older records may lack.
  auto required = [&](std::string_view key, bool& field) -> std::optional<JsonError> {
    // The lambda returns an error or nothing, so the `if (auto error = ...)` branches below run
    // only on failure. The field is assigned only after a successful read.
    JsonResult<bool> value = object->required<bool>(key);
    if (!value) return std::move(value).error();
    field = *value;
    return std::nullopt;
  };
  if (auto error = required("advancedSubdivisionsEnabled", settings.advancedSubdivisionsEnabled)) {
    return *error;
  }
  JsonResult<std::vector<std::int64_t>> bookmarks =
      object->required<std::vector<std::int64_t>>("bookmarks");
  if (!bookmarks) return std::move(bookmarks).error();
  settings.bookmarks = std::move(bookmarks).value();
  if (auto error = required("bookmarksEnabled", settings.bookmarksEnabled)) return *error;
  if (auto error = required("quickNotesEnabled", settings.quickNotesEnabled)) return *error;
  if (auto error = required("subdivisionsEnabled", settings.subdivisionsEnabled)) return *error;
  if (auto error = required("thumbsDownCounterEnabled", settings.thumbsDownCounterEnabled)) {
    return *error;
  }
  if (auto error = required("thumbsUpCounterEnabled", settings.thumbsUpCounterEnabled)) {
    return *error;
  }
  JsonResult<std::int64_t> tempo = object->required<std::int64_t>("tempo");
  if (!tempo) return std::move(tempo).error();
  settings.tempo = *tempo;
  if (auto error = required("clearThumbsDownOnTempoChanges",
                            settings.clearThumbsDownOnTempoChanges)) {
    return *error;
  }
  if (auto error = required("clearThumbsDownOnThumbsUp", settings.clearThumbsDownOnThumbsUp)) {
    return *error;
  }
  if (auto error = required("clearThumbsUpOnTempoChanges", settings.clearThumbsUpOnTempoChanges)) {
    return *error;
  }
  if (auto error = required("clearThumbsUpOnThumbsDown", settings.clearThumbsUpOnThumbsDown)) {
    return *error;
  }

  auto optional = [&](std::string_view key, bool fallback, bool& field) -> std::optional<JsonError> {
    // A missing key yields the fallback instead of an error, so what still fails here is a value
    // of the wrong type.
    JsonResult<bool> value = object->valueOr<bool>(key, fallback);
    if (!value) return std::move(value).error();
    field = *value;
    return std::nullopt;
  };
  if (auto error = optional("tapTempoEnabled", false, settings.tapTempoEnabled)) return *error;
  if (auto error = optional("snapToStandardTempi", false, settings.snapToStandardTempi)) {
    return *error;
  }
  // The fallback repeats the member's initialiser, so a record without this key behaves like a new
  // one. Change the two together.
  if (auto error = optional("autoSavedTempo", true, settings.autoSavedTempo)) return *error;
  return settings;
}

}  // namespace tarn
