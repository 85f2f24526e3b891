// MonthOfEvents: the history events of one calendar month, as the history queries answer them and
// the statistics screens use them as navigation values. Never stored. A plain value; any thread.
#pragma once

#include <cstddef>
#include <functional>

#include "model/EventList.h"
#include "platform/foundation/Date.h"

namespace tarn {

struct MonthOfEvents {
  /// The first instant of the month (startOfMonth).
  Date month;
  /// The month's events that fell in the query's window, in history order; may be empty. A selection
  /// of the history's events: copying a month copies no event.
  EventList events;

  friend bool operator==(const MonthOfEvents&, const MonthOfEvents&) = default;
};

}  // namespace tarn

template <>
struct std::hash<tarn::MonthOfEvents> {
  std::size_t operator()(const tarn::MonthOfEvents& month) const noexcept;
};
