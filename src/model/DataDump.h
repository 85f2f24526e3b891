// DataDump: one value holding all of the user's data: the active and the archived items, the
// settings and notes of every active item, and the whole history, written and read as one JSON
// document (the file type kContentTypeIdentifier). A snapshot: later changes of the stores do not
// reach it. Nothing in the interface offers it yet; gather() and read() are its two sources, and
// a store can take one over through DataReplacing.
//
// JSON: {"allArchivedExercises":[item...], "allExercises":[item...], "allExerciseSettings":[item,
// settings, item, settings, ...], "allHistory":[event...], "allNotes":[item, [note...], ...]},
// all five keys required. The two dictionaries are keyed by whole items (name and id), hence the
// flat arrays alternating key and value; their order means nothing. A key that occurs twice keeps
// its first value, in gathering and in decoding.
//
// Reading a file is bounded: a file over kMaxFileBytes is refused before it is read, nesting is
// limited as for every stored value, and any fault (missing file, not JSON, a key missing, a bad
// record) is an error naming the file and the fault. Main thread for gather (it reads the stores
// and may migrate legacy settings); any thread for the rest.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/Exercise.h"
#include "model/ExerciseSettings.h"
#include "model/HistoryEvent.h"
#include "model/Note.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/json/JsonCoding.h"
#include "platform/json/ValueOrError.h"

namespace tarn {

class Exercises;
class History;
class Notes;

/// Why a data dump could not be read: the file and the fault.
struct DataDumpError {
  std::string message;
  friend bool operator==(const DataDumpError&, const DataDumpError&) = default;
};

struct DataDump {
  using SettingsEntry = std::pair<Exercise, ExerciseSettings>;
  using NotesEntry = std::pair<Exercise, std::vector<Note>>;

  /// The identifier of the document's exported file type.
  static constexpr std::string_view kContentTypeIdentifier = "app.tarn.journal.data";
  /// The largest file read() accepts: 64 MiB.
  static constexpr std::uintmax_t kMaxFileBytes = 64ull * 1024 * 1024;

  std::vector<Exercise> allArchivedExercises;
  std::vector<Exercise> allExercises;
  /// One entry per active item: its resolved settings. Keys are unique.
  std::vector<SettingsEntry> allExerciseSettings;
  std::vector<HistoryEvent> allHistory;
  /// One entry per active item with a readable notes list (an empty one included). Keys unique.
  std::vector<NotesEntry> allNotes;

  /// Gathers the stores' current data. Resolving the settings of the active items migrates their
  /// legacy keys (LegacyExerciseSettings); nothing else is written. Never fails; an item listed
  /// twice is taken once.
  static DataDump gather(const Exercises& exercises, const History& history, const Notes& notes,
                         UserDefaults& userDefaults);

  /// The dump in the file at `path`.
  [[nodiscard]] static ValueOrError<DataDump, DataDumpError> read(const std::filesystem::path& path);
  /// The dump of a document's bytes (the transfer representation's receiving side).
  [[nodiscard]] static ValueOrError<DataDump, DataDumpError> decodeDocument(std::string_view bytes);
  /// The document's bytes (the transfer representation's sending side). Fails only for values
  /// JSON cannot hold.
  [[nodiscard]] JsonResult<std::string> encodeDocument() const;

  /// The settings or notes of `item` in this dump; none when it has no entry.
  const ExerciseSettings* settings(const Exercise& item) const;
  const std::vector<Note>* notes(const Exercise& item) const;

  /// Equal when the lists are equal and the dictionaries hold the same entries, in any order.
  friend bool operator==(const DataDump& a, const DataDump& b);
};

template <>
struct JsonCoding<DataDump> {
  static Json encode(const DataDump& dump);
  static JsonResult<DataDump> decode(const Json& json, const JsonPath& path);
};

}  // namespace tarn
