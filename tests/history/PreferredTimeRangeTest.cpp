/*
 * Checks how the chosen time range is kept in the user defaults: as data holding the bare number,
 * such as 30, or 0 for all months. Reading falls back to seven days for whatever it can't use and
 * leaves the store untouched. Writing replaces the value, but first copies one that can't be read
 * to a second key. The tests use in-memory defaults and a log capture, so both the stored bytes
 * and the messages can be compared.
 */
#include "history/PreferredTimeRange.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "model/StoredJson.h"
#include "platform/defaults/UserDefaultsMemory.h"
#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/foundation/Log.h"

namespace tarn {
namespace {

constexpr const char* kUnusable = "Unable to use saved timeRange, likely experimental";

// Each row that can't be used gives seven days, but only 90 logs the message: it is a proper range
// that is refused, whereas 14, a fraction, a text or broken JSON falls back without that line.
TEST(PreferredTimeRange, ReadsTheStoredRangeOrLast7Days) {
  struct Case {
    const char* name;
    std::optional<std::string> data;  // none: nothing stored
    TimeRange want;
    bool logs;
  };
  const Case cases[] = {
      {"absent", std::nullopt, TimeRange::last7Days, false},
      {"7", "7", TimeRange::last7Days, false},
      {"30", "30", TimeRange::last30Days, false},
      {"365", "365", TimeRange::last12Months, false},
      {"0", "0", TimeRange::allMonths, false},
      {"90 is valid but never offered", "90", TimeRange::last7Days, true},
      {"14 is no range", "14", TimeRange::last7Days, false},
      {"a fraction", "30.5", TimeRange::last7Days, false},
      {"a text", "\"30\"", TimeRange::last7Days, false},
      {"broken JSON", "[30", TimeRange::last7Days, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserDefaultsMemory defaults;
    // Without data the key stays absent, which the last check in the loop then expects to find
    // unchanged.
    if (c.data) defaults.setData(PreferredTimeRange::kKey, *c.data);
    LogCapture log;
    EXPECT_EQ(PreferredTimeRange::read(defaults), c.want);
    EXPECT_EQ(log.hasConsoleLine(kUnusable), c.logs);
    EXPECT_EQ(defaults.dataForKey(PreferredTimeRange::kKey), c.data) << "a read changes nothing stored";
  }
}

// The number 30 would be a valid range, but it is stored as an integer and not as data, so it
// isn't taken.
TEST(PreferredTimeRange, AValueOfAnotherKindReadsAsLast7Days) {
  UserDefaultsMemory defaults;
  defaults.setInteger(PreferredTimeRange::kKey, 30);
  EXPECT_EQ(PreferredTimeRange::read(defaults), TimeRange::last7Days);
}

TEST(PreferredTimeRange, WritesTheBareRawValueAsData) {
  UserDefaultsMemory defaults;
  PreferredTimeRange::write(defaults, TimeRange::allMonths);
  EXPECT_EQ(defaults.dataForKey("preferredTimeRange"), "0");
  EXPECT_EQ(PreferredTimeRange::read(defaults), TimeRange::allMonths);
  PreferredTimeRange::write(defaults, TimeRange::last30Days);
  EXPECT_EQ(defaults.dataForKey("preferredTimeRange"), "30");
  EXPECT_TRUE(PreferredTimeRange::isStoredAs(defaults, TimeRange::last30Days));
  EXPECT_FALSE(PreferredTimeRange::isStoredAs(defaults, TimeRange::allMonths));

  // Values that read as 7 days without being what a write of it stores.
  for (const char* text : {"90", " 7", "7.0"}) {
    // The comparison is with the stored text, not with the range it decodes to: a write of seven
    // days stores exactly "7", so " 7" and "7.0" don't count.
    SCOPED_TRACE(text);
    defaults.setData("preferredTimeRange", text);
    EXPECT_FALSE(PreferredTimeRange::isStoredAs(defaults, TimeRange::last7Days));
  }
  defaults.removeObject("preferredTimeRange");
  // An absent value reads as seven days too, yet nothing is stored, so the answer is still no.
  EXPECT_FALSE(PreferredTimeRange::isStoredAs(defaults, TimeRange::last7Days));
}

TEST(PreferredTimeRange, AStoredValueThatCannotBeReadIsKeptAsideBeforeAWriteReplacesIt) {
  const DefaultsValue cases[] = {
      DefaultsValue::data("[30"),
      DefaultsValue::integer(30),
      DefaultsValue::unreadable({"date", std::int64_t{30}}),
      DefaultsValue::unreadable({"data", std::int64_t{5}}),
  };
  for (const DefaultsValue& value : cases) {
    SCOPED_TRACE(testing::PrintToString(notDataProblem(value)));
    UserDefaultsMemory defaults;
    // Storing the value as an object keeps its kind, which lets one loop cover broken data, an
    // integer and two entries that are unreadable from the start.
    defaults.setObject(PreferredTimeRange::kKey, value);
    EXPECT_EQ(PreferredTimeRange::read(defaults), TimeRange::last7Days);
    // Capturing starts after the read, so the single expected line can only come from the write.
    LogCapture log;
    PreferredTimeRange::write(defaults, TimeRange::last30Days);
    EXPECT_EQ(defaults.storedValue("preferredTimeRange.unreadable"), value);
    EXPECT_EQ(defaults.dataForKey(PreferredTimeRange::kKey), "30");
    ASSERT_EQ(log.consoleLines().size(), 1u);
    // A result of 0 from rfind with start 0 means the line begins with this text; the reason in
    // the brackets after it is left open.
    EXPECT_EQ(log.consoleLines()[0].rfind("preferredTimeRange: kept the unreadable stored value under "
                                          "preferredTimeRange.unreadable (", 0),
              0u)
        << log.consoleLines()[0];
  }
}

}  // namespace
}  // namespace tarn
