// Notes: the store of the quick notes of every practice item. Each item's notes are one JSON
// list under "notes." followed by the item's UUID (upper case), newest added first; only the id
// counts, so renaming an item keeps its notes, and nothing removes the key. Notes keeps nothing in
// memory: every operation reads or writes the user-defaults store. A small value holding the
// store; copies share it.
//
// An unreadable stored list (bytes that are not a list of notes, or a value of another kind)
// reads as none. Adding, editing and deleting then change nothing (adding logs a line);
// saveNotes, which replaces the list, first keeps the unreadable value aside (see StoredJson.h).
//
// Main thread only, like the user-defaults store.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/DataReplacing.h"
#include "model/Exercise.h"
#include "model/Note.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/Date.h"

namespace tarn {

class Notes final : public DataReplacing {
 public:
  /// Requires: `userDefaults` is not null.
  explicit Notes(std::shared_ptr<UserDefaults> userDefaults);

  /// "notes." followed by the item's UUID.
  static std::string key(const Exercise& item);

  /// The item's stored list, newest first; none when nothing is stored or the value is
  /// unreadable.
  std::optional<std::vector<Note>> loadNotes(const Exercise& item) const;
  /// Stores `notes` as the item's list (an empty list as an empty array). When encoding fails
  /// nothing is written.
  void saveNotes(const std::vector<Note>& notes, const Exercise& item);

  /// Puts a new note (`date`, a fresh id, `text`) in front of the item's list and answers it.
  /// None, and nothing written, when `text` is empty (blanks count as text and are kept as
  /// typed) or the stored list is unreadable. A missing list starts a new one.
  std::optional<Note> addNote(std::string_view text, const Exercise& item, Date date);
  /// Replaces every stored note with `note`'s id by a new note with `note`'s date, a fresh id and
  /// `newText`, in place, and answers it. None, and nothing written, when `newText` equals the
  /// note's text, the item has no readable list, or no stored note has that id.
  std::optional<Note> updateNote(const Note& note, std::string_view newText, const Exercise& item);
  /// Removes every stored note with `note`'s id and stores the rest (also when empty). Does
  /// nothing when the item has no readable list.
  void deleteNote(const Note& note, const Exercise& item);

  /// Stores the notes list of every item in the dump (DataReplacing).
  void replaceData(const DataDump& dump) override;

  const std::shared_ptr<UserDefaults>& userDefaults() const { return userDefaults_; }

 private:
  std::shared_ptr<UserDefaults> userDefaults_;
};

}  // namespace tarn
