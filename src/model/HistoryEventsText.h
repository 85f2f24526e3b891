// HistoryEventsText: the stored text of the whole history ("history.events", a JSON array of
// events, about 9 MB for a decade of daily practice), read and written without holding the whole
// document as one Json tree. Decoding parses the array element by element and decodes each event
// as it completes; encoding writes each event's text and joins them. Both give exactly what
// decodeJsonText / encodeJsonText give for the whole list; prependHistoryEvent puts one event's
// text in front of an already stored array, so recording a session does not encode every event
// again.
//
// The stored array keeps a run of spaces after its "[" (kStoredReserveBytes when made), and a
// new event takes its place from that run: the stored value then keeps its size and every byte
// after the new event stays where it was, so the store rewrites a page or two instead of the
// whole 9 MB value. Spaces are JSON white space: any reader gets the same list. When the run is
// used up, a new one is made. Bounded like every stored value, whatever its top level: nesting
// deeper than JsonLimits::maxDepth, a NUL byte, malformed text and bad UTF-8 are errors, and the
// decoder accepts exactly what decodeJsonText accepts. Any thread; no state.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/EventList.h"
#include "model/HistoryEvent.h"
#include "platform/json/JsonError.h"
#include "platform/json/JsonText.h"

namespace tarn {

/// The events of a stored array; an error for anything else, or for any event that does not
/// decode (one bad event makes the whole list unreadable).
[[nodiscard]] JsonResult<std::vector<HistoryEvent>> decodeHistoryEvents(std::string_view text,
                                                                        JsonLimits limits = {});

/// The stored text of `events`: "[" then each event's JSON text, joined by ",", then "]".
[[nodiscard]] JsonResult<std::string> encodeHistoryEvents(const EventList& events);

/// Spaces kept after the "[" of the stored array for the events to come (about 500 events).
inline constexpr std::size_t kStoredReserveBytes = 64 * 1024;

/// `arrayText` (a JSON array) with a run of `reserve` spaces after its "[".
std::string withLeadingReserve(std::string_view arrayText, std::size_t reserve = kStoredReserveBytes);

/// The stored text of `event` followed by the events of `storedArray`, the event taking the
/// place of spaces after the "[" when there are enough (then the text keeps its size), else
/// with a new run of kStoredReserveBytes spaces before it. `storedArray` is a text that
/// decodeHistoryEvents accepts: a leading byte-order mark is dropped, white space before the "["
/// kept. Fails, writing nothing, for a text that does not start with an array (the caller then
/// encodes the whole list instead).
[[nodiscard]] JsonResult<std::string> prependHistoryEvent(const HistoryEvent& event,
                                                          std::string_view storedArray);

/// The bytes of a stored text that a change replaced.
struct SplicedBytes {
  std::size_t offset = 0;
  std::size_t length = 0;
};

/// prependHistoryEvent done in `storedArray` itself when the spaces after its "[" hold the
/// event: only the bytes answered (spaces before, the event's text now) change and nothing is
/// copied. Otherwise (too few spaces, a byte-order mark to drop, not an array) nothing changes
/// and the answer is none.
[[nodiscard]] std::optional<SplicedBytes> prependHistoryEventInPlace(const HistoryEvent& event,
                                                                     std::string& storedArray);

}  // namespace tarn
