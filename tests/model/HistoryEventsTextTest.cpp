#include "model/HistoryEventsText.h"

#include <gtest/gtest.h>

#include <random>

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

// The two history decoders give the same answer: both refuse, or both give the same events.
void expectDecodersAgree(const std::string& text) {
  JsonResult<std::vector<HistoryEvent>> byElement = decodeHistoryEvents(text);
  JsonResult<std::vector<HistoryEvent>> whole = decodeJsonText<std::vector<HistoryEvent>>(text);
  ASSERT_EQ(byElement.hasValue(), whole.hasValue())
      << (byElement ? "the element decoder accepts" : byElement.error().description()) << " / "
      << (whole ? "the whole decoder accepts" : whole.error().description());
  if (byElement) {
    EXPECT_EQ(*byElement, *whole);
  }
}

std::string nestedObject(std::size_t depth) {
  std::string text;
  for (std::size_t level = 0; level < depth; ++level) text += "{\"a\":";
  text += "1";
  text.append(depth, '}');
  return text;
}

TEST(HistoryEventsText, BothDecodersAgreeOnNulBytesNestingAndMarks) {
  const std::string good = encodeJsonText(sample()).value();
  const std::string nul(1, '\0');
  struct Case {
    std::string text;
    const char* error;  // a part of the element decoder's message; empty when it is accepted
  };
  const Case cases[] = {
      {"[]" + nul + "x", "NUL byte at byte 2"},
      {good + nul, "NUL byte"},
      {nul + "[]", "NUL byte at byte 0"},
      {"[" + nul + "]", "NUL byte"},
      {good.substr(0, 40) + nul + good.substr(40), "NUL byte at byte 40"},
      {nestedObject(100), "nesting deeper than 64 levels"},
      {nestedObject(64), "expected an array"},
      {std::string(65, '[') + std::string(65, ']'), "nesting deeper than 64 levels"},
      {"[" + std::string(64, '[') + std::string(64, ']') + "]", "nesting deeper than 64 levels"},
      {"\xEF\xBB\xBF" + good, ""},
      {"\xEF\xBB\xBF  [ ]\n", ""},
      {" \xEF\xBB\xBF[]", "invalid JSON"},
      {"\t\r\n" + good + " \n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text.substr(0, 60)));
    expectDecodersAgree(c.text);
    JsonResult<std::vector<HistoryEvent>> decoded = decodeHistoryEvents(c.text);
    if (*c.error == '\0') {
      EXPECT_TRUE(decoded.hasValue());
    } else {
      ASSERT_FALSE(decoded.hasValue());
      EXPECT_NE(decoded.error().description().find(c.error), std::string::npos)
          << decoded.error().description();
    }
  }
}

TEST(HistoryEventsText, BothDecodersAgreeOnDamagedCopiesOfAStoredList) {
  // Seeded damage to a stored list: bytes replaced by the ones that matter to a JSON reader,
  // inserted, or cut away.
  const std::string good = "\xEF\xBB\xBF" + withLeadingReserve(encodeJsonText(sample()).value(), 4);
  const char interesting[] = {'\0', '[', ']', '{', '}', '"', '\\', ',', ':', ' ', '1', 'x', '\xFF'};
  const std::uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  for (int round = 0; round < 3000; ++round) {
    std::string text = good;
    const int damages = 1 + static_cast<int>(random() % 3);
    for (int damage = 0; damage < damages && !text.empty(); ++damage) {
      const std::size_t at = random() % text.size();
      const char byte = interesting[random() % sizeof(interesting)];
      switch (random() % 3) {
        case 0: text[at] = byte; break;
        case 1: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), byte); break;
        default: text.erase(at, 1 + random() % 8); break;
      }
    }
    SCOPED_TRACE(testing::PrintToString(text));
    expectDecodersAgree(text);
    if (::testing::Test::HasFailure()) return;
  }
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

TEST(HistoryEventsText, PrependsToEveryTextTheDecoderAcceptsAndRefusesTheRest) {
  const std::vector<HistoryEvent>& events = sample();
  const std::vector<HistoryEvent> rest(events.begin() + 1, events.end());
  const std::string restText = encodeJsonText(rest).value();
  const std::string mark = "\xEF\xBB\xBF";
  for (const std::string& stored :
       {mark + restText, mark + withLeadingReserve(restText, 400), mark + " \r\n[ ]\n",
        "\t\n" + restText + "\n"}) {
    SCOPED_TRACE(testing::PrintToString(stored.substr(0, 40)));
    JsonResult<std::string> text = prependHistoryEvent(events[0], stored);
    ASSERT_TRUE(text) << text.error().description();
    std::vector<HistoryEvent> want = {events[0]};
    const std::vector<HistoryEvent> before = decodeHistoryEvents(stored).value();
    want.insert(want.end(), before.begin(), before.end());
    EXPECT_EQ(decodeHistoryEvents(*text).value(), want);
    EXPECT_FALSE(text->starts_with(mark)) << "the mark is not carried into our own text";
  }
  for (const std::string& stored : {std::string(), std::string("  "), std::string("{}"),
                                    std::string("[   ")}) {
    SCOPED_TRACE(testing::PrintToString(stored));
    EXPECT_FALSE(prependHistoryEvent(events[0], stored).hasValue());
  }
}

}  // namespace
}  // namespace tarn
