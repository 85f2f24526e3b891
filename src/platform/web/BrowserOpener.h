// BrowserOpener: opens the page in the user's browser with the desktop's opener (xdg-open).
// The address holds the launch's secret, and command lines are visible to every user of the
// machine, so the opener gets the path of a small redirect page instead: a file only the user
// can read (mode 0600, in $XDG_RUNTIME_DIR or the temporary directory) that sends the browser on
// to the address. The file is removed when the opener object goes.
//
// Main thread. The opener runs on its own, its output away from the program's standard output;
// nothing waits for it (a helper thread reaps it).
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

  ~BrowserOpener();
  BrowserOpener(const BrowserOpener&) = delete;
  BrowserOpener& operator=(const BrowserOpener&) = delete;

  const std::filesystem::path& redirectPage() const { return redirectPage_; }

 private:
  explicit BrowserOpener(std::filesystem::path redirectPage) : redirectPage_(std::move(redirectPage)) {}
  std::filesystem::path redirectPage_;
};

}  // namespace tarn::web
