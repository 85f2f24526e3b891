// Dated: records that carry a date (HistoryEvent, Note), by which the one group-by-day routine
// sorts them into days.
#pragma once

#include <concepts>

#include "platform/foundation/Date.h"

namespace tarn {

template <class T>
concept Dated = requires(const T& record) {
  { record.date } -> std::convertible_to<Date>;
};

}  // namespace tarn
