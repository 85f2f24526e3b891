// LegacyExerciseSettings: older stored data kept an item's settings as thirteen plain values
// under keys made of the item's UUID and a suffix (".Tempo", ".Bookmarks", ".TempoBookmarks",
// ...). Nothing writes them any more; they are read once per item, stored as one ExerciseSettings
// record (ExerciseSettingsStorage) and removed. resolvedExerciseSettings is the one order in which
// an item's settings are found: the legacy keys (migrating them), else the stored record, else
// the defaults, which are not stored.
//
// The legacy values are read only when the item's ".Tempo" key is present. A migration stores the
// new record before it removes the old keys, so a failure between the two loses nothing; a
// ".Bookmarks" value that is not a list of integers reads as no bookmarks and is kept aside under
// "<UUID>.Bookmarks.unreadable" before its key is removed. Bookmarks come out sorted and without
// repeats. Main thread only, like the user-defaults store.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "model/Exercise.h"
#include "model/ExerciseSettings.h"
#include "platform/defaults/UserDefaults.h"

namespace tarn {

/// The thirteen suffixes, in the order they are removed.
inline constexpr std::array<std::string_view, 13> kLegacySettingsSuffixes = {
    ".AdvancedSubdivisions", ".Bookmarks", ".QuickNotes", ".Subdivisions", ".tapTempoEnabled",
    ".Tempo", ".TempoBookmarks", ".ThumbsDownCounter", ".ThumbsUpCounter",
    ".clearThumbsDownOnTempoChanges", ".clearThumbsDownOnThumbsUp", ".clearThumbsUpOnThumbsDown",
    ".clearThumbsUpOnTempoChanges"};

/// The settings held by the item's legacy keys; none when its ".Tempo" key is absent. Reads only.
std::optional<ExerciseSettings> legacyExerciseSettings(const UserDefaults& defaults,
                                                       const Exercise& item);

/// Removes the item's thirteen legacy keys, present or not.
void removeLegacyExerciseSettings(UserDefaults& defaults, const Exercise& item);

/// The item's settings, never none: the legacy record (stored, then the legacy keys removed),
/// else the stored record, else the defaults (not stored).
ExerciseSettings resolvedExerciseSettings(UserDefaults& defaults, const Exercise& item);

}  // namespace tarn
