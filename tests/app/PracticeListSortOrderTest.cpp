/*
 * Covers the round trip of the practice list's sort order through user defaults, where it is
 * stored as JSON data under kSortOrderKey. Reading tolerates bad input and falls back to name,
 * while saving writes one exact form that reads back as the same case. A value that could not be
 * read moves to a second key when a save takes its place.
 */
#include "app/PracticeListSortOrder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/defaults/UserDefaultsMemory.h"

namespace tarn {
namespace {

TEST(PracticeListSortOrder, LoadsTheStoredCaseAndFallsBackToNameOnAnythingElse) {
  struct Case {
    std::optional<std::string> stored;
    PracticeListSortOrder want;
  };
  // A known case name must be the one recognised key and its value must be an object. Unknown keys
  // beside it and the object's contents are ignored, so {"practiceTime":{"extra":1}} loads, while
  // {"practiceTime":1} and two known names together do not.
  const std::vector<Case> cases = {
      {std::nullopt, PracticeListSortOrder::name},
      {R"({"practiceRecency":{}})", PracticeListSortOrder::practiceRecency},
      {R"({"practiceRecency":{},"color":"blue"})", PracticeListSortOrder::practiceRecency},
      {R"({"practiceTime":{"extra":1}})", PracticeListSortOrder::practiceTime},
      {R"({})", PracticeListSortOrder::name},
      {R"({"name":{},"practiceTime":{}})", PracticeListSortOrder::name},
      {R"({"byColour":{}})", PracticeListSortOrder::name},
      {R"({"practiceTime":1})", PracticeListSortOrder::name},
      {R"("practiceTime")", PracticeListSortOrder::name},
      {"not json", PracticeListSortOrder::name},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(missing)"));
    UserDefaultsMemory defaults;
    if (c.stored) defaults.setData(kSortOrderKey, *c.stored);
    EXPECT_EQ(loadSortOrder(defaults), c.want);
  }
}

TEST(PracticeListSortOrder, SavesEachCaseAsDataThatLoadsBack) {
  for (PracticeListSortOrder order : practiceListSortOrderAllCases()) {
    SCOPED_TRACE(std::string(caseName(order)));
    UserDefaultsMemory defaults;
    saveSortOrder(order, defaults);
    EXPECT_EQ(defaults.dataForKey(kSortOrderKey), "{\"" + std::string(caseName(order)) + "\":{}}");
    EXPECT_EQ(loadSortOrder(defaults), order);
  }
}

TEST(PracticeListSortOrder, AStoredValueThatCannotBeReadIsKeptAsideBeforeASaveReplacesIt) {
  const DefaultsValue cases[] = {
      DefaultsValue::data(R"({"byColour":{}})"),
      DefaultsValue::string(R"({"name":{}})"),
      DefaultsValue::unreadable({"json", std::string(R"({"practiceTime":{}})")}),
  };
  for (const DefaultsValue& value : cases) {
    UserDefaultsMemory defaults;
    // The string case spells a valid order but has the wrong stored type, so it counts as
    // unreadable too. Since it would load as name either way, only the copy kept aside tells the
    // difference.
    defaults.setObject(kSortOrderKey, value);
    EXPECT_EQ(loadSortOrder(defaults), PracticeListSortOrder::name);
    saveSortOrder(PracticeListSortOrder::practiceTime, defaults);
    EXPECT_EQ(defaults.storedValue("sortOrder.unreadable"), value);
    EXPECT_EQ(loadSortOrder(defaults), PracticeListSortOrder::practiceTime);
  }
}

}  // namespace
}  // namespace tarn
