// TimeRange: the window the statistics are taken over: the last 7, 30 or 90 days, the last 12
// months, or all months. Each case has an integer raw value (7, 30, 90, 365, 0) that is also its
// stored form: the bare number, as in "30", also as a whole document; reading fails for a number
// that is no raw value ("no TimeRange has the raw value 12") and for a fraction. Compared and
// hashed by case (std::hash of the enum). The ranges offered to the user, timeRangeAllCases(),
// leave last90Days out, though it is a valid value. Any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/json/JsonCoding.h"

namespace tarn {

/// Cases in declaration order, which is also the case index that per-case tables follow.
enum class TimeRange : std::int64_t {
  last7Days = 7,
  last30Days = 30,
  last90Days = 90,
  last12Months = 365,
  allMonths = 0,
};

/// 7, 30, 90, 365 or 0.
constexpr std::int64_t rawValue(TimeRange range) { return static_cast<std::int64_t>(range); }

/// The case of a raw value; none for any integer but the five raw values.
std::optional<TimeRange> timeRangeFromRawValue(std::int64_t rawValue);

/// The ranges offered to the user, in order: last7Days, last30Days, last12Months, allMonths.
std::array<TimeRange, 4> timeRangeAllCases();

/// The case's position in declaration order (last7Days 0 ... allMonths 4).
std::size_t caseIndex(TimeRange range);

template <>
struct JsonCoding<TimeRange> {
  static Json encode(TimeRange range) { return Json(rawValue(range)); }
  static JsonResult<TimeRange> decode(const Json& json, const JsonPath& path);
};

}  // namespace tarn
