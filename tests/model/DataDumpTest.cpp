/*
 * Tests how a DataDump is gathered from the stores, turned into a JSON document and read back. The
 * fixture plants raw values in the settings store, launches the stores over them and gathers a
 * dump from all of them together. The later tests need no stores: they feed hand-made JSON or
 * files to the decoder and check which input it accepts and what its error says. In the document a
 * dictionary is a flat array of keys and values in turn, which several of the counts rely on.
 */
#include "model/DataDump.h"

#include <gtest/gtest.h>

#include <fstream>

#include "model/ExerciseSettingsStorage.h"
#include "model/Exercises.h"
#include "model/History.h"
#include "model/Notes.h"
#include "model/StoreTestSupport.h"

namespace tarn {
namespace {

class DataDumpGathering : public testing::StoreTest {
 protected:
  // Call it after planting the item lists, so that the stores are built over them. The old History
  // goes first because it was built on the log that the next lines replace.
  void launch() {
    history_.reset();
    exercises_ = std::make_unique<Exercises>(defaults_);
    dailyLog_ = std::make_shared<DailyLog>(defaults_, clock());
    history_ = std::make_shared<History>(*dailyLog_, defaults_, clock());
    notes_ = std::make_unique<Notes>(defaults_);
  }
  DataDump gather() { return DataDump::gather(*exercises_, *history_, *notes_, defaults()); }

  const Exercise a_{"A", *Uuid::parse("00000000-0000-4000-8000-00000000000A")};
  const Exercise b_{"B", *Uuid::parse("00000000-0000-4000-8000-00000000000B")};
  const Exercise archived_{"Old", *Uuid::parse("00000000-0000-4000-8000-0000000000FF")};
  std::unique_ptr<Exercises> exercises_;
  std::shared_ptr<DailyLog> dailyLog_;
  // Declared after dailyLog_, so it is destroyed before the log it was built on.
  std::shared_ptr<History> history_;
  std::unique_ptr<Notes> notes_;
};

TEST_F(DataDumpGathering, GathersActiveItemsWithSettingsAndNotesAndMigratesLegacyKeys) {
  defaults().setData(Exercises::kItemsKey, encodeJsonText(std::vector<Exercise>{a_, b_}).value());
  defaults().setData(Exercises::kArchiveKey, encodeJsonText(std::vector<Exercise>{archived_}).value());
  // A setting in the old layout, with one key per value under the item's id. Gathering has to move
  // it into the item's settings record and delete this key.
  defaults().setInteger(b_.id.string() + ".Tempo", 99);
  launch();
  // Saving an empty list still counts as having notes, so a_ gets an entry, while b_ has no list
  // and gets none.
  notes_->saveNotes({}, a_);
  notes_->addNote("archived note", archived_, Date{1});
  ExerciseSettings archivedSettings;
  archivedSettings.tempo = 200;
  setExerciseSettings(defaults(), archivedSettings, archived_);
  history_->setEvents({HistoryEvent{Date{5}, "A", 3, std::nullopt, std::nullopt, Uuid::random()}});

  const DataDump dump = gather();
  EXPECT_EQ(dump.allExercises, (std::vector<Exercise>{a_, b_}));
  EXPECT_EQ(dump.allArchivedExercises, std::vector<Exercise>{archived_});
  EXPECT_EQ(dump.allHistory, history_->events());
  // One record each for a_ and b_. The archived item is listed in the dump, but its tempo of 200
  // is left out, as is its note.
  ASSERT_EQ(dump.allExerciseSettings.size(), 2u);
  EXPECT_EQ(*dump.settings(a_), ExerciseSettings{});
  EXPECT_EQ(dump.settings(b_)->tempo, 99);
  EXPECT_EQ(dump.settings(archived_), nullptr);
  // Gathering fills in default settings for a_ within the dump but must not write them back to the
  // store.
  EXPECT_FALSE(exerciseSettings(defaults(), a_).has_value()) << "defaults are not stored";
  EXPECT_FALSE(defaults().contains(b_.id.string() + ".Tempo"));
  EXPECT_EQ(exerciseSettings(defaults(), b_)->tempo, 99);
  ASSERT_EQ(dump.allNotes.size(), 1u) << "only items with a readable list have an entry";
  EXPECT_TRUE(dump.notes(a_)->empty());

  const Json json = toJson(dump);
  // Two settings entries make four array elements, key then value; the single notes entry makes
  // two.
  EXPECT_EQ(json["allExerciseSettings"].size(), 4u);
  EXPECT_EQ(json["allNotes"].size(), 2u);
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"allArchivedExercises", "allExercises",
                                            "allExerciseSettings", "allHistory", "allNotes"}));
}

TEST_F(DataDumpGathering, AnItemListedTwiceIsGatheredOnce) {
  defaults().setData(Exercises::kItemsKey, encodeJsonText(std::vector<Exercise>{a_, a_}).value());
  launch();
  notes_->addNote("n", a_, Date{1});
  const DataDump dump = gather();
  // The item list is copied as it stands, duplicate included, while settings and notes are keyed
  // by item and so hold one entry.
  EXPECT_EQ(dump.allExercises.size(), 2u);
  EXPECT_EQ(dump.allExerciseSettings.size(), 1u);
  EXPECT_EQ(dump.allNotes.size(), 1u);
}

TEST_F(DataDumpGathering, RoundTripsThroughItsDocumentAndAFile) {
  defaults().setData(Exercises::kItemsKey, encodeJsonText(std::vector<Exercise>{a_, b_}).value());
  launch();
  notes_->addNote("first", a_, Date{10});
  notes_->addNote("second", a_, Date{20});
  ExerciseSettings settings;
  // The values are picked to exercise the encoding: a list of bookmarks, a date with a fraction,
  // and one optional field set beside one left empty.
  settings.bookmarks = {60, 90};
  setExerciseSettings(defaults(), settings, b_);
  history_->setEvents({HistoryEvent{Date{5.5}, "A", 3, 1, std::nullopt, Uuid::random()}});
  const DataDump dump = gather();

  const std::string document = dump.encodeDocument().value();
  EXPECT_EQ(DataDump::decodeDocument(document).value(), dump);

  const std::filesystem::path file = directory_.path() / "export.data";
  // The temporary stream is closed at the end of this statement, so the whole document is on disk
  // before read() opens the file.
  std::ofstream(file, std::ios::binary) << document;
  EXPECT_EQ(DataDump::read(file).value(), dump);
}

TEST(DataDump, DecodingKeepsTheFirstValueOfARepeatedKeyAndComparesDictionariesAsSets) {
  const Exercise a{"A", Uuid::random()};
  const Exercise b{"B", Uuid::random()};
  ExerciseSettings fast;
  fast.tempo = 180;
  Json json = toJson(DataDump{});
  // Item a comes twice, first with tempo 180 and then with default settings. The first value wins,
  // so two entries remain and a keeps 180.
  json["allExerciseSettings"] = Json::array({toJson(a), toJson(fast), toJson(b), toJson(ExerciseSettings{}),
                                             toJson(a), toJson(ExerciseSettings{})});
  const DataDump dump = fromJson<DataDump>(json).value();
  ASSERT_EQ(dump.allExerciseSettings.size(), 2u);
  EXPECT_EQ(dump.settings(a)->tempo, 180);

  DataDump reordered = dump;
  // Swapping whole entries changes their order but no pairing, so the dumps still compare equal.
  std::swap(reordered.allExerciseSettings[0], reordered.allExerciseSettings[1]);
  EXPECT_EQ(reordered, dump);
}

TEST(DataDump, RefusesBadDocumentsWithAClearError) {
  const std::string good = DataDump{}.encodeDocument().value();
  struct Case {
    std::string name;
    std::string document;
    // A part of the expected message, so the wording around it may change without breaking the
    // test.
    const char* errorPart;
  };
  const Case cases[] = {
      {"not JSON", "{\"allExercises\":", "not a data dump"},
      {"a key missing", R"({"allArchivedExercises":[],"allExercises":[],"allExerciseSettings":[],"allHistory":[]})",
       "missing key \"allNotes\""},
      {"an odd dictionary", R"({"allArchivedExercises":[],"allExercises":[],"allExerciseSettings":[{"name":"A","id":"00000000-0000-4000-8000-00000000000A"}],"allHistory":[],"allNotes":[]})",
       "in pairs"},
      {"too deep", std::string(1000, '[') + std::string(1000, ']'), "not a data dump"},
      {"a NUL and more text after a good document", good + std::string(1, '\0') + "{\"x\":1}",
       "NUL byte"},
  };
  // The NUL case begins with a complete valid document, so a parser that stopped at the NUL would
  // accept it and ignore the rest. That byte is appended as std::string(1, '\0') because a plain
  // literal would end there.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = DataDump::decodeDocument(c.document);
    ASSERT_FALSE(decoded.hasValue());
    EXPECT_NE(decoded.error().message.find(c.errorPart), std::string::npos) << decoded.error().message;
  }
  // Shows that the same text decodes without its tail, so the NUL case above fails because of what
  // was appended.
  EXPECT_TRUE(DataDump::decodeDocument(good).hasValue());
}

TEST(DataDump, RefusesMissingAndOversizedFilesBeforeReadingThem) {
  testing::TemporaryDirectory directory;
  auto missing = DataDump::read(directory.path() / "none.data");
  ASSERT_FALSE(missing.hasValue());
  EXPECT_NE(missing.error().message.find("none.data"), std::string::npos);

  // The file has to exist before resize_file can grow it, so one byte is written and the stream
  // closed first. The new size is one byte over the limit, 67,108,865.
  const std::filesystem::path big = directory.path() / "big.data";
  { std::ofstream(big, std::ios::binary) << " "; }
  std::filesystem::resize_file(big, DataDump::kMaxFileBytes + 1);  // sparse: no disk needed
  auto oversized = DataDump::read(big);
  ASSERT_FALSE(oversized.hasValue());
  EXPECT_NE(oversized.error().message.find("over the limit of 67108864"), std::string::npos)
      << oversized.error().message;
}

}  // namespace
}  // namespace tarn
