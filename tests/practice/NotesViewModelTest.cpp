/*
 * Drives the model of the notes sheet, which groups an item's notes into sections by day. Moving
 * the focus is what commits text: leaving the add field stores a new note, leaving a row stores
 * its edit, and entering a row loads its text. Most tests store notes first, build a model from
 * them, move the focus or delete rows, and then compare the model's sections with the stored
 * notes, since the two have to agree. Days come from the virtual clock of the fixture's loop, so
 * the dates in the titles are fixed.
 */
#include "practice/NotesViewModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "practice/PracticeFixture.h"
#include "practice/PracticeViewModel.h"

namespace tarn {
namespace {

using testing::PracticeFixture;
using Section = NotesViewModel::Section;

class NotesViewModelTest : public PracticeFixture {
 protected:
  Notes store() const { return singletons_->notes(); }
  /// Stores `values` as the item's notes (newest first), each dated `daysAgo` days back.
  void storeNotes(const std::vector<std::pair<std::string, int>>& values) {
    std::vector<Note> notes;
    // A day is 86400 seconds, so 7 days back is 604800 seconds before the loop's present time, and
    // 0 is that time itself.
    for (const auto& [value, daysAgo] : values) notes.push_back(Note{loop_.now() - daysAgo * 86400.0, Uuid::random(), value});
    store().saveNotes(notes, item_);
  }
  std::vector<std::string> storedValues() const {
    std::vector<std::string> values;
    // A load that gives no list counts as an empty one here.
    for (const auto& note : store().loadNotes(item_).value_or(std::vector<Note>{})) values.push_back(note.value);
    return values;
  }
  static std::vector<std::string> values(const Section& section) {
    std::vector<std::string> found;
    for (const auto& row : section.rows) found.push_back(row.note.value);
    return found;
  }
  // The model reads the notes when it is built, so a test has to store them before this call.
  std::shared_ptr<NotesViewModel> model() { return NotesViewModel::make(store(), item_); }
};

TEST_F(NotesViewModelTest, WithoutReadableNotesThereIsOnlyTodaysEmptySection) {
  // The missing case has to come first, because the unreadable data stays in the defaults once it
  // is written.
  for (const bool corrupt : {false, true}) {
    SCOPED_TRACE(corrupt ? "unreadable" : "missing");
    if (corrupt) defaults_->setData(Notes::key(item_), "not json");
    auto notes = model();
    ASSERT_EQ(notes->sections().size(), 1u);
    EXPECT_TRUE(notes->sections()[0].isToday());
    EXPECT_TRUE(notes->sections()[0].rows.empty());
    EXPECT_EQ(notes->sections()[0].title(), "01/02/24");  // the virtual loop starts on 2 January 2024
  }
}

TEST_F(NotesViewModelTest, SectionsAreDaysNewestFirstWithTodayInFrontAndTheStoredOrderWithin) {
  // Counted back from 2 January 2024, one day gives 01/01/24 and seven give 12/26/23. The two
  // notes of yesterday have the same time, so their order can come only from the stored list.
  storeNotes({{"later yesterday", 1}, {"earlier yesterday", 1}, {"last week", 7}});
  auto notes = model();
  ASSERT_EQ(notes->sections().size(), 3u);
  EXPECT_TRUE(notes->sections()[0].isToday());
  EXPECT_TRUE(notes->sections()[0].rows.empty());
  EXPECT_EQ(notes->sections()[1].title(), "01/01/24");
  EXPECT_EQ(values(notes->sections()[1]), (std::vector<std::string>{"later yesterday", "earlier yesterday"}));
  EXPECT_EQ(notes->sections()[2].title(), "12/26/23");
  EXPECT_FALSE(notes->sections()[1].isToday());
}

TEST_F(NotesViewModelTest, LeavingTheAddFieldAddsItsExactTextOnTopOfToday) {
  storeNotes({{"this morning", 0}});
  auto notes = model();
  notes->setFocus(NotesViewModel::addNoteField());
  notes->setAddNoteTextFieldText("slow practice ");
  notes->setFocus(std::nullopt);
  EXPECT_EQ(notes->addNoteTextFieldText(), "");
  // The trailing blank has to survive: the text is stored as typed, not trimmed.
  EXPECT_EQ(values(notes->sections()[0]), (std::vector<std::string>{"slow practice ", "this morning"}));
  EXPECT_EQ(storedValues(), (std::vector<std::string>{"slow practice ", "this morning"}));

  notes->setFocus(NotesViewModel::addNoteField());
  notes->setFocus(std::nullopt);  // empty: nothing added
  EXPECT_EQ(storedValues().size(), 2u);
}

TEST_F(NotesViewModelTest, TheAddButtonAddsAndEmptiesSoLeavingAfterwardsAddsNothingMore) {
  auto notes = model();
  notes->setFocus(NotesViewModel::addNoteField());
  notes->setAddNoteTextFieldText("metronome at 80");
  const auto button = notes->addNoteButton();
  EXPECT_EQ(button.title, "Add note");
  // The focus is still in the field at this point. If the text stayed, the loss of focus below
  // would add the same note again.
  button.action();
  EXPECT_EQ(notes->addNoteTextFieldText(), "");
  notes->setFocus(std::nullopt);
  EXPECT_EQ(storedValues(), (std::vector<std::string>{"metronome at 80"}));
}

TEST_F(NotesViewModelTest, MovingFromTheAddFieldToARowAddsFirstThenLoadsTheRow) {
  storeNotes({{"old", 2}});
  auto notes = model();
  notes->setFocus(NotesViewModel::addNoteField());
  notes->setAddNoteTextFieldText("new");
  // Section 0 is today's, still empty, so the old note is in section 1. The row is copied before
  // the add changes the sections.
  const auto row = notes->sections()[1].rows[0];
  // One focus change does two jobs: it commits the add field and then loads the row. Afterwards
  // the edit field must hold the row's text and not the new note's.
  notes->setFocus(NotesViewModel::editNoteField(row));
  EXPECT_EQ(storedValues(), (std::vector<std::string>{"new", "old"}));
  EXPECT_EQ(notes->addNoteTextFieldText(), "");
  EXPECT_EQ(notes->editNoteTextFieldText(), "old");
  EXPECT_TRUE(notes->isEditing(row.note));
  EXPECT_FALSE(notes->isEditing(notes->sections()[0].rows[0].note));
}

TEST_F(NotesViewModelTest, MovingBetweenRowsStoresTheFirstRowsTextInPlaceWithANewId) {
  storeNotes({{"a", 0}, {"b", 0}, {"c", 0}});
  auto notes = model();
  // These are copies, so `rowA` still has the old date and id when the edited note is compared
  // with it.
  const auto rowA = notes->sections()[0].rows[0];
  const auto rowB = notes->sections()[0].rows[1];
  notes->setFocus(NotesViewModel::editNoteField(rowA));
  notes->setEditNoteTextFieldText("A!");
  notes->setFocus(NotesViewModel::editNoteField(rowB));

  EXPECT_EQ(storedValues(), (std::vector<std::string>{"A!", "b", "c"}));
  const auto& edited = notes->sections()[0].rows[0].note;
  EXPECT_EQ(edited.value, "A!");
  EXPECT_EQ(edited.date, rowA.note.date);
  // An edit puts a new note in the place of the old one. The kept date leaves it in the same day's
  // section.
  EXPECT_NE(edited.id, rowA.note.id);
  EXPECT_EQ(notes->editNoteTextFieldText(), "b");

  // Empty text means different things in the two fields: the add field ignores it, while a row
  // keeps it as its new value.
  notes->setEditNoteTextFieldText("");  // cleared: the note stays with an empty text
  notes->setFocus(NotesViewModel::addNoteField());
  EXPECT_EQ(storedValues(), (std::vector<std::string>{"A!", "", "c"}));
  EXPECT_EQ(notes->sections()[0].rows.size(), 3u);
  EXPECT_EQ(notes->editNoteTextFieldText(), "");
}

TEST_F(NotesViewModelTest, LeavingAnUnchangedRowWritesNothing) {
  storeNotes({{"keep", 0}});
  auto notes = model();
  const auto before = notes->sections();
  // Takes the stored data as a whole and not just the texts, so a rewrite that changed anything
  // else would show as well.
  const auto stored = defaults_->dataForKey(Notes::key(item_));
  notes->setFocus(NotesViewModel::editNoteField(notes->sections()[0].rows[0]));
  notes->setFocus(std::nullopt);
  EXPECT_EQ(notes->sections(), before);
  EXPECT_EQ(defaults_->dataForKey(Notes::key(item_)), stored);
}

TEST_F(NotesViewModelTest, DeletingRowsRemovesTheirNotesAndEmptiedSections) {
  storeNotes({{"t1", 0}, {"t2", 0}, {"t3", 0}, {"t4", 0}, {"yesterday", 1}, {"last week", 7}});
  auto notes = model();
  // Both indexes refer to the rows before the call, so "t1" and "t3" go. Removing them one after
  // the other from the front would hit "t4" instead, because index 2 has moved by then.
  notes->deleteRows(notes->sections()[0], {0, 2});
  EXPECT_EQ(values(notes->sections()[0]), (std::vector<std::string>{"t2", "t4"}));
  EXPECT_EQ(storedValues(), (std::vector<std::string>{"t2", "t4", "yesterday", "last week"}));

  // The day goes with its last note, so last week's section moves up from index 2 to 1.
  notes->deleteRows(notes->sections()[1], {0});  // the only row of a past day
  ASSERT_EQ(notes->sections().size(), 2u);
  EXPECT_EQ(values(notes->sections()[1]), (std::vector<std::string>{"last week"}));

  notes->deleteRows(notes->sections()[0], {});  // nothing
  EXPECT_EQ(notes->sections().size(), 2u);

  // Emptying today by deletion removes its section, unlike the empty one that a new model starts
  // with.
  notes->deleteRows(notes->sections()[0], {0, 1, 9});  // today emptied; 9 is no row
  ASSERT_EQ(notes->sections().size(), 1u);
  EXPECT_FALSE(notes->todaySection());

  notes->setFocus(NotesViewModel::addNoteField());
  notes->setAddNoteTextFieldText("again");
  notes->setFocus(std::nullopt);
  ASSERT_EQ(notes->sections().size(), 2u);
  EXPECT_TRUE(notes->sections()[0].isToday()) << "a new section for today, in front";
  EXPECT_EQ(storedValues(), (std::vector<std::string>{"again", "last week"}));
}

TEST_F(NotesViewModelTest, EditingARowDeletedMeanwhileChangesNoSection) {
  storeNotes({{"x", 0}, {"y", 0}});
  auto notes = model();
  const auto row = notes->sections()[0].rows[0];
  notes->setFocus(NotesViewModel::editNoteField(row));
  notes->setEditNoteTextFieldText("x changed");
  notes->deleteRows(notes->sections()[0], {0});
  // The pending text has no note left to go to. Storing it by position would overwrite "y", which
  // has moved up to index 0.
  notes->setFocus(std::nullopt);
  EXPECT_EQ(values(notes->sections()[0]), (std::vector<std::string>{"y"}));
  EXPECT_EQ(storedValues(), (std::vector<std::string>{"y"}));
}

TEST_F(NotesViewModelTest, DeletesAndEditsSentWithTheDisplayedSectionActOnTheCurrentNotes) {
  storeNotes({{"a", 0}, {"b", 0}});
  auto notes = model();
  // A copy, so it keeps the rows as they were while the model moves on. The calls below pass it on
  // purpose.
  const Section shown = notes->sections()[0];  // as drawn, before the edit below

  notes->setFocus(NotesViewModel::editNoteField(shown.rows[1]));
  notes->setEditNoteTextFieldText("b, edited");
  notes->setFocus(std::nullopt);
  // Index 0 is looked up in the section passed in and means "a". The edit made to the other row
  // since then must not be undone.
  notes->deleteRows(shown, {0});
  EXPECT_EQ(values(notes->sections()[0]), (std::vector<std::string>{"b, edited"})) << "the edit stays";
  EXPECT_EQ(storedValues(), (std::vector<std::string>{"b, edited"}));

  // The shown row still has the id from before the edit, and an edit gives the note a new one. The
  // model has to find the current note from the old row.
  notes->setFocus(NotesViewModel::editNoteField(shown.rows[1]));
  EXPECT_EQ(notes->editNoteTextFieldText(), "b, edited") << "the row's current text is edited";
  EXPECT_TRUE(notes->isEditing(notes->sections()[0].rows[0].note));
  notes->setEditNoteTextFieldText("b, edited twice");
  notes->setFocus(std::nullopt);
  EXPECT_EQ(values(notes->sections()[0]), (std::vector<std::string>{"b, edited twice"}));
  EXPECT_EQ(storedValues(), (std::vector<std::string>{"b, edited twice"}));

  // In the shown section this is row 1, but by now the note is at index 0 and has been edited
  // twice. It still has to be found and deleted.
  notes->deleteRows(shown, {1});
  EXPECT_TRUE(storedValues().empty());
  EXPECT_FALSE(notes->todaySection()) << "today's section went with its last note";
}

TEST_F(NotesViewModelTest, AfterMidnightANewNoteGoesIntoANewSectionForTheNewDay) {
  storeNotes({{"before midnight", 0}});
  auto notes = model();
  loop_.advance(13 * 3600.0);  // past midnight
  // `isToday` follows the clock: the section built for today stops being today's without any
  // change to the notes.
  EXPECT_FALSE(notes->sections()[0].isToday());
  notes->setFocus(NotesViewModel::addNoteField());
  notes->setAddNoteTextFieldText("after midnight");
  notes->setFocus(std::nullopt);
  // The older section keeps its note and its place behind the new day, although it was in front as
  // today's when the model was built.
  ASSERT_EQ(notes->sections().size(), 2u);
  EXPECT_EQ(notes->sections()[0].title(), "01/03/24");
  EXPECT_EQ(values(notes->sections()[0]), (std::vector<std::string>{"after midnight"}));
  EXPECT_EQ(values(notes->sections()[1]), (std::vector<std::string>{"before midnight"}));
}

TEST_F(NotesViewModelTest, ThePracticeScreenBuildsAFreshModelOfItsCurrentItem) {
  auto practice = open();
  auto first = practice->notesViewModel();
  // Writes to the store directly, past the first model, so only a model built later can show the
  // note.
  store().addNote("quick note", item_, loop_.now());
  EXPECT_TRUE(first->sections()[0].rows.empty()) << "read once, when built";
  auto second = practice->notesViewModel();
  EXPECT_NE(first, second);
  EXPECT_EQ(values(second->sections()[0]), (std::vector<std::string>{"quick note"}));
  EXPECT_EQ(second->exercise(), practice->exercise());
}

}  // namespace
}  // namespace tarn
