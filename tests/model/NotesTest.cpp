/*
 * Exercises the per-exercise list of notes that is stored as JSON data under a key made from the
 * exercise id. The tests go through Notes to add, update, delete and save, then check the result
 * by loading the list again or by looking at the raw stored value. Newest notes come first, and a
 * note is found by its id, which changes on each successful edit. A list that cannot be decoded
 * blocks the editing calls, while saveNotes replaces it after keeping a copy.
 */
#include "model/Notes.h"

#include <gtest/gtest.h>

#include "model/StoreTestSupport.h"
#include "platform/foundation/Log.h"

namespace tarn {
namespace {

class NotesStore : public testing::StoreTest {
 protected:
  // An absent or unreadable list comes out as no texts here, so tests that care about the
  // difference call loadNotes directly.
  std::vector<std::string> texts(const Notes& notes, const Exercise& item) {
    std::vector<std::string> values;
    for (const Note& note : notes.loadNotes(item).value_or(std::vector<Note>{})) {
      values.push_back(note.value);
    }
    return values;
  }

  const Exercise item_{"Scales", *Uuid::parse("A1B2C3D4-0000-4000-8000-000000000001")};
};

TEST_F(NotesStore, AddsNewestFirstAndReadsThemBackAfterARelaunch) {
  Notes notes(defaults_);
  // No list stored yet gives no value, which is distinct from the stored empty list that a
  // deletion can leave.
  EXPECT_FALSE(notes.loadNotes(item_).has_value());
  for (const char* text : {"a", "b", "c"}) ASSERT_TRUE(notes.addNote(text, item_, now()));
  EXPECT_EQ(Notes::key(item_), "notes.A1B2C3D4-0000-4000-8000-000000000001");

  // relaunch() returns the reopened store, so the reads below depend on what reached the file.
  Notes relaunched(relaunch());
  EXPECT_EQ(texts(relaunched, item_), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(texts(relaunched, item_.renamed("Arpeggios")), (std::vector<std::string>{"c", "b", "a"}))
      << "the key is the id; renaming keeps the notes";
  EXPECT_FALSE(relaunched.loadNotes(Exercise{"Scales", Uuid::random()}).has_value())
      << "another item of the same name has its own list";
}

TEST_F(NotesStore, AddingAnEmptyTextWritesNothingWhileBlanksAreKept) {
  Notes notes(defaults_);
  EXPECT_FALSE(notes.addNote("", item_, now()).has_value());
  EXPECT_FALSE(defaults().contains(Notes::key(item_)));
  // Only a text of zero length is refused; a single space is stored as it is, without trimming.
  const std::optional<Note> blank = notes.addNote(" ", item_, now());
  ASSERT_TRUE(blank.has_value());
  EXPECT_EQ(blank->value, " ");
  EXPECT_EQ(blank->date, now());
}

TEST_F(NotesStore, UpdatingKeepsDateAndPlaceGivesANewIdAndMatchesById) {
  Notes notes(defaults_);
  const Note first = *notes.addNote("first", item_, Date{100});
  notes.addNote("second", item_, Date{200});

  EXPECT_FALSE(notes.updateNote(first, "first", item_).has_value()) << "same text: no change";

  // The edited note keeps date 100 and its place below "second" but carries a new id, so callers
  // must go on with the returned note: the old id no longer matches.
  const std::optional<Note> edited = notes.updateNote(first, "first, slower", item_);
  ASSERT_TRUE(edited.has_value());
  EXPECT_EQ(edited->date, Date{100});
  EXPECT_NE(edited->id, first.id);
  EXPECT_EQ(texts(notes, item_), (std::vector<std::string>{"second", "first, slower"}));

  // Matching is by id: a copy of the note whose text the sheet changed meanwhile still matches.
  Note staleCopy = *edited;
  staleCopy.value = "typed meanwhile";
  ASSERT_TRUE(notes.updateNote(staleCopy, "third version", item_).has_value());
  EXPECT_EQ(texts(notes, item_), (std::vector<std::string>{"second", "third version"}));
}

TEST_F(NotesStore, UpdatingANoteThatIsNotStoredAnswersNoneAndWritesNothing) {
  Notes notes(defaults_);
  notes.addNote("kept", item_, Date{1});
  const std::optional<DefaultsValue> before = defaults().objectForKey(Notes::key(item_));
  // Date and text equal those of the stored note, so matching by anything but the id would change
  // the list and fail the comparison.
  const Note stranger{Date{1}, Uuid::random(), "kept"};
  EXPECT_FALSE(notes.updateNote(stranger, "changed", item_).has_value());
  EXPECT_EQ(defaults().objectForKey(Notes::key(item_)), before);
  EXPECT_FALSE(notes.updateNote(stranger, "changed", Exercise{"none", Uuid::random()}).has_value());
}

TEST_F(NotesStore, DeletingRemovesEveryNoteWithTheIdAndKeepsAnEmptyList) {
  Notes notes(defaults_);
  const Note only = *notes.addNote("only", item_, Date{1});
  Note sameIdOtherText = only;
  sameIdOtherText.value = "edited elsewhere";
  notes.deleteNote(sameIdOtherText, item_);
  ASSERT_TRUE(notes.loadNotes(item_).has_value());
  EXPECT_TRUE(notes.loadNotes(item_)->empty());
  // Deleting the last note leaves the key with an empty list instead of removing it.
  EXPECT_EQ(defaults().dataForKey(Notes::key(item_)), "[]");

  // Without a stored list a deletion must not create one, not even an empty one.
  const Exercise noList{"none", Uuid::random()};
  notes.deleteNote(only, noList);
  EXPECT_FALSE(defaults().contains(Notes::key(noList)));
}

TEST_F(NotesStore, AnUnreadableListIsNeverOverwrittenByAddingAndIsKeptAsideWhenReplaced) {
  Notes notes(defaults_);
  const std::string key = Notes::key(item_);
  // The one element lacks its id, and that makes the whole list unreadable.
  defaults().setData(key, R"([{"date":1,"value":"no id"}])");

  LogCapture log;
  EXPECT_FALSE(notes.loadNotes(item_).has_value());
  EXPECT_FALSE(notes.addNote("new", item_, now()).has_value());
  EXPECT_FALSE(notes.updateNote(Note{Date{1}, Uuid::random(), "x"}, "y", item_).has_value());
  notes.deleteNote(Note{Date{1}, Uuid::random(), "x"}, item_);
  EXPECT_EQ(defaults().dataForKey(key), R"([{"date":1,"value":"no id"}])");
  EXPECT_EQ(log.consoleLines().size(), 1u) << "adding says why it did nothing";

  // Unlike the calls above, saving replaces the unreadable bytes, but first they are copied to the
  // key with ".unreadable" added.
  notes.saveNotes({Note{Date{2}, Uuid::random(), "fresh"}}, item_);
  EXPECT_EQ(defaults().dataForKey(key + ".unreadable"), R"([{"date":1,"value":"no id"}])");
  EXPECT_EQ(texts(notes, item_), std::vector<std::string>{"fresh"});
}

}  // namespace
}  // namespace tarn
