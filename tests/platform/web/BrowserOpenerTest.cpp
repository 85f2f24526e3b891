#include "platform/web/BrowserOpener.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarn::web {
namespace {

using ::testing::HasSubstr;

class BrowserOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    directory_ = std::filesystem::temp_directory_path() / ("tarn-opener-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory_);
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::filesystem::path directory_;
};

TEST_F(BrowserOpenerTest, HandsTheOpenerAPrivateRedirectPageAndRemovesItAfterwards) {
  const std::string address = "http://127.0.0.1:8123/?token=0123456789abcdef0123456789abcdef";
  std::filesystem::path page;
  {
    // "true" stands in for the desktop's opener: it starts and ends without opening anything.
    Expected<std::unique_ptr<BrowserOpener>> opened = BrowserOpener::open(address, directory_, "true");
    ASSERT_TRUE(opened) << opened.error().message;
    page = opened.value()->redirectPage();
    EXPECT_EQ(page.parent_path(), directory_);
    struct stat info {};
    ASSERT_EQ(::stat(page.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "others could read the token";
    std::ifstream file(page);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_THAT(text.str(), HasSubstr("<meta http-equiv=\"refresh\" content=\"0;url=" + address + "\">"));
  }
  EXPECT_FALSE(std::filesystem::exists(page)) << "the redirect page outlived the opener";
}

TEST_F(BrowserOpenerTest, SaysWhyItCannotOpen) {
  Expected<std::unique_ptr<BrowserOpener>> missing =
      BrowserOpener::open("http://127.0.0.1:1/", directory_, "no-such-opener-for-tarn");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "cannot start 'no-such-opener-for-tarn': No such file or directory");
  EXPECT_TRUE(std::filesystem::is_empty(directory_)) << "a failed open left its redirect page behind";

  Expected<std::unique_ptr<BrowserOpener>> unwritable =
      BrowserOpener::open("http://127.0.0.1:1/", directory_ / "missing", "true");
  ASSERT_FALSE(unwritable);
  EXPECT_THAT(unwritable.error().message, HasSubstr("cannot write the page that opens the browser in"));
}

}  // namespace
}  // namespace tarn::web
