/*
 * Writes a small HTML page that forwards to an address, starts a program on that page's path and
 * sees to the page's removal. open creates and fills the file, then builds the object, whose
 * constructor copies the path to gPage and sets gIsArmed. From then on the destructor, the exit
 * and terminate hooks and the signal handler can each delete the page. removeStale uses none of
 * that state: it finds leftovers by the pid in their names.
 */
#include "platform/web/BrowserOpener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace tarn::web {
namespace {

// Single quotes pass unchanged, so the result belongs in double-quoted attributes, as in open. For
// example, ?a=1&b=2 becomes ?a=1&amp;b=2.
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
    // write may take only part of the text, so each round resumes at written. A result of 0 counts
    // as failure, which keeps the loop from spinning.
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

constexpr std::string_view kPrefix = "tarn-open-";
constexpr std::string_view kSuffix = ".html";

// The live redirect page's path, for the exits that run no destructor. Written on the main
// thread before it is armed; read by signal handlers, so a plain buffer and an atomic flag.
std::array<char, PATH_MAX> gPage{};
std::atomic<bool> gIsArmed{false};

constexpr std::array kFatalSignals = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGQUIT};

void removeArmedPage() {
  // The exchange lets one caller claim the page: a later call, from another hook or thread, reads
  // false and does nothing.
  if (gIsArmed.exchange(false)) ::unlink(gPage.data());
}

// Removes the page, then lets the signal do what it would have done (SA_RESETHAND put the
// default action back).
void onFatalSignal(int signal) {
  removeArmedPage();
  ::raise(signal);
}

void installExitHooksOnce() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    std::atexit(removeArmedPage);
    static const std::terminate_handler previous = std::set_terminate([] {
      removeArmedPage();
      if (previous) previous();
      std::abort();
    });
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    // SA_NODEFER leaves the signal unblocked inside the handler, so its raise takes effect there
    // instead of staying pending until the handler returns.
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals) {
      struct sigaction current {};
      // A handler someone else installed (a sanitizer, a debugger's) is left alone.
      if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        ::sigaction(signal, &action, nullptr);
      }
    }
  });
}

// The pid in "tarn-open-<pid>-XXXXXX.html"; none for any other name.
std::optional<pid_t> pageOwner(std::string_view name) {
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  name.remove_suffix(kSuffix.size());
  const std::size_t dash = name.find('-');
  // tarn-open-4711-a1B2c3.html is down to 4711-a1B2c3 here: the dash is at 4 and 11 - 4 - 1 = 6
  // characters follow, as many as mkstemps fills in.
  if (dash == std::string_view::npos || name.size() - dash - 1 != 6) return std::nullopt;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
  // The number must fill everything before the dash and fit a pid_t, so 12x is refused. Zero is
  // refused too, because kill would take it for the caller's process group.
  if (error != std::errc() || end != name.data() + dash || pid <= 0) return std::nullopt;
  return pid;
}

}  // namespace

BrowserOpener::BrowserOpener(std::filesystem::path redirectPage) : redirectPage_(std::move(redirectPage)) {
  const std::string& path = redirectPage_.native();
  // The strict comparison leaves room for the terminating NUL. A longer path is not armed, which
  // leaves its removal to the destructor.
  if (path.size() < gPage.size()) {
    installExitHooksOnce();
    std::memcpy(gPage.data(), path.c_str(), path.size() + 1);
    // Set after the copy, so a handler that reads true finds the whole path.
    gIsArmed.store(true);
  }
}

void BrowserOpener::removeRedirectPageNow() { removeArmedPage(); }

std::size_t BrowserOpener::removeStale(const std::filesystem::path& directory) {
  std::size_t removed = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    const std::optional<pid_t> owner = pageOwner(entry.path().filename().native());
    if (!owner) continue;
    struct stat info {};
    // lstat does not follow links, so a symbolic link with a fitting name fails the regular-file
    // test and stays.
    if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
      continue;
    }
    // A process that still runs (or that we may not signal) keeps its page.
    if (::kill(*owner, 0) == 0 || errno != ESRCH) continue;
    if (::unlink(entry.path().c_str()) == 0) ++removed;
  }
  return removed;
}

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
  std::string pattern =
      (directory / (std::string(kPrefix) + std::to_string(::getpid()) + "-XXXXXX" + std::string(kSuffix))).string();
  // The XXXXXX is replaced in place, so pattern is the real path afterwards; the suffix length, 5,
  // keeps .html as the ending.
  const int fd = ::mkstemps(pattern.data(), static_cast<int>(kSuffix.size()));
  if (fd < 0)
    return Error{"cannot write the page that opens the browser in '" + directory.string() + "': " + std::strerror(errno)};
  const std::string target = escapedForHtml(address);
  const std::string page =
      "<!doctype html>\n<html><head><meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"refresh\" content=\"0;url=" + target + "\">\n<title>Tarn</title></head>\n"
      "<body><p><a href=\"" + target + "\">Open Tarn</a></p></body></html>\n";
  const bool isWritten = writeAll(fd, page);
  ::close(fd);
  // Built before either failure below is reported, so an early return destroys it and the page
  // goes too.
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
  // An unreaped child would stay a zombie. The thread copies the pid alone, so it may outlive the
  // object.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return result;
}

BrowserOpener::~BrowserOpener() {
  // Disarmed first, so that a hook running later does not act on this object's path.
  gIsArmed.store(false);
  std::error_code ignored;
  std::filesystem::remove(redirectPage_, ignored);
}

}  // namespace tarn::web
