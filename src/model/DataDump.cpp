/*
 * Gathers exercises, settings, history and notes into one value and converts that value to and
 * from a JSON document. gather() fills it from the live stores; read() loads a file and passes its
 * bytes to decodeDocument(), which ends in the JsonCoding decoder at the bottom. Settings and
 * notes are vectors of item and value pairs searched by item, and both gather() and the decoder
 * enter an item only once. Failures to read or decode come back as values, with the file name or
 * JSON path added on the way.
 */
#include "model/DataDump.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "model/Exercises.h"
#include "model/History.h"
#include "model/LegacyExerciseSettings.h"
#include "model/Notes.h"
#include "platform/json/JsonText.h"

namespace tarn {
namespace {

// Linear search by the whole item. The pointer leads into `entries` and holds only until that
// vector changes or goes away; an absent item gives null.
template <class Value>
const Value* findEntry(const std::vector<std::pair<Exercise, Value>>& entries, const Exercise& item) {
  auto entry = std::find_if(entries.begin(), entries.end(),
                            [&item](const auto& candidate) { return candidate.first == item; });
  return entry == entries.end() ? nullptr : &entry->second;
}

// Compares as dictionaries, ignoring order. Equal sizes plus a lookup in one direction are enough
// only because an item occurs once in each vector; with repeated keys, a key found in `b` twice
// could hide one that `a` lacks.
template <class Value>
bool sameEntries(const std::vector<std::pair<Exercise, Value>>& a,
                 const std::vector<std::pair<Exercise, Value>>& b) {
  if (a.size() != b.size()) return false;
  return std::all_of(a.begin(), a.end(), [&b](const auto& entry) {
    const Value* other = findEntry(b, entry.first);
    return other != nullptr && *other == entry.second;
  });
}

// The keys are whole exercises, which cannot be JSON object keys, so pairs are laid out flat: two
// entries become [item1, value1, item2, value2], in the order of the vector.
template <class Value>
Json encodeDictionary(const std::vector<std::pair<Exercise, Value>>& entries) {
  Json array = Json::array();
  for (const auto& [item, value] : entries) {
    array.push_back(toJson(item));
    array.push_back(toJson(value));
  }
  return array;
}

// Reverses encodeDictionary() and keeps the order of the array. The first element that fails to
// decode ends the whole read, and its index is part of the error path: the value of the third pair
// is element 5.
template <class Value>
JsonResult<std::vector<std::pair<Exercise, Value>>> decodeDictionary(const Json& json,
                                                                      const JsonPath& path) {
  if (!json.is_array()) return jsonTypeMismatch(path, "an array of keys and values", json);
  // An even count guarantees that index + 1 exists in the loop below; an empty array passes and
  // gives no entries.
  if (json.size() % 2 != 0) {
    return JsonError::at(path, "expected keys and values in pairs, found " +
                                   std::to_string(json.size()) + " elements");
  }
  std::vector<std::pair<Exercise, Value>> entries;
  for (std::size_t index = 0; index < json.size(); index += 2) {
    JsonResult<Exercise> item = fromJson<Exercise>(json[index], path.index(index));
    if (!item) return std::move(item).error();
    JsonResult<Value> value = fromJson<Value>(json[index + 1], path.index(index + 1));
    if (!value) return std::move(value).error();
    // The check comes after both elements are decoded, so a malformed value fails the read even
    // under a repeated key.
    if (findEntry(entries, *item) != nullptr) continue;  // The first value of a key wins.
    entries.emplace_back(std::move(item).value(), std::move(value).value());
  }
  return entries;
}

}  // namespace

DataDump DataDump::gather(const Exercises& exercises, const History& history, const Notes& notes,
                          UserDefaults& userDefaults) {
  DataDump dump;
  dump.allArchivedExercises = exercises.archivedItems();
  dump.allExercises = exercises.items();
  // Walks the active items only: archived ones are dumped without settings or notes.
  for (const Exercise& item : dump.allExercises) {
    // An item listed twice still gets one entry, as the lookups and the comparison expect.
    if (findEntry(dump.allExerciseSettings, item) != nullptr) continue;
    dump.allExerciseSettings.emplace_back(item, resolvedExerciseSettings(userDefaults, item));
  }
  dump.allHistory = history.events().toVector();
  for (const Exercise& item : dump.allExercises) {
    if (findEntry(dump.allNotes, item) != nullptr) continue;
    // An item without a stored list gets no entry at all, so notes() returns null for it;
    // settings, in contrast, are entered for each active item.
    if (std::optional<std::vector<Note>> list = notes.loadNotes(item)) {
      dump.allNotes.emplace_back(item, std::move(*list));
    }
  }
  return dump;
}

ValueOrError<DataDump, DataDumpError> DataDump::read(const std::filesystem::path& path) {
  const std::string name = "data dump file '" + path.string() + "'";
  std::error_code error;
  // The size is checked before any memory is set aside, so an oversized file is refused without
  // being read. A file of exactly kMaxFileBytes is accepted.
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return DataDumpError{"cannot read " + name + ": " + error.message()};
  if (size > kMaxFileBytes) {
    return DataDumpError{name + " is " + std::to_string(size) + " bytes, over the limit of " +
                         std::to_string(kMaxFileBytes)};
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) return DataDumpError{"cannot read " + name + ": cannot open it"};
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(size));
  file.read(bytes.data(), static_cast<std::streamsize>(size));
  // A file that shrank in the meantime delivers fewer bytes; without this cut the text would end
  // in zero bytes. Such a short read does not set the bad bit, so the decoder judges what arrived.
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  // A file that grew after its size was taken is read up to that size only: what follows is
  // either nothing or makes the text malformed.
  if (file.bad()) return DataDumpError{"cannot read " + name + ": read error"};
  ValueOrError<DataDump, DataDumpError> dump = decodeDocument(bytes);
  if (!dump) return DataDumpError{name + ": " + dump.error().message};
  return dump;
}

ValueOrError<DataDump, DataDumpError> DataDump::decodeDocument(std::string_view bytes) {
  // Repeated here because this function can be called directly with bytes that did not pass
  // through read().
  if (bytes.size() > kMaxFileBytes) {
    return DataDumpError{"the document is " + std::to_string(bytes.size()) +
                         " bytes, over the limit of " + std::to_string(kMaxFileBytes)};
  }
  JsonResult<DataDump> dump = decodeJsonText<DataDump>(bytes);
  if (!dump) return DataDumpError{"not a data dump: " + dump.error().description()};
  return std::move(dump).value();
}

JsonResult<std::string> DataDump::encodeDocument() const { return encodeJsonText(*this); }

// Null when the dump has no settings for `item`; otherwise a pointer into this dump, to be used
// only while the dump lives and its settings are unchanged.
const ExerciseSettings* DataDump::settings(const Exercise& item) const {
  return findEntry(allExerciseSettings, item);
}

const std::vector<Note>* DataDump::notes(const Exercise& item) const {
  return findEntry(allNotes, item);
}

// The order of exercises and of history events counts; the order of the settings and notes entries
// does not.
bool operator==(const DataDump& a, const DataDump& b) {
  return a.allArchivedExercises == b.allArchivedExercises && a.allExercises == b.allExercises &&
         a.allHistory == b.allHistory && sameEntries(a.allExerciseSettings, b.allExerciseSettings) &&
         sameEntries(a.allNotes, b.allNotes);
}

// The two dictionaries go through encodeDictionary() to get the flat layout that decode() expects;
// the key names must match those read there.
Json JsonCoding<DataDump>::encode(const DataDump& dump) {
  Json object = Json::object();
  addJsonMember(object, "allArchivedExercises", dump.allArchivedExercises);
  addJsonMember(object, "allExercises", dump.allExercises);
  object.emplace("allExerciseSettings", encodeDictionary(dump.allExerciseSettings));
  addJsonMember(object, "allHistory", dump.allHistory);
  object.emplace("allNotes", encodeDictionary(dump.allNotes));
  return object;
}

// Reads the members one after another and returns at the first failure, so a partly filled dump
// never reaches the caller. All five keys have to be present.
JsonResult<DataDump> JsonCoding<DataDump>::decode(const Json& json, const JsonPath& path) {
  JsonResult<JsonObject> object = JsonObject::read(json, path);
  if (!object) return std::move(object).error();
  DataDump dump;
  JsonResult<std::vector<Exercise>> archived =
      object->required<std::vector<Exercise>>("allArchivedExercises");
  if (!archived) return std::move(archived).error();
  dump.allArchivedExercises = std::move(archived).value();
  JsonResult<std::vector<Exercise>> active = object->required<std::vector<Exercise>>("allExercises");
  if (!active) return std::move(active).error();
  dump.allExercises = std::move(active).value();

  // The dictionaries need decodeDictionary() instead of required(), so their raw JSON is looked up
  // here and its presence checked by hand.
  auto dictionary = [&object](std::string_view key) -> const Json* { return object->find(key); };
  const Json* settings = dictionary("allExerciseSettings");
  // An explicit null is reported as a missing key, while an empty array is a valid, empty
  // dictionary.
  if (settings == nullptr || settings->is_null()) {
    return JsonError::at(path, "missing key \"allExerciseSettings\"");
  }
  // Extending the path with the key lets an error inside the array name the member as well as the
  // element.
  JsonResult<std::vector<DataDump::SettingsEntry>> settingsEntries =
      decodeDictionary<ExerciseSettings>(*settings, path.key("allExerciseSettings"));
  if (!settingsEntries) return std::move(settingsEntries).error();
  dump.allExerciseSettings = std::move(settingsEntries).value();

  JsonResult<std::vector<HistoryEvent>> history =
      object->required<std::vector<HistoryEvent>>("allHistory");
  if (!history) return std::move(history).error();
  dump.allHistory = std::move(history).value();

  const Json* notes = dictionary("allNotes");
  if (notes == nullptr || notes->is_null()) return JsonError::at(path, "missing key \"allNotes\"");
  JsonResult<std::vector<DataDump::NotesEntry>> notesEntries =
      decodeDictionary<std::vector<Note>>(*notes, path.key("allNotes"));
  if (!notesEntries) return std::move(notesEntries).error();
  dump.allNotes = std::move(notesEntries).value();
  return dump;
}

}  // namespace tarn
