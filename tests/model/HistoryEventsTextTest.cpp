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

TEST(HistoryEventsText, PrependsOneEventToAStoredArray) {
  const std::vector<HistoryEvent> events = sample();
  const std::string rest = encodeJsonText(std::vector<HistoryEvent>(events.begin() + 1, events.end())).value();
  EXPECT_EQ(prependHistoryEvent(events[0], rest).value(), encodeJsonText(events).value());
  EXPECT_EQ(prependHistoryEvent(events[0], " [ \n] ").value(),
            encodeJsonText(std::vector<HistoryEvent>{events[0]}).value());
  EXPECT_EQ(decodeHistoryEvents(prependHistoryEvent(events[0], "[\n" + rest.substr(1)).value()).value(),
            events);
}

}  // namespace
}  // namespace tarn
