/*
 * Checks the text form of the stored history: a decoder and an encoder for lists of events, and
 * the prepending of one event to a stored text. The general JSON functions serve as the reference
 * for encoding and decoding, so both are run on the same text and must agree, down to refusals.
 * For prepending, a stored list can carry a run of spare spaces that the new event takes up.
 * prependHistoryEvent returns a new text, with a fresh run when the spaces are too few, while
 * prependHistoryEventInPlace edits its argument or leaves it alone.
 */
#include "model/HistoryEventsText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tarn {
namespace {

// Three events picked for edge cases of the text form: quotes and a newline, multi-byte
// characters, an empty name, a date with a fraction and a negative one, and each count both
// present and absent.
const std::vector<HistoryEvent>& sample() {
  // Static, so the random ids are drawn once and each call returns the same events; tests compare
  // lists from separate calls.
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
  // The rows cover texts that are no list, elements that are no objects, a list cut short or
  // followed by a stray byte, a fraction in whole minutes, a missing member, invalid UTF-8, a
  // number too large for a double, and nesting that is too deep. The last row hides the nesting in
  // an unknown member, whose content must still be checked though its value is dropped.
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
  // A fatal check leaves this helper alone, not the calling test, so a caller's loop goes on to
  // its next text.
  ASSERT_EQ(byElement.hasValue(), whole.hasValue())
      << (byElement ? "the element decoder accepts" : byElement.error().description()) << " / "
      << (whole ? "the whole decoder accepts" : whole.error().description());
  if (byElement) {
    EXPECT_EQ(*byElement, *whole);
    // Byte for byte: names as decoded (not only canonically equal), a date's sign.
    EXPECT_EQ(encodeHistoryEvents(*byElement).value(), encodeHistoryEvents(*whole).value());
  }
}

// A depth of 2 gives {"a":{"a":1}}: the opening part repeated, the value 1, then as many closing
// braces.
std::string nestedObject(std::size_t depth) {
  std::string text;
  for (std::size_t level = 0; level < depth; ++level) text += "{\"a\":";
  text += "1";
  text.append(depth, '}');
  return text;
}

TEST(HistoryEventsText, BothDecodersAgreeOnNulBytesNestingAndMarks) {
  const std::string good = encodeJsonText(sample()).value();
  // Built by count, because a NUL in a plain literal would end the string when it is converted.
  const std::string nul(1, '\0');
  struct Case {
    std::string text;
    const char* error;  // a part of the element decoder's message; empty when it is accepted
  };
  // The limit is 64 levels. nestedObject(64) is within it and fails only for not being an array,
  // while 64 brackets inside one more make 65 and fail on depth. A byte order mark is accepted at
  // the very start alone, so a space before it makes invalid JSON. NUL offsets count from the
  // first byte of the text.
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

// One stored event with `members` between its braces, in a list.
std::string listOf(const std::string& members) { return "[" + members + "]"; }

TEST(HistoryEventsText, BothDecodersAgreeOnEveryLayoutOfAnEvent) {
  const std::string id = R"("id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F")";
  const std::string rest = R"("exerciseName":"A","practiceTime":1,)" + id;
  // event adds the braces and listOf the brackets. Rows that vary the punctuation around the
  // object call listOf directly.
  const auto event = [&](const std::string& members) { return listOf("{" + members + "}"); };
  // The loop asks that both decoders agree and doesn't say which answer is right, so a row may be
  // accepted or refused. The checks at the end refer to rows 0, 7, 8, 20 and 21 by index: a row
  // put in before one of them means changing those numbers.
  const std::string cases[] = {
      // Layouts: member order, white space, the counts null, given or left out.
      listOf(" {\n  " + id + ",\n  \"practiceTime\" : 1 ,\"exerciseName\":\"A\",\t\"date\":1\r\n} "),
      event(R"("thumbsDown":null,"thumbsUp":2,"date":1,)" + rest),
      event(R"("date":1,"thumbsUp":null,)" + rest),
      event(R"("date":1,)" + rest + R"(,"thumbsUp":0,"thumbsDown":-3)"),
      event(R"("date":1,)" + rest) + " ",
      "\xEF\xBB\xBF" + event(R"("date":1,)" + rest),
      // Names: escapes, surrogate pairs, a NUL written as an escape, UTF-8 of every length.
      event(R"("date":1,"exerciseName":"a\"b\\c\/d\b\f\n\r\t","practiceTime":1,)" + id),
      event(R"("date":1,"exerciseName":"\u00e9\u00C9\u20AC\ud83c\udfbb","practiceTime":1,)" + id),
      event(R"("date":1,"exerciseName":"x\u0000y","practiceTime":1,)" + id),
      event("\"date\":1,\"exerciseName\":\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xBB\x7F\",\"practiceTime\":1," + id),
      event(R"("date":1,"exerciseName":"\ud83c","practiceTime":1,)" + id),
      event(R"("date":1,"exerciseName":"\udfbb","practiceTime":1,)" + id),
      event(R"("date":1,"exerciseName":"\ud83c\u0041","practiceTime":1,)" + id),
      event(R"("date":1,"exerciseName":"\u12G4","practiceTime":1,)" + id),
      event(R"("date":1,"exerciseName":"\x","practiceTime":1,)" + id),
      event("\"date\":1,\"exerciseName\":\"a\tb\",\"practiceTime\":1," + id),
      event("\"date\":1,\"exerciseName\":\"\xC0\xAF\",\"practiceTime\":1," + id),
      event("\"date\":1,\"exerciseName\":\"\xED\xA0\x80\",\"practiceTime\":1," + id),
      event("\"date\":1,\"exerciseName\":\"\xF4\x90\x80\x80\",\"practiceTime\":1," + id),
      event("\"date\":1,\"exerciseName\":\"\xE2\x82\",\"practiceTime\":1," + id),
      // Dates: every form of a number, and what is not one.
      event(R"("date":-0,)" + rest),
      event(R"("date":-0.0,)" + rest),
      event(R"("date":725846400.123456789,)" + rest),
      event(R"("date":7.2584640E+8,)" + rest),
      event(R"("date":1e-400,)" + rest),
      event(R"("date":4.9e-324,)" + rest),
      event(R"("date":1e308,)" + rest),
      event(R"("date":18446744073709551615,)" + rest),
      event(R"("date":123456789012345678901234567890,)" + rest),
      event(R"("date":-9223372036854775809,)" + rest),
      event(R"("date":01,)" + rest),
      event(R"("date":1.,)" + rest),
      event(R"("date":.5,)" + rest),
      event(R"("date":+1,)" + rest),
      event(R"("date":1e,)" + rest),
      event(R"("date":-,)" + rest),
      event(R"("date":"1",)" + rest),
      event(R"("date":null,)" + rest),
      event(R"("date":true,)" + rest),
      // Minutes and counts: strict integers within 64 bits.
      event(R"("date":1,"exerciseName":"A","practiceTime":3.0,)" + id),
      event(R"("date":1,"exerciseName":"A","practiceTime":3e2,)" + id),
      event(R"("date":1,"exerciseName":"A","practiceTime":-0,)" + id),
      event(R"("date":1,"exerciseName":"A","practiceTime":9223372036854775807,)" + id),
      event(R"("date":1,"exerciseName":"A","practiceTime":-9223372036854775808,)" + id),
      event(R"("date":1,"exerciseName":"A","practiceTime":9223372036854775808,)" + id),
      event(R"("date":1,"exerciseName":"A","practiceTime":9.3e18,)" + id),
      event(R"("date":1,"exerciseName":"A","practiceTime":-9.223372036854775808e18,)" + id),
      event(R"("date":1,"exerciseName":"A","practiceTime":null,)" + id),
      event(R"("date":1,"thumbsUp":1.5,)" + rest),
      event(R"("date":1,"thumbsUp":"2",)" + rest),
      event(R"("date":1,"thumbsUp":nul,)" + rest),
      event(R"("date":1,"thumbsUp":nullx,)" + rest),
      // Ids: either case, escaped, malformed.
      event(R"("date":1,"exerciseName":"A","practiceTime":1,"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f")"),
      event(R"("date":1,"exerciseName":"A","practiceTime":1,"id":"\u0045621E1F8-C36C-495A-93FC-0C247A3E6E5F")"),
      event(R"("date":1,"exerciseName":"A","practiceTime":1,"id":"E621E1F8C36C-495A-93FC-0C247A3E6E5F0")"),
      event(R"("date":1,"exerciseName":"A","practiceTime":1,"id":"G621E1F8-C36C-495A-93FC-0C247A3E6E5F")"),
      event(R"("date":1,"exerciseName":"A","practiceTime":1,"id":7)"),
      // Members: repeated, unknown, escaped, missing; and the list's own punctuation.
      event(R"("date":1,"date":2,)" + rest),
      event(R"("date":1,"exerciseName":"B",)" + rest),
      event(R"("date":1,"note":"x",)" + rest),
      event(R"("date":1,"note":{"a":[1,{"b":null}]},)" + rest),
      event(R"("d\u0061te":1,)" + rest),
      event(rest),
      event(""),
      event(R"("date":1,)" + rest + ","),
      event(R"("date" 1,)" + rest),
      event(R"("date":1 )" + rest),
      listOf("{\"date\":1," + rest + "},"),
      listOf("{\"date\":1," + rest + "} {\"date\":2," + rest + "}"),
      listOf(","),
      listOf("null"),
      "[" + event(R"("date":1,)" + rest) + "]",
      event(R"("date":1,)" + rest) + "]",
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(testing::PrintToString(text));
    expectDecodersAgree(text);
  }
  // A few of them, answered: the reader takes what the general decoder takes.
  EXPECT_EQ(decodeHistoryEvents(cases[0]).value().at(0).practiceTime, 1);
  EXPECT_EQ(decodeHistoryEvents(cases[7]).value().at(0).exerciseName, "\xC3\xA9\xC3\x89\xE2\x82\xAC\xF0\x9F\x8E\xBB");
  // The length is given so that the NUL is kept in the expected name.
  EXPECT_EQ(decodeHistoryEvents(cases[8]).value().at(0).exerciseName, std::string("x\0y", 3));
  // Row 21 is -0.0 and keeps its sign, while row 20 is -0 without a decimal point and reads as a
  // positive zero. A plain comparison would not tell them apart, as the two zeros are equal.
  EXPECT_TRUE(std::signbit(decodeHistoryEvents(cases[21]).value().at(0).date.secondsSinceReferenceDate));
  EXPECT_FALSE(std::signbit(decodeHistoryEvents(cases[20]).value().at(0).date.secondsSinceReferenceDate));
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
    // Stops when the text has been cut down to nothing, since the remainder by a size of zero is
    // undefined.
    for (int damage = 0; damage < damages && !text.empty(); ++damage) {
      const std::size_t at = random() % text.size();
      const char byte = interesting[random() % sizeof(interesting)];
      switch (random() % 3) {
        case 0: text[at] = byte; break;
        case 1: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), byte); break;
        // Cuts one to eight bytes; erase stops at the end of the text if fewer are left.
        default: text.erase(at, 1 + random() % 8); break;
      }
    }
    SCOPED_TRACE(testing::PrintToString(text));
    expectDecodersAgree(text);
    // Ends at the first failing round, so that one fault isn't reported thousands of times.
    // HasFailure also sees the failures raised inside the helper.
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
  // restText without its opening bracket must still be the end of the text, which shows that the
  // older events weren't moved.
  EXPECT_EQ(spliced.substr(spliced.size() - (restText.size() - 1)), restText.substr(1));
  EXPECT_EQ(decodeHistoryEvents(spliced).value(), events);

  // Exactly enough, too little, none, and an empty array.
  for (const std::string& stored :
       {withLeadingReserve(restText, eventBytes + 1), withLeadingReserve(restText, eventBytes),
        restText, std::string("[\n" + restText.substr(1)), std::string(" [ \n] "),
        withLeadingReserve("[]", eventBytes)}) {
    SCOPED_TRACE(stored.substr(0, 40));
    const std::string text = prependHistoryEvent(events[0], stored).value();
    // The expected list is taken from the stored text itself, as some rows hold an empty list and
    // others the rest of the sample.
    const std::vector<HistoryEvent> before = decodeHistoryEvents(stored).value();
    std::vector<HistoryEvent> want = {events[0]};
    want.insert(want.end(), before.begin(), before.end());
    EXPECT_EQ(decodeHistoryEvents(text).value(), want);
  }
  // With other events behind it the new one needs a comma, so eventBytes + 1 is the exact fit and
  // keeps the size.
  EXPECT_EQ(prependHistoryEvent(events[0], withLeadingReserve(restText, eventBytes + 1))->size(),
            withLeadingReserve(restText, eventBytes + 1).size());
  // One byte less and the text is rebuilt. Its size of at least restText.size() +
  // kStoredReserveBytes shows that a new reserve was put in.
  EXPECT_GT(prependHistoryEvent(events[0], withLeadingReserve(restText, eventBytes))->size(),
            restText.size() + kStoredReserveBytes - 1)
      << "a run too short is replaced by a new one";
}

TEST(HistoryEventsText, PrependsInPlaceExactlyWhereTheSpacesHoldTheEvent) {
  const std::vector<HistoryEvent>& events = sample();
  const std::vector<HistoryEvent> rest(events.begin() + 1, events.end());
  const std::string restText = encodeJsonText(rest).value();
  const std::size_t eventBytes = encodeJsonText(events[0]).value().size();
  struct Case {
    std::string stored;
    bool inPlace;
  };
  // The room needed is eventBytes + 1 when events follow and eventBytes for an empty list, which
  // needs no comma. White space around the list doesn't matter, but a byte order mark does, even
  // with room to spare. The last two rows are not valid lists and are refused as well.
  const Case cases[] = {
      {withLeadingReserve(restText, eventBytes + 10), true},
      {withLeadingReserve(restText, eventBytes + 1), true},  // the event and its comma, exactly
      {withLeadingReserve(restText, eventBytes), false},
      {withLeadingReserve("[]", eventBytes), true},  // no comma after the only event
      {withLeadingReserve("[]", eventBytes - 1), false},
      {" \n" + withLeadingReserve(restText, eventBytes + 3) + "\n", true},
      {"\xEF\xBB\xBF" + withLeadingReserve(restText, eventBytes + 10), false},  // the mark is dropped by a copy
      {restText, false},
      {"{}", false},
      {"[   ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.stored.substr(0, 40)));
    // Edited in place, so the row's own text stays as the reference.
    std::string text = c.stored;
    const std::optional<SplicedBytes> spliced = prependHistoryEventInPlace(events[0], text);
    ASSERT_EQ(spliced.has_value(), c.inPlace);
    if (c.inPlace) {
      EXPECT_EQ(text, prependHistoryEvent(events[0], c.stored).value());
      // Every byte outside the answered ones is as it was.
      EXPECT_EQ(text.substr(0, spliced->offset), c.stored.substr(0, spliced->offset));
      // offset and length bound the changed bytes, so the text behind them is compared from offset
      // + length on both sides; the sizes are equal, as the next check confirms.
      EXPECT_EQ(text.substr(spliced->offset + spliced->length), c.stored.substr(spliced->offset + spliced->length));
      EXPECT_EQ(text.size(), c.stored.size());
    } else {
      EXPECT_EQ(text, c.stored) << "nothing changes when the event does not fit";
    }
  }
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
  // No text, blanks, an object and an unclosed list: there is no list to add to, so the call fails
  // instead of starting a new one.
  for (const std::string& stored : {std::string(), std::string("  "), std::string("{}"),
                                    std::string("[   ")}) {
    SCOPED_TRACE(testing::PrintToString(stored));
    EXPECT_FALSE(prependHistoryEvent(events[0], stored).hasValue());
  }
}

}  // namespace
}  // namespace tarn
