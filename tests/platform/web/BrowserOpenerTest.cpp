/*
 * Tests the page that BrowserOpener writes to redirect a browser to an address: its permissions
 * and content, and when it is removed. Opening writes the page and starts an opener command, and
 * destroying the object deletes the page. Since a process can also end without running
 * destructors, child processes are forked to die in different ways while the parent looks at what
 * is left. Pages that survive their process are collected by removeStale, which goes by the
 * process id in the file name.
 */
#include "platform/web/BrowserOpener.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarn::web {
namespace {

using ::testing::HasSubstr;

// Gives the tests a directory named after the process id, so test processes running side by side
// do not see each other's pages. It is removed with all its content after each test.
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
  // Declared outside the block so that the path is still known once the opener has been destroyed.
  std::filesystem::path page;
  {
    // "true" stands in for the desktop's opener: it starts and ends without opening anything.
    Expected<std::unique_ptr<BrowserOpener>> opened = BrowserOpener::open(address, directory_, "true");
    ASSERT_TRUE(opened) << opened.error().message;
    page = opened.value()->redirectPage();
    EXPECT_EQ(page.parent_path(), directory_);
    EXPECT_THAT(page.filename().string(), ::testing::StartsWith("tarn-open-" + std::to_string(::getpid()) + "-"));
    struct stat info {};
    ASSERT_EQ(::stat(page.c_str(), &info), 0);
    // The mask leaves the permission bits, and 0600 lets the owner read and write and nobody else.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "others could read the token";
    std::ifstream file(page);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_THAT(text.str(), HasSubstr("<meta http-equiv=\"refresh\" content=\"0;url=" + address + "\">"));
  }
  EXPECT_FALSE(std::filesystem::exists(page)) << "the redirect page outlived the opener";
}

// Runs `body` in a child process that writes its page's path to `pathFile` first; answers how
// the child ended (its wait status).
int runChild(const std::filesystem::path& directory, const std::filesystem::path& pathFile,
             const std::function<void(BrowserOpener&)>& body) {
  const pid_t child = fork();
  // The child leaves through body() or _exit and never returns, because returning would run the
  // rest of the test program a second time.
  if (child == 0) {
    const struct rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);  // the deaths below would otherwise leave core files
    Expected<std::unique_ptr<BrowserOpener>> opened =
        BrowserOpener::open("http://127.0.0.1:1/?token=1", directory, "true");
    // Codes 2 and 3 are kept for a child that did not get as far as it should; the endings under
    // test exit with 0 or 1 or die from a signal.
    if (!opened) _exit(2);
    // The stream is a temporary that closes at the end of this statement, so the path is on file
    // before body() ends the process without flushing anything.
    std::ofstream(pathFile) << opened.value()->redirectPage().string();
    body(*opened.value());
    _exit(3);  // body() should not return
  }
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

TEST_F(BrowserOpenerTest, ThePageGoesOnExitsThatRunNoDestructorButNotWhenKilledOutright) {
  struct Case {
    const char* name;
    std::function<void(BrowserOpener&)> end;
    bool isRemoved;
  };
  const Case cases[] = {
      {"exit", [](BrowserOpener&) { std::exit(0); }, true},
      {"abort", [](BrowserOpener&) { std::abort(); }, true},
      // SIGQUIT rather than SIGSEGV: the sanitizers take SIGSEGV for their own reports.
      {"a fatal signal", [](BrowserOpener&) { ::raise(SIGQUIT); }, true},
      {"an uncaught exception", [](BrowserOpener&) { std::terminate(); }, true},
      {"given up on a clean stop", [](BrowserOpener&) {
         // _Exit runs neither destructors nor exit handlers, so this call has to remove the page
         // beforehand.
         BrowserOpener::removeRedirectPageNow();
         std::_Exit(1);
       }, true},
      {"SIGKILL", [](BrowserOpener&) { ::raise(SIGKILL); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path pathFile = directory_ / "page-path";
    const int status = runChild(directory_, pathFile, c.end);
    // Applies to normal exits alone: a child killed by a signal has no exit code, and WIFEXITED is
    // false for it.
    ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) >= 2) << "the child could not open";
    std::ifstream in(pathFile);
    std::string page;
    std::getline(in, page);
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(std::filesystem::exists(page), !c.isRemoved);
    // Cleared so that the next case cannot read this path again, and so that the directory can be
    // empty at the end.
    std::filesystem::remove(pathFile);
  }
  // The one a killed launch left is a stale page of a process that is gone.
  EXPECT_EQ(BrowserOpener::removeStale(directory_), 1u);
  EXPECT_TRUE(std::filesystem::is_empty(directory_));
}

TEST_F(BrowserOpenerTest, RemovesOnlyThePagesOfProcessesThatAreGone) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  // A finished child keeps its process id until it is waited for. After this call the id belongs
  // to no process, which is what makes a page stale.
  waitpid(gone, nullptr, 0);
  const auto write = [this](const std::string& name) {
    std::ofstream(directory_ / name) << "x";
    return directory_ / name;
  };
  const auto stale = write("tarn-open-" + std::to_string(gone) + "-a1B2c3.html");
  const auto live = write("tarn-open-" + std::to_string(::getpid()) + "-a1B2c3.html");
  const auto other = write("notes-" + std::to_string(gone) + ".html");
  // The last part has five characters where the page names have six, so this is not taken for a
  // redirect page and stays.
  const auto odd = write("tarn-open-" + std::to_string(gone) + "-short.html");
  const auto foreign = write("tarn-open-" + std::to_string(gone) + "-z9Y8x7.html");
  // Giving a file to another user takes root. Without it the file still belongs to this user and
  // is removed like the stale one, so the count is 2 instead of 1.
  const bool canChown = ::geteuid() == 0 && ::chown(foreign.c_str(), 65534, 65534) == 0;
  EXPECT_EQ(BrowserOpener::removeStale(directory_), canChown ? 1u : 2u);
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(live)) << "its process still runs";
  EXPECT_TRUE(std::filesystem::exists(other));
  EXPECT_TRUE(std::filesystem::exists(odd));
  if (canChown) EXPECT_TRUE(std::filesystem::exists(foreign)) << "another user's file";
  // A directory that does not exist counts as having no stale pages and is not an error.
  EXPECT_EQ(BrowserOpener::removeStale(directory_ / "missing"), 0u);
}

TEST_F(BrowserOpenerTest, SaysWhyItCannotOpen) {
  Expected<std::unique_ptr<BrowserOpener>> missing =
      BrowserOpener::open("http://127.0.0.1:1/", directory_, "no-such-opener-for-tarn");
  ASSERT_FALSE(missing);
  // The message names the command and adds the system's text for the error.
  EXPECT_EQ(missing.error().message, "cannot start 'no-such-opener-for-tarn': No such file or directory");
  EXPECT_TRUE(std::filesystem::is_empty(directory_)) << "a failed open left its redirect page behind";

  // Here the command could start, but there is no directory to write the page into, so opening
  // fails with the other message.
  Expected<std::unique_ptr<BrowserOpener>> unwritable =
      BrowserOpener::open("http://127.0.0.1:1/", directory_ / "missing", "true");
  ASSERT_FALSE(unwritable);
  EXPECT_THAT(unwritable.error().message, HasSubstr("cannot write the page that opens the browser in"));
}

}  // namespace
}  // namespace tarn::web
