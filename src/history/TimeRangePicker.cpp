/*
 * Cuts a fixed, ordered list of ranges after the greatest one allowed and binds what remains to a
 * picker.
 */
#include "history/TimeRangePicker.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Views.h"

namespace tarn {

ui::Node TimeRangePicker::body() const {
  const std::pair<std::string, TimeRange> sequence[] = {
      {"7 Days", TimeRange::last7Days},
      {"30 Days", TimeRange::last30Days},
      {"12 Months", TimeRange::last12Months},
      {"All Months", TimeRange::allMonths},
  };
  std::vector<std::pair<std::string, TimeRange>> segments;
  for (const auto& segment : sequence) {
    segments.push_back(segment);
    // Breaking after the push keeps the greatest range itself: last12Months gives three segments.
    // A range absent from the list, such as last90Days, matches nothing and leaves all four.
    if (segment.second == greatestTimeRange) break;
  }
  return ui::Picker<TimeRange>("Time Range", value, std::move(segments));
}

}  // namespace tarn
