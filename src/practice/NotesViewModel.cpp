#include "practice/NotesViewModel.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <utility>

#include "model/DateFormats.h"
#include "model/DateFormatters.h"
#include "model/GroupedByDay.h"
#include "platform/dispatch/MainQueue.h"

namespace tarn {
namespace {

void assertMainQueue() {
  assert((!MainQueue::isInstalled() || mainQueue().isCurrent()) && "NotesViewModel is used on the main queue only");
}

Date now() { return mainQueue().clock().now(); }

}  // namespace

NotesViewModel::Section::Section(Date sectionDay, const std::vector<Note>& notes) : day(sectionDay) {
  rows.reserve(notes.size());
  for (const auto& note : notes) rows.push_back(Row{note});
}

bool NotesViewModel::Section::isToday() const { return startOfDay(day) == startOfDay(now()); }

std::string NotesViewModel::Section::title() const { return DateFormatters::numericShortDate().string(day); }

std::shared_ptr<NotesViewModel> NotesViewModel::make(Notes notes, Exercise exercise) {
  return std::shared_ptr<NotesViewModel>(new NotesViewModel(std::move(notes), std::move(exercise)));
}

NotesViewModel::NotesViewModel(Notes notes, Exercise exercise)
    : notes_(std::move(notes)), exercise_(std::move(exercise)) {
  assertMainQueue();
  const std::vector<Note> stored = notes_.loadNotes(exercise_).value_or(std::vector<Note>{});
  auto days = groupedByDay(stored);
  days.try_emplace(startOfDay(now()));  // today's section always exists at first
  std::vector<Section> sections;
  sections.reserve(days.size());
  for (auto day = days.rbegin(); day != days.rend(); ++day) sections.emplace_back(day->first, day->second);
  sections_.setWithoutPublishing(std::move(sections));
}

// Leaving a field saves or adds what it holds; then the buffers follow the new field:
//   none  -> add     add buffer emptied
//   none  -> row     edit buffer = the row's text
//   add   -> none    add the note; add buffer emptied
//   add   -> row     add the note; add buffer emptied; edit buffer = the row's text
//   row   -> none    save the row; edit buffer emptied
//   row   -> row'    save the row; edit buffer = row''s text (also for the same row)
//   row   -> add     save the row; edit buffer emptied; add buffer emptied
//   none -> none and add -> add do nothing.
void NotesViewModel::setFocus(std::optional<Focus> focus) {
  assertMainQueue();
  const std::optional<Focus> old = std::exchange(focus_, std::move(focus));
  const auto* oldRow = old ? std::get_if<EditNoteField>(&*old) : nullptr;
  const auto* newRow = focus_ ? std::get_if<EditNoteField>(&*focus_) : nullptr;
  const bool wasAdding = old && std::holds_alternative<AddNoteField>(*old);
  const bool isAdding = focus_ && std::holds_alternative<AddNoteField>(*focus_);

  if (wasAdding && isAdding) return;
  if (wasAdding) {
    addNote();
    addNoteTextFieldText_ = std::string();
  } else if (oldRow != nullptr) {
    saveEditedNote(oldRow->row);
  }

  if (newRow != nullptr) {
    const auto current = currentRow(newRow->row.note);
    editNoteTextFieldText_ = current ? current->note.value : newRow->row.note.value;
  } else if (isAdding) {
    if (oldRow != nullptr) editNoteTextFieldText_ = std::string();
    addNoteTextFieldText_ = std::string();
  } else if (oldRow != nullptr) {
    editNoteTextFieldText_ = std::string();
  }
}

void NotesViewModel::setAddNoteTextFieldText(std::string text) { addNoteTextFieldText_ = std::move(text); }

void NotesViewModel::setEditNoteTextFieldText(std::string text) { editNoteTextFieldText_ = std::move(text); }

NotesViewModel::AddNoteButton NotesViewModel::addNoteButton() {
  return AddNoteButton{"Add note", [weak = weak_from_this()] {
                         auto self = weak.lock();
                         if (!self) return;
                         self->addNote();
                         self->addNoteTextFieldText_ = std::string();
                       }};
}

bool NotesViewModel::isEditing(const Note& note) const {
  if (!focus_) return false;
  const auto* row = std::get_if<EditNoteField>(&*focus_);
  if (row == nullptr) return false;
  // The focused row may have been drawn before an edit replaced its note.
  return row->row.note == note || currentId(row->row.note.id) == currentId(note.id);
}

Uuid NotesViewModel::currentId(Uuid id) const {
  // Each edit gives a fresh id, so the chain has no loops; it is at most as long as the map.
  for (std::size_t step = 0; step <= replacedBy_.size(); ++step) {
    const auto next = replacedBy_.find(id);
    if (next == replacedBy_.end()) break;
    id = next->second;
  }
  return id;
}

std::optional<NotesViewModel::Section::Row> NotesViewModel::currentRow(const Note& shown) const {
  const Uuid id = currentId(shown.id);
  for (const auto& section : sections()) {
    for (const auto& row : section.rows) {
      if (row.note.id == id) return row;
    }
  }
  return std::nullopt;
}

void NotesViewModel::addNote() {
  assertMainQueue();
  const std::string text = addNoteTextFieldText();
  if (text.empty()) return;
  const Date date = now();
  const auto note = notes_.addNote(text, exercise_, date);
  if (!note) return;

  Section today = todaySection().value_or(Section(startOfDay(date), std::vector<Note>{}));
  today.rows.insert(today.rows.begin(), Section::Row{*note});

  // Today's section goes first, in place of the leading run of today's sections.
  const auto& current = sections();
  auto rest = std::find_if(current.begin(), current.end(), [](const Section& section) { return !section.isToday(); });
  std::vector<Section> updated{std::move(today)};
  updated.insert(updated.end(), rest, current.end());
  sections_ = std::move(updated);
}

void NotesViewModel::saveEditedNote(const Section::Row& row) {
  assertMainQueue();
  // The row as it was drawn may be older than the note it shows now: act on the current note
  // with its id. None when it was deleted while its field had the focus: nothing to store.
  const auto current = currentRow(row.note);
  if (!current) return;
  const auto replacement = notes_.updateNote(current->note, editNoteTextFieldText(), exercise_);
  if (!replacement) return;
  replacedBy_[current->note.id] = replacement->id;

  std::vector<Section> updated = sections();
  for (auto& section : updated) {
    std::replace(section.rows.begin(), section.rows.end(), *current, Section::Row{*replacement});
  }
  sections_ = std::move(updated);
}

void NotesViewModel::deleteRows(const Section& section, const std::set<std::size_t>& positions) {
  assertMainQueue();
  // The section as it was drawn names the notes; each is deleted as it is now, by its id.
  std::set<Uuid> deleted;
  for (const std::size_t index : positions) {
    if (index >= section.rows.size()) continue;
    const auto current = currentRow(section.rows[index].note);
    if (!current) continue;  // already gone
    notes_.deleteNote(current->note, exercise_);
    deleted.insert(current->note.id);
  }
  if (deleted.empty()) return;

  std::vector<Section> updated;
  for (const auto& existing : sections()) {
    std::vector<Section::Row> remaining;
    for (const auto& row : existing.rows) {
      if (deleted.count(row.note.id) == 0) remaining.push_back(row);
    }
    // A section that lost its last row goes; one that lost nothing stays as it is.
    if (remaining.size() == existing.rows.size()) {
      updated.push_back(existing);
    } else if (!remaining.empty()) {
      updated.emplace_back(existing.day, std::move(remaining));
    }
  }
  sections_ = std::move(updated);
}

std::optional<NotesViewModel::Section> NotesViewModel::todaySection() const {
  const auto& current = sections();
  const auto found = std::find_if(current.begin(), current.end(), [](const Section& section) { return section.isToday(); });
  if (found == current.end()) return std::nullopt;
  return *found;
}

}  // namespace tarn
