/*
 * Checks that the process-wide argument list can be replaced from main's arguments or a vector,
 * and is searched by exact match.
 */
#include "platform/foundation/LaunchArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn {
namespace {

TEST(LaunchArguments, SetFromMainAndQueried) {
  // Other tests share this list, so it is put back at the end. EXPECT checks do not stop the test,
  // so that restore is reached even after a mismatch.
  const std::vector<std::string> saved = LaunchArguments::current();
  const char* argv[] = {"/usr/bin/tarn", "UI_TESTING", "--verbose"};
  LaunchArguments::set(3, argv);
  EXPECT_EQ(LaunchArguments::current(),
            (std::vector<std::string>{"/usr/bin/tarn", "UI_TESTING", "--verbose"}));
  EXPECT_TRUE(LaunchArguments::contains("UI_TESTING"));
  EXPECT_FALSE(LaunchArguments::contains("UI_TEST"));
  EXPECT_FALSE(LaunchArguments::contains("ui_testing"));

  LaunchArguments::set({"tarn"});
  EXPECT_FALSE(LaunchArguments::contains("UI_TESTING"));
  LaunchArguments::set(0, nullptr);
  EXPECT_TRUE(LaunchArguments::current().empty());
  LaunchArguments::set(saved);
}

}  // namespace
}  // namespace tarn
