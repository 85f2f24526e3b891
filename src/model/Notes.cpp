/*
 * Keeps each item's notes as one JSON list under a key made from the item's UUID, with added notes
 * at the front. Adding, editing and deleting read the whole list, change it in memory and write it
 * back; no list is cached between calls.
 */
#include "model/Notes.h"

#include <algorithm>
#include <cassert>

#include "model/DataDump.h"
#include "model/StoredJson.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"

namespace tarn {

Notes::Notes(std::shared_ptr<UserDefaults> userDefaults) : userDefaults_(std::move(userDefaults)) {
  assert(userDefaults_ && "Notes needs a user-defaults store");
}

std::string Notes::key(const Exercise& item) { return "notes." + item.id.string(); }

std::optional<std::vector<Note>> Notes::loadNotes(const Exercise& item) const {
  return readStoredJson<std::vector<Note>>(*userDefaults_, key(item)).value;
}

void Notes::saveNotes(const std::vector<Note>& notes, const Exercise& item) {
  replaceStoredJson(*userDefaults_, key(item), notes);
}

std::optional<Note> Notes::addNote(std::string_view text, const Exercise& item, Date date) {
  if (text.empty()) return std::nullopt;
  const std::string itemKey = key(item);
  // Read directly because loadNotes passes on only the value: an absent list means starting a new
  // one, an unreadable one means refusing.
  StoredRead<std::vector<Note>> stored = readStoredJson<std::vector<Note>>(*userDefaults_, itemKey);
  if (stored.isUnreadable()) {
    // Adding would replace the unreadable list by a list of one note; keep it untouched instead.
    log::console("Notes.addNote: the notes under " + itemKey + " cannot be read (" +
                 stored.problem + "); the note was not added");
    return std::nullopt;
  }
  Note note{date, Uuid::random(), std::string(text)};
  std::vector<Note> notes;
  notes.reserve(1 + (stored.value ? stored.value->size() : 0));
  notes.push_back(note);
  if (stored.value) notes.insert(notes.end(), stored.value->begin(), stored.value->end());
  writeStoredJson(*userDefaults_, itemKey, notes);
  return note;
}

std::optional<Note> Notes::updateNote(const Note& note, std::string_view newText,
                                      const Exercise& item) {
  std::optional<std::vector<Note>> notes = loadNotes(item);
  if (!notes) return std::nullopt;
  if (text::canonicallyEqual(newText, note.value)) return std::nullopt;
  // The id changes with each edit, so callers must go on with the returned note; the old one no
  // longer matches anything stored.
  Note edited{note.date, Uuid::random(), std::string(newText)};
  bool matched = false;
  // The edited note keeps its place in the list, and the loop runs on, so every entry with that id
  // is replaced.
  for (Note& stored : *notes) {
    if (stored.id != note.id) continue;
    stored = edited;
    matched = true;
  }
  if (!matched) return std::nullopt;
  writeStoredJson(*userDefaults_, key(item), *notes);
  return edited;
}

void Notes::deleteNote(const Note& note, const Exercise& item) {
  std::optional<std::vector<Note>> notes = loadNotes(item);
  if (!notes) return;
  // Only the id decides, so a note whose text is out of date still deletes its entry. Removing the
  // last note stores an empty list.
  std::erase_if(*notes, [&note](const Note& stored) { return !Note::hasDifferentId(stored, note); });
  writeStoredJson(*userDefaults_, key(item), *notes);
}

void Notes::replaceData(const DataDump& dump) {
  UserDefaults::Batch batch(*userDefaults_);
  // Each list in the dump replaces that item's notes; items the dump does not mention keep theirs.
  for (const auto& [item, notes] : dump.allNotes) saveNotes(notes, item);
}

}  // namespace tarn
