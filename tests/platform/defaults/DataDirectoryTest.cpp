/*
 * Checks how the application's data directory is chosen from two environment values and that
 * preparing an existing directory leaves its permissions alone. The choice is tested with a table
 * of inputs passed as arguments, so the process environment is never touched. The preparation runs
 * on a real temporary directory.
 */
#include "platform/defaults/DataDirectory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/TemporaryDirectory.h"

namespace tarn {
namespace {

TEST(DataDirectory, FollowsTheXdgRulesThenHome) {
  struct Case {
    std::optional<std::string_view> xdgDataHome;
    std::optional<std::string_view> home;
    const char* want;  // empty: an error
  };
  // An empty or relative XDG value counts as unset and falls back to HOME. With a relative HOME as
  // well, no usable path is left and the result is an error.
  const Case cases[] = {
      {"/data", "/home/a", "/data/tarn"},
      {std::nullopt, "/home/a", "/home/a/.local/share/tarn"},
      {"", "/home/a", "/home/a/.local/share/tarn"},
      {"relative/dir", "/home/a", "/home/a/.local/share/tarn"},
      {std::nullopt, std::nullopt, ""},
      {"relative", "also-relative", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.xdgDataHome.value_or("<unset>")) + " " +
                 std::string(c.home.value_or("<unset>")));
    DefaultsResult<std::filesystem::path> directory = dataDirectoryFromEnvironment(c.xdgDataHome, c.home);
    if (*c.want == '\0') {
      ASSERT_FALSE(directory);
      EXPECT_EQ(directory.error().message,
                "cannot find the data directory: neither XDG_DATA_HOME nor HOME is an absolute path");
    } else {
      ASSERT_TRUE(directory);
      EXPECT_EQ(*directory, c.want);
    }
  }
}

TEST(DataDirectory, PreparingKeepsAnExistingDirectoryAsItIs) {
  testing::TemporaryDirectory directory;
  // chmod sets the exact mode whatever the umask, giving a known value to compare with afterwards.
  ASSERT_EQ(chmod(directory.path().c_str(), 0750), 0);
  ASSERT_TRUE(prepareDataDirectory(directory.path()));
  struct stat info {};
  ASSERT_EQ(stat(directory.path().c_str(), &info), 0);
  // The mask drops the file-type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0750u);
}

}  // namespace
}  // namespace tarn
