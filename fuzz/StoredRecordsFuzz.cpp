// Fuzz target: the decoders of every stored list and record, as the stores read them from the
// user-defaults store. Whatever the bytes, decoding answers a value or an error, never a crash;
// a decoded value encodes and decodes to itself; the history's two decoders (the generic one and
// the one the store uses) agree on every input; and recording a session into any history text
// the store accepts gives a text that still decodes, the new event first, in place or copied.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Exercise.h"
#include "model/ExerciseSettings.h"
#include "model/HistoryEvent.h"
#include "model/HistoryEventsText.h"
#include "model/Note.h"
#include "model/PracticeSession.h"
#include "platform/foundation/Uuid.h"
#include "platform/json/JsonCoding.h"

namespace {

using namespace tarn;

// Stops the run with `what`: a finding, like a crash.
[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

template <class T>
void roundTrips(std::string_view text) {
  JsonResult<T> decoded = decodeJsonText<T>(text);
  if (!decoded) return;
  JsonResult<std::string> encoded = encodeJsonText(decoded.value());
  if (!encoded) fail("a decoded value does not encode");
  JsonResult<T> again = decodeJsonText<T>(encoded.value());
  if (!again || !(again.value() == decoded.value())) fail("a decoded value does not encode and decode to itself");
}

void historyDecodersAgree(std::string_view text) {
  JsonResult<std::vector<HistoryEvent>> generic = decodeJsonText<std::vector<HistoryEvent>>(text);
  JsonResult<std::vector<HistoryEvent>> stored = decodeHistoryEvents(text);
  if (bool(generic) != bool(stored)) fail("the history decoders disagree on whether the text is readable");
  if (!stored) return;
  if (!(generic.value() == stored.value())) fail("the history decoders read different events");

  HistoryEvent event;
  event.date = Date{700000000};
  event.exerciseName = "Scales";
  event.practiceTime = 5;
  event.id = Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").value();
  JsonResult<std::string> recorded = prependHistoryEvent(event, text);
  if (!recorded) fail("recording a session into a readable history failed");
  JsonResult<std::vector<HistoryEvent>> after = decodeHistoryEvents(recorded.value());
  if (!after) fail("recording a session made the history unreadable");
  std::vector<HistoryEvent> expected{event};
  expected.insert(expected.end(), stored.value().begin(), stored.value().end());
  if (!(after.value() == expected)) fail("recording a session changed the other events");
  // Where the event fits into the spaces, the splice in place gives the same text.
  std::string inPlace(text);
  if (const std::optional<SplicedBytes> spliced = prependHistoryEventInPlace(event, inPlace)) {
    if (inPlace != recorded.value()) fail("the splice in place differs from the spliced copy");
    if (inPlace.compare(0, spliced->offset, text.substr(0, spliced->offset)) != 0 ||
        inPlace.compare(spliced->offset + spliced->length, std::string::npos,
                        text.substr(spliced->offset + spliced->length)) != 0) {
      fail("the splice in place changed bytes outside the ones it answered");
    }
  } else if (inPlace != text) {
    fail("a splice that did not fit changed the text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  roundTrips<std::vector<Exercise>>(text);          // "exercises", "archive.items"
  roundTrips<std::vector<PracticeSession>>(text);   // "DailyLog.practiceSessions"
  roundTrips<std::vector<Note>>(text);              // "notes.<UUID>"
  roundTrips<ExerciseSettings>(text);               // "Settings.<UUID>"
  roundTrips<std::vector<HistoryEvent>>(text);      // "history.events"
  historyDecodersAgree(text);
  return 0;
}
