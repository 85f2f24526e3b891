// HistoryEventsText: the stored text of the whole history ("history.events", a JSON array of
// events, about 9 MB for a decade of daily practice), read and written without holding the whole
// document as one Json tree. Decoding parses the array element by element and decodes each event
// as it completes; encoding writes each event's text and joins them. Both give exactly what
// decodeJsonText / encodeJsonText give for the whole list; prependHistoryEvent puts one event's
// text in front of an already stored array, so recording a session does not encode every event
// again. Bounded like every stored value: nesting deeper than JsonLimits::maxDepth, malformed
// text and bad UTF-8 are errors. Any thread; no state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/HistoryEvent.h"
#include "platform/json/JsonError.h"
#include "platform/json/JsonText.h"

namespace tarn {

/// The events of a stored array; an error for anything else, or for any event that does not
/// decode (one bad event makes the whole list unreadable).
[[nodiscard]] JsonResult<std::vector<HistoryEvent>> decodeHistoryEvents(std::string_view text,
                                                                        JsonLimits limits = {});

/// The stored text of `events`: "[" then each event's JSON text, joined by ",", then "]".
[[nodiscard]] JsonResult<std::string> encodeHistoryEvents(const std::vector<HistoryEvent>& events);

/// The stored text of `event` followed by the events of `storedArray`.
/// Requires: `storedArray` is a JSON array (as decodeHistoryEvents accepts).
[[nodiscard]] JsonResult<std::string> prependHistoryEvent(const HistoryEvent& event,
                                                          std::string_view storedArray);

}  // namespace tarn
