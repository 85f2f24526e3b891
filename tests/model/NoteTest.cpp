/*
 * Pins the JSON text of a note, the refusal of incomplete objects, and the two ways of comparing
 * notes: by all fields, or by id alone.
 */
#include "model/Note.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarn {
namespace {

const Uuid kId = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");

TEST(Note, CodesItsStoredFormAndRejectsIncompleteOnes) {
  const Note note{Date{725846400.5}, kId, "Slow down in bar 12"};
  EXPECT_EQ(encodeJsonText(note).value(),
            R"({"date":725846400.5,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","value":"Slow down in bar 12"})");
  EXPECT_EQ(decodeJsonText<Note>(encodeJsonText(note).value()).value(), note);

  // Each sample has one fault: no date, no id, no value, then an id that does not parse.
  for (const char* bad : {R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","value":"x"})",
                          R"({"date":1,"value":"x"})",
                          R"({"date":1,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})",
                          R"({"date":1,"id":"not a uuid","value":"x"})"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(decodeJsonText<Note>(bad).hasValue());
  }
}

TEST(Note, EqualityCoversAllThreeFieldsAndDifferentIdLooksAtTheIdOnly) {
  // The accented letter is one code point here and a plain e plus a combining accent below. The
  // bytes differ, yet the notes are equal, so their hashes must agree too.
  const Note note{Date{10}, kId, "caf\xC3\xA9"};
  EXPECT_EQ(note, (Note{Date{10}, kId, "cafe\xCC\x81"})) << "texts compare canonically";
  EXPECT_EQ(std::hash<Note>()(note), std::hash<Note>()(Note{Date{10}, kId, "cafe\xCC\x81"}));
  EXPECT_NE(note, (Note{Date{11}, kId, note.value}));
  EXPECT_NE(note, (Note{Date{10}, Uuid::random(), note.value}));
  EXPECT_FALSE(Note::hasDifferentId(note, Note{Date{99}, kId, "other"}));
  EXPECT_TRUE(Note::hasDifferentId(note, Note{Date{10}, Uuid::random(), note.value}));
}

}  // namespace
}  // namespace tarn
