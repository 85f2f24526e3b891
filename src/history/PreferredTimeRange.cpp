/*
 * Loads and saves one range as JSON text, with each step of the read that fails falling back to
 * the default.
 */
#include "history/PreferredTimeRange.h"

#include <algorithm>
#include <optional>
#include <string>

#include "model/StoredJson.h"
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
  // Decoding alone is not enough, since 90 decodes to a valid range that the offered list lacks.
  if (std::find(offered.begin(), offered.end(), range) == offered.end()) {
    log::console("Unable to use saved timeRange, likely experimental");
    return kDefault;
  }
  return range;
}

void PreferredTimeRange::write(UserDefaults& defaults, TimeRange range) {
  replaceStoredJson(defaults, kKey, range);
}

bool PreferredTimeRange::isStoredAs(const UserDefaults& defaults, TimeRange range) {
  const std::optional<std::string> data = defaults.dataForKey(kKey);
  const JsonResult<std::string> text = encodeJsonText(range);
  // A missing value or a failed encoding gives false. The texts are compared exactly, so the same
  // range written with extra spaces does not match.
  return data && text && *data == text.value();
}

}  // namespace tarn
