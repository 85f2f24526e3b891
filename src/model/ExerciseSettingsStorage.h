// ExerciseSettingsStorage: one ExerciseSettings record per practice item in the user-defaults
// store, under "Settings." followed by the item's UUID (upper case). Only the id counts, so
// renaming an item keeps its settings; nothing removes a record. The practice screen resolves an
// item's settings through resolvedExerciseSettings (LegacyExerciseSettings.h), which falls back
// to these two.
//
// A record is read back with its bookmarks sorted ascending and without repeats. A stored value
// that cannot be read gives none; the next setExerciseSettings keeps it aside before replacing it
// (see StoredJson.h). Main thread only, like the user-defaults store.
#pragma once

#include <optional>
#include <string>

#include "model/Exercise.h"
#include "model/ExerciseSettings.h"
#include "platform/defaults/UserDefaults.h"

namespace tarn {

/// "Settings." followed by the item's UUID.
std::string exerciseSettingsKey(const Exercise& item);

/// The item's stored settings; none when nothing readable is stored.
std::optional<ExerciseSettings> exerciseSettings(const UserDefaults& defaults, const Exercise& item);

/// Stores `settings` as the item's record. When encoding fails nothing is written (logged).
void setExerciseSettings(UserDefaults& defaults, const ExerciseSettings& settings,
                         const Exercise& item);

}  // namespace tarn
