// PracticeListSortOrder: how the practice list orders its items section: by name, most recently
// practised first, or most practice time (within the list's sort time range) first. The list's
// view model keeps one (PracticeListViewModel::SortOrder) and stores it at every assignment.
//
// Stored form: the data value under "sortOrder" holds the JSON text of a case without values,
// {"name":{}}, {"practiceRecency":{}} or {"practiceTime":{}}. Reading counts only the keys that
// name a case (others are ignored); not exactly one, or a case member that is no object, is an
// error, and loadSortOrder turns every failure (missing, not JSON, wrong shape) into `name`,
// silently. Saving first keeps a stored value that cannot be read as a sort order aside under
// "sortOrder.unreadable" (see model/StoredJson.h). Main thread for the store operations; the
// rest is pure.
#pragma once

#include <array>
#include <string_view>

#include "platform/defaults/UserDefaults.h"
#include "platform/json/JsonCoding.h"

namespace tarn {

enum class PracticeListSortOrder { name, practiceRecency, practiceTime };

/// name, practiceRecency, practiceTime: the order of the sort menu's options.
constexpr std::array<PracticeListSortOrder, 3> practiceListSortOrderAllCases() {
  return {PracticeListSortOrder::name, PracticeListSortOrder::practiceRecency,
          PracticeListSortOrder::practiceTime};
}

/// "name", "practiceRecency" or "practiceTime": the case's JSON key.
std::string_view caseName(PracticeListSortOrder order);

inline constexpr std::string_view kSortOrderKey = "sortOrder";

/// The stored sort order, or `name` when none is stored or it cannot be read.
PracticeListSortOrder loadSortOrder(const UserDefaults& defaults);
/// Stores `order` under "sortOrder" as JSON text in a data value.
void saveSortOrder(PracticeListSortOrder order, UserDefaults& defaults);

template <>
struct JsonCoding<PracticeListSortOrder> {
  static Json encode(PracticeListSortOrder order);
  static JsonResult<PracticeListSortOrder> decode(const Json& json, const JsonPath& path);
};

}  // namespace tarn
