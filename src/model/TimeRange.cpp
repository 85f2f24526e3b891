/*
 * Maps time ranges to and from their raw values and to table positions.
 */
#include "model/TimeRange.h"

#include "platform/json/JsonCase.h"

namespace tarn {

std::optional<TimeRange> timeRangeFromRawValue(std::int64_t rawValue) {
  // Includes last90Days, which timeRangeAllCases() leaves out, so that a stored 90 still reads.
  for (TimeRange range : {TimeRange::last7Days, TimeRange::last30Days, TimeRange::last90Days,
                          TimeRange::last12Months, TimeRange::allMonths}) {
    // Qualified because the parameter `rawValue` hides the function.
    if (tarn::rawValue(range) == rawValue) return range;
  }
  return std::nullopt;
}

std::array<TimeRange, 4> timeRangeAllCases() {
  return {TimeRange::last7Days, TimeRange::last30Days, TimeRange::last12Months, TimeRange::allMonths};
}

// Tables need positions without gaps, which the raw values do not give: last12Months is 365 but
// sits at 3.
std::size_t caseIndex(TimeRange range) {
  switch (range) {
    case TimeRange::last7Days: return 0;
    case TimeRange::last30Days: return 1;
    case TimeRange::last90Days: return 2;
    case TimeRange::last12Months: return 3;
    case TimeRange::allMonths: return 4;
  }
  return 0;
}

JsonResult<TimeRange> JsonCoding<TimeRange>::decode(const Json& json, const JsonPath& path) {
  return decodeJsonRawValue<TimeRange>(json, path, "TimeRange", timeRangeFromRawValue);
}

}  // namespace tarn
