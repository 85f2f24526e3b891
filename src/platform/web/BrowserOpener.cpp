#include "platform/web/BrowserOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace tarn::web {
namespace {

std::string escapedForHtml(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

bool writeAll(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::filesystem::path BrowserOpener::defaultDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return runtime;
  std::error_code error;
  std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  return error ? std::filesystem::path("/tmp") : temp;
}

Expected<std::unique_ptr<BrowserOpener>> BrowserOpener::open(const std::string& address,
                                                             const std::filesystem::path& directory,
                                                             const std::string& opener) {
  // mkstemps creates the file with mode 0600 and a name nobody can guess or pre-create.
  std::string pattern = (directory / "tarn-open-XXXXXX.html").string();
  const int fd = ::mkstemps(pattern.data(), 5);
  if (fd < 0)
    return Error{"cannot write the page that opens the browser in '" + directory.string() + "': " + std::strerror(errno)};
  const std::string target = escapedForHtml(address);
  const std::string page =
      "<!doctype html>\n<html><head><meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"refresh\" content=\"0;url=" + target + "\">\n<title>Tarn</title></head>\n"
      "<body><p><a href=\"" + target + "\">Open Tarn</a></p></body></html>\n";
  const bool isWritten = writeAll(fd, page);
  ::close(fd);
  std::unique_ptr<BrowserOpener> result(new BrowserOpener(pattern));
  if (!isWritten) return Error{"cannot write the page that opens the browser: '" + pattern + "'"};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The opener's chatter stays off our standard output, which tells the user the address.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv{const_cast<char*>(opener.c_str()), pattern.data(), nullptr};
  pid_t pid = 0;
  const int failure = ::posix_spawnp(&pid, opener.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failure != 0) return Error{"cannot start '" + opener + "': " + std::strerror(failure)};
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return result;
}

BrowserOpener::~BrowserOpener() {
  std::error_code ignored;
  std::filesystem::remove(redirectPage_, ignored);
}

}  // namespace tarn::web
