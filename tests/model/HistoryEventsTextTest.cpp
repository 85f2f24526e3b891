#include "model/HistoryEventsText.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

const std::vector<HistoryEvent>& sample() {
  static const std::vector<HistoryEvent> events = {
      HistoryEvent{Date{725846400.25}, "Scales \"in\" thirds\n", 12, 3, std::nullopt,
                   *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")},
      HistoryEvent{Date{725846400}, "\xC3\x89tude \xF0\x9F\x8E\xBB", 1, std::nullopt, 0, Uuid::random()},
      HistoryEvent{Date{-1.5e9}, "", -4, std::nullopt, std::nullopt, Uuid::random()},
  };
  return events;
}

TEST(HistoryEventsText, EncodesExactlyAsTheWholeList) {
  EXPECT_EQ(encodeHistoryEvents(sample()).value(), encodeJsonText(sample()).value());
  EXPECT_EQ(encodeHistoryEvents({}).value(), "[]");
}

TEST(HistoryEventsText, DecodesWhatTheWholeListDecodes) {
  const std::string text = encodeJsonText(sample()).value();
  EXPECT_EQ(decodeHistoryEvents(text).value(), sample());
  EXPECT_EQ(decodeHistoryEvents("\xEF\xBB\xBF [ ] ").value(), std::vector<HistoryEvent>{});
}

TEST(HistoryEventsText, RejectsEverythingTheWholeListRejects) {
  const std::string good = encodeJsonText(sample()).value();
  const std::string cases[] = {
      "",
      "{}",
      "7",
      "[1]",
      "[[]]",
      good.substr(0, good.size() - 1),
      good + "x",
      R"([{"date":1,"exerciseName":"A","practiceTime":1.5,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"}])",
      R"([{"date":1,"exerciseName":"A","id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"}])",
      "[{\"date\":1,\"exerciseName\":\"\xFF\",\"practiceTime\":1,\"id\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\"}]",
      R"([{"date":1e999,"exerciseName":"A","practiceTime":1,"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"}])",
      std::string(100, '[') + std::string(100, ']'),
      "[{\"date\":1,\"exerciseName\":\"A\",\"practiceTime\":1,\"id\":\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\",\"x\":" +
          std::string(100, '[') + std::string(100, ']') + "}]",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 80));
    JsonResult<std::vector<HistoryEvent>> decoded = decodeHistoryEvents(text);
    EXPECT_FALSE(decoded.hasValue());
    EXPECT_FALSE(decodeJsonText<std::vector<HistoryEvent>>(text).hasValue());
    if (!decoded) {
      EXPECT_FALSE(decoded.error().description().empty());
    }
  }
  EXPECT_EQ(decodeHistoryEvents("[1]").error().description(), "[0]: expected an object, found 1");
}

TEST(HistoryEventsText, PrependsIntoTheReservedSpacesKeepingTheRestInPlace) {
  const std::vector<HistoryEvent>& events = sample();
  const std::vector<HistoryEvent> rest(events.begin() + 1, events.end());
  const std::string restText = encodeJsonText(rest).value();
  const std::size_t eventBytes = encodeJsonText(events[0]).value().size();

  // Room enough: same size, the old events at the same offsets.
  const std::string reserved = withLeadingReserve(restText, eventBytes + 10);
  const std::string spliced = prependHistoryEvent(events[0], reserved).value();
  EXPECT_EQ(spliced.size(), reserved.size());
  EXPECT_EQ(spliced.substr(spliced.size() - (restText.size() - 1)), restText.substr(1));
  EXPECT_EQ(decodeHistoryEvents(spliced).value(), events);

  // Exactly enough, too little, none, and an empty array.
  for (const std::string& stored :
       {withLeadingReserve(restText, eventBytes + 1), withLeadingReserve(restText, eventBytes),
        restText, std::string("[\n" + restText.substr(1)), std::string(" [ \n] "),
        withLeadingReserve("[]", eventBytes)}) {
    SCOPED_TRACE(stored.substr(0, 40));
    const std::string text = prependHistoryEvent(events[0], stored).value();
    const std::vector<HistoryEvent> before = decodeHistoryEvents(stored).value();
    std::vector<HistoryEvent> want = {events[0]};
    want.insert(want.end(), before.begin(), before.end());
    EXPECT_EQ(decodeHistoryEvents(text).value(), want);
  }
  EXPECT_EQ(prependHistoryEvent(events[0], withLeadingReserve(restText, eventBytes + 1))->size(),
            withLeadingReserve(restText, eventBytes + 1).size());
  EXPECT_GT(prependHistoryEvent(events[0], withLeadingReserve(restText, eventBytes))->size(),
            restText.size() + kStoredReserveBytes - 1)
      << "a run too short is replaced by a new one";
}

}  // namespace
}  // namespace tarn
