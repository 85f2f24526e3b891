/*
 * Covers reading a JSON value from the defaults, where absent and unreadable are separate answers,
 * and copying an unreadable value to a spare key before it is replaced.
 */
#include "model/StoredJson.h"

#include <gtest/gtest.h>

#include "platform/defaults/UserDefaultsMemory.h"
#include "platform/foundation/Log.h"

namespace tarn {
namespace {

TEST(StoredJson, TellsAbsentReadableAndUnreadableApart) {
  UserDefaultsMemory defaults;
  EXPECT_EQ(readStoredJson<std::vector<std::int64_t>>(defaults, "k").state,
            StoredRead<std::vector<std::int64_t>>::State::absent);
  defaults.setData("k", "[1,2]");
  EXPECT_EQ(readStoredJson<std::vector<std::int64_t>>(defaults, "k").value,
            (std::vector<std::int64_t>{1, 2}));
  defaults.setData("k", "[1,");
  EXPECT_TRUE(readStoredJson<std::vector<std::int64_t>>(defaults, "k").isUnreadable());
  // A value of another kind counts as unreadable, not absent, so callers do not take the key for
  // free.
  defaults.setInteger("k", 3);
  const auto notData = readStoredJson<std::vector<std::int64_t>>(defaults, "k");
  EXPECT_TRUE(notData.isUnreadable());
  EXPECT_EQ(notData.problem, "stored as integer, not as data");
}

TEST(StoredJson, KeepsEachDifferentUnreadableValueAsideOnce) {
  UserDefaultsMemory defaults;
  LogCapture log;
  EXPECT_FALSE(setAsideUnreadable(defaults, "k", "why").has_value()) << "nothing stored";

  defaults.setData("k", "first");
  EXPECT_EQ(setAsideUnreadable(defaults, "k", "why"), "k.unreadable");
  EXPECT_EQ(setAsideUnreadable(defaults, "k", "why"), "k.unreadable") << "the same bytes are kept once";
  // The spare key already holds different bytes, so the copy goes to a numbered one and "first"
  // survives.
  defaults.setData("k", "second");
  EXPECT_EQ(setAsideUnreadable(defaults, "k", "why"), "k.unreadable.2");
  EXPECT_EQ(defaults.dataForKey("k.unreadable"), "first");
  EXPECT_EQ(defaults.dataForKey("k.unreadable.2"), "second");
  // Two lines for three successful calls: the repeat with the same bytes copied nothing and logged
  // nothing.
  EXPECT_EQ(log.consoleLines(),
            (std::vector<std::string>{"k: kept the unreadable stored value under k.unreadable (why)",
                                      "k: kept the unreadable stored value under k.unreadable.2 (why)"}));
}

}  // namespace
}  // namespace tarn
