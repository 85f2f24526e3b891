/*
 * Loads and saves one item's settings under a key built from its id, tidying the bookmarks on the
 * way in only.
 */
#include "model/ExerciseSettingsStorage.h"

#include "model/StoredJson.h"

namespace tarn {

std::string exerciseSettingsKey(const Exercise& item) { return "Settings." + item.id.string(); }

std::optional<ExerciseSettings> exerciseSettings(const UserDefaults& defaults,
                                                 const Exercise& item) {
  std::optional<ExerciseSettings> settings =
      readStoredJson<ExerciseSettings>(defaults, exerciseSettingsKey(item)).value;
  // Neither decoding nor setExerciseSettings sorts, so this is where the promised order is
  // established.
  if (settings) settings->normalizeBookmarks();
  return settings;
}

void setExerciseSettings(UserDefaults& defaults, const ExerciseSettings& settings,
                         const Exercise& item) {
  replaceStoredJson(defaults, exerciseSettingsKey(item), settings);
}

}  // namespace tarn
