// NotesViewModel: the model of the practice screen's notes sheet: one practice item's quick
// notes, one section per calendar day, newest day first, with a section for today present from
// the start. The user adds a note to today's section, edits any note in place and deletes
// notes; every change is written through the Notes store at once. Rows name their notes by id:
// a delete or an edit sent with a section or row as it was drawn acts on that note as it is
// now. Two buffers hold the add field's text and the text of the row being edited, and `focus`
// says which field has the keyboard: leaving the add field adds its text as a note, leaving a
// row stores its text (the add field's submit adds too).
//
// The notes are read once, when the model is built; notes added elsewhere meanwhile (the
// practice screen's quick notes) show the next time the sheet opens. Texts are used exactly as
// typed, never trimmed; an empty add buffer adds nothing. Nothing is logged or reported.
//
// Built afresh by the practice screen for each presentation of the sheet, as a shared_ptr (the
// add button's action holds it weakly). Main queue only; no queues, timers or subscriptions.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "model/Exercise.h"
#include "model/Note.h"
#include "model/Notes.h"
#include "platform/foundation/Date.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace tarn {

class NotesViewModel final : public ObservableObject,
                             public std::enable_shared_from_this<NotesViewModel> {
 public:
  /// One day of notes: the start of the day and its notes in display order.
  struct Section {
    /// One note; its identity is the whole note (an edited note is a new row).
    struct Row {
      Note note;
      friend bool operator==(const Row&, const Row&) = default;
    };

    Date day;
    std::vector<Row> rows;

    /// One row per note, in the order given.
    Section(Date sectionDay, const std::vector<Note>& notes);
    Section(Date sectionDay, std::vector<Row> sectionRows) : day(sectionDay), rows(std::move(sectionRows)) {}

    /// True while `day` is the start of the current calendar day (the main queue's clock).
    bool isToday() const;
    /// The day as "MM/dd/yy".
    std::string title() const;
    friend bool operator==(const Section&, const Section&) = default;
  };

  /// The add field of today's section.
  struct AddNoteField {
    friend bool operator==(const AddNoteField&, const AddNoteField&) = default;
  };
  /// The text field of one row.
  struct EditNoteField {
    Section::Row row;
    friend bool operator==(const EditNoteField&, const EditNoteField&) = default;
  };
  /// Which text field has the keyboard.
  using Focus = std::variant<AddNoteField, EditNoteField>;
  static Focus addNoteField() { return AddNoteField{}; }
  static Focus editNoteField(Section::Row row) { return EditNoteField{std::move(row)}; }

  /// The add field's command: its title ("Add note") is the field's placeholder; its action
  /// (holding the model weakly) adds the buffer's text and empties the buffer.
  struct AddNoteButton {
    std::string title;
    std::function<void()> action;
  };

  /// Reads `exercise`'s notes (missing or unreadable: none) and builds the sections: one per
  /// day that holds notes plus today's, newest day first; within a day the stored order.
  static std::shared_ptr<NotesViewModel> make(Notes notes, Exercise exercise);

  const std::optional<Focus>& focus() const { return focus_; }
  /// Sets the focus, then saves or adds for the field that was left and refills or empties
  /// the buffers (see the table in the implementation). Also runs for an unchanged value.
  void setFocus(std::optional<Focus> focus);

  const std::string& addNoteTextFieldText() const { return addNoteTextFieldText_.get(); }
  void setAddNoteTextFieldText(std::string text);
  const std::string& editNoteTextFieldText() const { return editNoteTextFieldText_.get(); }
  void setEditNoteTextFieldText(std::string text);
  const std::vector<Section>& sections() const { return sections_.get(); }
  const Exercise& exercise() const { return exercise_; }

  AddNoteButton addNoteButton();
  /// True while the focus is the row of `note` (the same note, or one an edit replaced by it).
  bool isEditing(const Note& note) const;
  /// Deletes the notes at `positions` of `section` (as it was displayed) from the store and
  /// from the sections; a section left without rows goes. Each row names its note by id: what
  /// is deleted is that note as it is now (also when an edit replaced it after the section was
  /// drawn); positions outside the section and notes already gone are ignored.
  void deleteRows(const Section& section, const std::set<std::size_t>& positions);
  /// Stores the edit buffer as the new text of `row`'s note as it is now (found by id, following
  /// edits made since the row was drawn), and replaces its row by one of the replacement note.
  /// Unchanged text, or a note deleted meanwhile: nothing written.
  void saveEditedNote(const Section::Row& row);
  /// Adds the add buffer's text as a new note of today, first in today's section (made in
  /// front of the others when there is none). An empty buffer adds nothing. The buffer is left
  /// as it is.
  void addNote();
  /// The first section that is today's.
  std::optional<Section> todaySection() const;

 private:
  NotesViewModel(Notes notes, Exercise exercise);

  /// The id a shown note has now: edits replace a note by one with a fresh id.
  Uuid currentId(Uuid id) const;
  /// The row of `shown`'s note as it is now, if it is still shown.
  std::optional<Section::Row> currentRow(const Note& shown) const;

  std::optional<Focus> focus_;
  Notes notes_;
  std::unordered_map<Uuid, Uuid> replacedBy_;  // an edited note's id -> its replacement's
  const Exercise exercise_;
  Published<std::string> addNoteTextFieldText_{this, std::string()};
  Published<std::string> editNoteTextFieldText_{this, std::string()};
  Published<std::vector<Section>> sections_{this};
};

}  // namespace tarn
