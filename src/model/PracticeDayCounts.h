// PracticeDayCounts: how many distinct calendar days hold at least one matching history event in
// the last 7, 30 and 365 days and in all of the history (History::practiceDayCounts).
// A plain value; any thread.
#pragma once

#include <cstdint>

namespace tarn {

struct PracticeDayCounts {
  std::int64_t days7 = 0;
  std::int64_t days30 = 0;
  std::int64_t days365 = 0;
  std::int64_t allTime = 0;

  friend bool operator==(const PracticeDayCounts&, const PracticeDayCounts&) = default;
};

}  // namespace tarn
