/*
 * Converts the sort order to and from its JSON case and keeps it in the user defaults. Saving
 * encodes through caseName() and loading decodes through kCases, so the two spellings of each case
 * must agree.
 */
#include "app/PracticeListSortOrder.h"

#include <optional>
#include <string>

#include "model/StoredJson.h"
#include "platform/json/JsonCase.h"

namespace tarn {
namespace {

// A key changed here but not in caseName() would make newly saved orders unreadable, and
// loadSortOrder() would answer name for them.
constexpr std::array<JsonCase<PracticeListSortOrder>, 3> kCases{{
    {"name", PracticeListSortOrder::name},
    {"practiceRecency", PracticeListSortOrder::practiceRecency},
    {"practiceTime", PracticeListSortOrder::practiceTime},
}};

}  // namespace

std::string_view caseName(PracticeListSortOrder order) {
  switch (order) {
    case PracticeListSortOrder::name: return "name";
    case PracticeListSortOrder::practiceRecency: return "practiceRecency";
    case PracticeListSortOrder::practiceTime: return "practiceTime";
  }
  return "name";
}

Json JsonCoding<PracticeListSortOrder>::encode(PracticeListSortOrder order) {
  return encodeJsonCase(caseName(order));
}

JsonResult<PracticeListSortOrder> JsonCoding<PracticeListSortOrder>::decode(const Json& json,
                                                                           const JsonPath& path) {
  return decodeJsonCase(json, path, kCases);
}

PracticeListSortOrder loadSortOrder(const UserDefaults& defaults) {
  const std::optional<std::string> data = defaults.dataForKey(kSortOrderKey);
  // A missing value and an undecodable one both end in name, so callers get a usable order without
  // handling errors.
  if (!data) return PracticeListSortOrder::name;
  const JsonResult<PracticeListSortOrder> decoded = decodeJsonText<PracticeListSortOrder>(*data);
  return decoded ? decoded.value() : PracticeListSortOrder::name;
}

void saveSortOrder(PracticeListSortOrder order, UserDefaults& defaults) {
  replaceStoredJson(defaults, kSortOrderKey, order);
}

}  // namespace tarn
