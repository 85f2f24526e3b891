#include "history/PreferredTimeRange.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/json/JsonCoding.h"

namespace tarn {

TimeRange PreferredTimeRange::read(const UserDefaults& defaults) {
  const std::optional<std::string> data = defaults.dataForKey(kKey);
  if (!data) return kDefault;
  const JsonResult<TimeRange> decoded = decodeJsonText<TimeRange>(*data);
  if (!decoded) return kDefault;
  const TimeRange range = decoded.value();
  const auto offered = timeRangeAllCases();
  if (std::find(offered.begin(), offered.end(), range) == offered.end()) {
    log::console("Unable to use saved timeRange, likely experimental");
    return kDefault;
  }
  return range;
}

void PreferredTimeRange::write(UserDefaults& defaults, TimeRange range) {
  const JsonResult<std::string> encoded = encodeJsonText(range);
  if (!encoded) return;  // A bare number always encodes; nothing to report if it did not.
  defaults.setData(kKey, encoded.value());
}

}  // namespace tarn
