// PracticeNotesSheet: the sheet in which the user reads and edits the quick notes of the item
// open on the practice screen: one list section per day, newest first, headed by its date
// ("03/15/24"); today's section starts with the "Add note" field; every note is an editable
// field growing to as many lines as it needs; rows are deleted by swiping. All logic is the
// NotesViewModel's: the sheet binds its fields to the model's buffers and copies its keyboard
// focus into the model, which adds or stores what a field held when the focus leaves it.
// No title, toolbar, buttons or identifiers of its own. Main thread.
#pragma once

#include "navigation/Coordinator.h"
#include "platform/ui/Node.h"
#include "practice/NotesViewModel.h"

namespace tarn {

struct PracticeNotesSheet {
  /// Run once, when the sheet is first shown; the model lives as long as the sheet.
  ViewModelFactory<NotesViewModel> viewModel;

  ui::Node body() const;
};

}  // namespace tarn
