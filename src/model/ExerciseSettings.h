// ExerciseSettings: the settings of one practice item: which practice tools its practice screen
// shows, its saved tempo and tempo bookmarks, whether the tempo is saved automatically, whether
// tempo steps snap to the standard tempi, and four rules that clear the thumbs counters.
// A plain value with equality and the stored JSON form; the record makes no range checks
// (the metronome bounds the tempo). Stored per item by ExerciseSettingsStorage. Any thread.
//
// JSON: one object of all 15 fields, written in declaration order. On reading, twelve keys are
// required and "tapTempoEnabled", "snapToStandardTempi" and "autoSavedTempo" may be missing or
// null (false, false and true); a wrong type under any key fails the whole record.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/json/JsonCoding.h"

namespace tarn {

struct ExerciseSettings {
  bool advancedSubdivisionsEnabled = false;
  /// Tempo bookmarks in beats per minute, in the order kept (ascending once loaded).
  std::vector<std::int64_t> bookmarks;
  bool bookmarksEnabled = false;
  bool quickNotesEnabled = false;
  bool subdivisionsEnabled = false;
  bool tapTempoEnabled = false;
  bool thumbsDownCounterEnabled = false;
  bool thumbsUpCounterEnabled = false;
  bool autoSavedTempo = true;
  std::int64_t tempo = 60;
  bool snapToStandardTempi = false;
  bool clearThumbsDownOnTempoChanges = true;
  bool clearThumbsDownOnThumbsUp = false;
  bool clearThumbsUpOnTempoChanges = true;
  bool clearThumbsUpOnThumbsDown = false;

  /// How many of the six optional practice tools are on (bookmarks, quick notes, subdivisions,
  /// tap tempo and the two counters): 0 to 6. advancedSubdivisionsEnabled does not count.
  int enabledPracticeToolsCount() const;

  /// The bookmarks sorted ascending with repeats removed: the form loads and migrations keep.
  void normalizeBookmarks();

  /// A Boolean field named as a writable reference into the record (settings.*flag), so one
  /// generic switch row can read and set any of the thirteen flags.
  using Flag = bool ExerciseSettings::*;

  friend bool operator==(const ExerciseSettings&, const ExerciseSettings&) = default;
};

template <>
struct JsonCoding<ExerciseSettings> {
  static Json encode(const ExerciseSettings& settings);
  static JsonResult<ExerciseSettings> decode(const Json& json, const JsonPath& path);
};

}  // namespace tarn
