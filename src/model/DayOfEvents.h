// DayOfEvents: the history events of one calendar day, as the history queries answer them and the
// statistics screens use them as navigation values. Never stored. A plain value; any thread.
#pragma once

#include <cstddef>
#include <functional>

#include "model/EventList.h"
#include "platform/foundation/Date.h"

namespace tarn {

struct DayOfEvents {
  /// The first instant of the day (startOfDay).
  Date day;
  /// The day's events that fell in the query's window, in history order (newest recorded
  /// first); may be empty. A selection of the
  /// history's events: copying a day copies no event.
  EventList events;

  friend bool operator==(const DayOfEvents&, const DayOfEvents&) = default;
};

}  // namespace tarn

template <>
struct std::hash<tarn::DayOfEvents> {
  std::size_t operator()(const tarn::DayOfEvents& day) const noexcept;
};
