// BrowserOpener: opens the page in the user's browser with the desktop's opener (xdg-open).
// The address holds the launch's secret, and command lines are visible to every user of the
// machine, so the opener gets the path of a small redirect page instead: a file only the user
// can read (mode 0600, in $XDG_RUNTIME_DIR or the temporary directory, named
// "tarn-open-<pid>-XXXXXX.html" after the process that wrote it) that sends the browser on to
// the address.
//
// The file is removed on every exit the program sees: when the opener object goes (a clean
// stop), at std::exit and std::terminate, on a fatal signal (SIGABRT, SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGQUIT: the handler removes it, then the signal ends the program as it would have),
// and when main() gives up on a clean stop (removeRedirectPageNow before _Exit). A launch killed
// outright (SIGKILL) leaves it behind; removeStale, called at the next start, removes the pages
// of processes that are gone.
//
// Main thread, except removeRedirectPageNow (any thread, async-signal-safe). The opener runs on
// its own, its output away from the program's standard output; nothing waits for it (a helper
// thread reaps it). One opener per process at a time.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/web/Expected.h"

namespace tarn::web {

class BrowserOpener {
 public:
  /// Writes the redirect page for `address` into `directory` and starts `opener` with its path.
  /// Fails, naming the cause, when the file cannot be written or the opener cannot be started.
  [[nodiscard]] static Expected<std::unique_ptr<BrowserOpener>> open(
      const std::string& address, const std::filesystem::path& directory, const std::string& opener = "xdg-open");

  /// $XDG_RUNTIME_DIR when it is set and absolute, else the system's temporary directory.
  static std::filesystem::path defaultDirectory();

  /// Removes the redirect pages in `directory` left by processes that no longer run: files of
  /// this user named "tarn-open-<pid>-XXXXXX.html" whose process is gone. Answers how many.
  static std::size_t removeStale(const std::filesystem::path& directory);

  /// Removes the live opener's redirect page now, if there is one. Any thread; safe in a
  /// signal handler.
  static void removeRedirectPageNow();

  ~BrowserOpener();
  BrowserOpener(const BrowserOpener&) = delete;
  BrowserOpener& operator=(const BrowserOpener&) = delete;

  const std::filesystem::path& redirectPage() const { return redirectPage_; }

 private:
  explicit BrowserOpener(std::filesystem::path redirectPage);
  std::filesystem::path redirectPage_;
};

}  // namespace tarn::web
