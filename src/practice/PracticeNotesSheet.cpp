/*
 * Draws the model's sections as a list whose text fields read and write the model's two buffers.
 * The note rows share one edit buffer, so their bindings check which note has the focus before
 * touching it. Notes change when shareFocus passes on a focus move, when the add field is
 * submitted or when a row is deleted; the sheet keeps no text of its own.
 */
#include "practice/PracticeNotesSheet.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Scope.h"
#include "platform/ui/Views.h"
#include "practice/ModelBinding.h"
#include "practice/SharedFocus.h"

namespace tarn {
namespace {

using Focus = std::optional<NotesViewModel::Focus>;

}  // namespace

ui::Node PracticeNotesSheet::body() const {
  return ui::Component("PracticeNotesSheet", [make = viewModel](ui::Scope& scope) {
    const auto model = scope.stateObject<NotesViewModel>("viewModel", make);
    if (!model) return ui::Group();  // the presenting screen was already gone
    std::weak_ptr<NotesViewModel> weak = model;
    const ui::Binding<Focus> focus = scope.state<Focus>("focus", std::nullopt);

    std::vector<ui::Node> sections;
    for (const auto& section : model->sections()) {
      std::vector<ui::Node> rows;
      if (section.isToday()) {
        const auto addButton = model->addNoteButton();
        // Submitting runs the add action, which also empties the buffer, so when the focus leaves
        // afterwards the model finds no text and does not add the note twice.
        rows.push_back(ui::TextField(addButton.title, modelBinding(weak, &NotesViewModel::addNoteTextFieldText,
                                                                   &NotesViewModel::setAddNoteTextFieldText))
                           .axis(ui::Axis::Vertical)
                           .focused(focus, NotesViewModel::addNoteField())
                           .onSubmit(addButton.action)
                           .submitLabel(ui::SubmitLabel::Return)
                           .identity("add note field"));
      }
      for (std::size_t index = 0; index < section.rows.size(); ++index) {
        const auto& row = section.rows[index];
        // A row shows its note and edits the model's buffer while it has the focus.
        ui::Binding<std::string> text(
            [weak, note = row.note] {
              auto self = weak.lock();
              if (!self) return note.value;
              return self->isEditing(note) ? self->editNoteTextFieldText() : note.value;
            },
            [weak, note = row.note](std::string value) {
              // A write from a row that is not being edited is dropped, since it would otherwise
              // replace the text of the row that is.
              auto self = weak.lock();
              if (self && self->isEditing(note)) self->setEditNoteTextFieldText(std::move(value));
            });
        rows.push_back(ui::TextField("", std::move(text))
                           .axis(ui::Axis::Vertical)
                           .focused(focus, NotesViewModel::editNoteField(row))
                           .submitLabel(ui::SubmitLabel::Return)
                           .onDelete([weak, section, index] {
                             // Section and index are kept as drawn and pick out a note, not a
                             // current position: if index 1 was B in A, B, C and a new note has
                             // since gone in front, B now sits at 2 and is still the one deleted.
                             if (auto self = weak.lock()) self->deleteRows(section, {index});
                           })
                           .identity(row.note.id.string()));
      }
      sections.push_back(ui::Section(ui::Text(section.title()), std::move(rows))
                             .identity(std::to_string(section.day.secondsSinceReferenceDate)));
    }

    // The sheet's focus reaches the model, which adds or stores what the field left held, and
    // echoes back when the model's focus is seen to differ.
    return shareFocus(ui::NavigationStack(ui::List(std::move(sections))), focus, model);
  });
}

}  // namespace tarn
