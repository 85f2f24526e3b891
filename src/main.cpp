// The tarn executable: parses the command line, prepares the data directory, serves the page on
// the loopback interface and runs the main loop until SIGINT, SIGTERM or SIGHUP.
//
// Standard output carries one line for the user, and only that: "Tarn is serving " and the
// address (it holds the launch's secret; it is printed, never logged). Errors and the system's
// log lines (the console sink) go to standard error. URLs on the command line are opened into
// the app once its window is built, as the platform hands a launch URL over.
// Exit status: 0 after a clean stop, 1 when the program cannot start, 2 for a bad command line,
// 3 after a stop that left changes the disk refused (said on standard error: they are lost).
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/App.h"
#include "model/LaunchEnvironment.h"
#include "platform/defaults/DataDirectory.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/LaunchArguments.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Host.h"
#include "platform/web/BrowserOpener.h"
#include "platform/web/HostBridge.h"
#include "platform/web/PageServer.h"
#include "platform/web/Token.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: tarn [options]\n"
    "\n"
    "Tarn, a practice journal with a built-in metronome. Serves its page on 127.0.0.1 and opens\n"
    "it in your browser; Ctrl-C ends it.\n"
    "\n"
    "Options:\n"
    "  --port N        serve on port N (default: a free port chosen by the system)\n"
    "  --no-browser    do not open the browser; open the printed address yourself\n"
    "  --data-dir DIR  keep the data in DIR (default: $XDG_DATA_HOME/tarn or ~/.local/share/tarn)\n"
    "  --help          show this text and exit\n"
    "  --version       show the version and exit\n"
    "  UI_TESTING      start on a fresh, empty store with a 30 times faster practice clock\n"
    "  URL             open a URL (scheme:...) into the app, which only logs it\n";

constexpr rlim_t kOpenFiles = 4096;

struct Options {
  int port = 0;
  bool opensBrowser = true;
  std::optional<std::filesystem::path> dataDir;
  std::vector<std::string> urls;  // opened into the app, in order
};

// Whether `text` has the form of an absolute URL: a scheme (a letter, then letters, digits, "+",
// "-" or "."), a colon and a non-empty rest, with no blank or control character anywhere, so
// what is logged stays one plain line.
bool isUrl(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == 0 || colon == std::string_view::npos || colon + 1 == text.size()) return false;
  if (std::isalpha(static_cast<unsigned char>(text[0])) == 0) return false;
  for (char c : text.substr(0, colon)) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '+' && c != '-' && c != '.') return false;
  }
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) return false;
  }
  return true;
}

enum class Request { Run, Help, Version };

struct Parsed {
  Request request = Request::Run;
  Options options;
  std::string error;  // set when the command line is bad
};

Parsed parse(int argc, char** argv) {
  Parsed parsed;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::optional<std::string_view> inlineValue;
    if (const std::size_t equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != std::string_view::npos) {
      inlineValue = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
    }
    const auto valueOf = [&](std::string_view name) -> std::optional<std::string_view> {
      if (inlineValue) return inlineValue;
      if (i + 1 < argc) return std::string_view(argv[++i]);
      parsed.error = std::string(name) + " needs a value";
      return std::nullopt;
    };
    if (arg == "--version") {
      parsed.request = Request::Version;
      return parsed;
    }
    if (arg == "--help" || arg == "-h") {
      parsed.request = Request::Help;
      return parsed;
    }
    if (arg == "UI_TESTING") {
      // The app's own launch switch; LaunchEnvironment reads it from the arguments.
    } else if (arg == "--no-browser") {
      parsed.options.opensBrowser = false;
    } else if (arg == "--port") {
      const std::optional<std::string_view> text = valueOf("--port");
      if (!text) return parsed;
      int port = -1;
      const auto [end, status] = std::from_chars(text->data(), text->data() + text->size(), port);
      if (status != std::errc() || end != text->data() + text->size() || port < 0 || port > 65535) {
        parsed.error = "--port needs a number from 0 to 65535, not '" + std::string(*text) + "'";
        return parsed;
      }
      parsed.options.port = port;
    } else if (arg == "--data-dir") {
      const std::optional<std::string_view> text = valueOf("--data-dir");
      if (!text) return parsed;
      if (text->empty()) {
        parsed.error = "--data-dir needs a directory";
        return parsed;
      }
      parsed.options.dataDir = std::filesystem::path(*text);
    } else if (arg.rfind("-", 0) != 0) {
      if (!isUrl(arg)) {
        parsed.error = "'" + std::string(arg) + "' is neither an option nor a URL";
        return parsed;
      }
      parsed.options.urls.emplace_back(arg);
    } else {
      parsed.error = "unknown option '" + std::string(argv[i]) + "'";
      return parsed;
    }
  }
  return parsed;
}

}  // namespace

int main(int argc, char** argv) {
  const Parsed parsed = parse(argc, argv);
  if (!parsed.error.empty()) {
    std::cerr << "tarn: " << parsed.error << "\n" << "Try 'tarn --help'.\n";
    return 2;
  }
  switch (parsed.request) {
    case Request::Version:
      std::cout << "tarn " << TARN_VERSION << "\n";
      return 0;
    case Request::Help:
      std::cout << kUsage;
      return 0;
    case Request::Run:
      break;
  }
  const Options& options = parsed.options;
  tarn::LaunchArguments::set(argc, argv);

  auto dataDir = options.dataDir ? tarn::prepareDataDirectory(*options.dataDir)
                                 : [] {
                                     auto fallback = tarn::defaultDataDirectory();
                                     return fallback ? tarn::prepareDataDirectory(*fallback) : fallback;
                                   }();
  if (!dataDir) {
    std::cerr << "tarn: " << dataDir.error().message << "\n";
    return 1;
  }

  // SIGINT, SIGTERM and SIGHUP (the terminal went away) are taken by one thread (blocked
  // everywhere else, so before any thread starts), which asks the main loop to quit after the
  // work already queued, the store's last writes among it. A second signal ends the program at
  // once.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // A browser that goes away mid-answer must not end the program.
  signal(SIGPIPE, SIG_IGN);
  // The page server bounds its connections itself (a flood of them closes the oldest idle ones);
  // a low soft limit of open files would refuse connections before that bound.
  if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < kOpenFiles) {
    files.rlim_cur = std::min<rlim_t>(kOpenFiles, files.rlim_max);
    setrlimit(RLIMIT_NOFILE, &files);
  }

  // The start-up's log lines wait until the address is printed, so a terminal shows it first;
  // a start that fails writes them before its error.
  tarn::log::holdConsole();
  const auto fail = [](const std::string& message) {
    tarn::log::releaseConsole();
    std::cerr << "tarn: " << message << "\n";
    return 1;
  };

  tarn::RunLoop loop;
  tarn::LaunchEnvironment::configureShared(
      {std::vector<std::string>(argv, argv + argc), dataDir.value()});
  auto app = tarn::App::make(tarn::LaunchEnvironment::shared());
  if (!app) return fail(app.error().message);
  // The host refers to the app's services: it is declared after the app, so it goes first.
  std::unique_ptr<tarn::ui::Host> hostOwner = app.value()->makeHost();
  tarn::ui::Host& host = *hostOwner;
  host.start();
  for (const std::string& url : options.urls) app.value()->openURL(url);
  tarn::web::HostBridge bridge(host, loop);

  tarn::web::Expected<tarn::web::Token> token = tarn::web::Token::generate();
  if (!token) return fail(token.error().message);
  tarn::web::PageServer::Options serverOptions;
  serverOptions.port = options.port;
  auto server = tarn::web::PageServer::start(serverOptions, token.value(), bridge);
  if (!server) return fail(server.error().message);
  bridge.publishTo(server.value()->snapshots());
  std::cout << "Tarn is serving " << server.value()->address() << std::endl;
  tarn::log::releaseConsole();

  // Redirect pages of launches that were killed outright hold their secret: remove them.
  tarn::web::BrowserOpener::removeStale(tarn::web::BrowserOpener::defaultDirectory());
  std::unique_ptr<tarn::web::BrowserOpener> opener;
  if (options.opensBrowser) {
    auto opened = tarn::web::BrowserOpener::open(server.value()->address(), tarn::web::BrowserOpener::defaultDirectory());
    if (opened) {
      opener = std::move(opened).value();
    } else {
      std::cerr << "tarn: " << opened.error().message << "; open the address above in your browser\n";
    }
  }

  std::atomic<bool> isEnding = false;
  std::thread signals([&loop, &isEnding, stopSignals] {
    bool isFirst = true;
    while (true) {
      int signal = 0;
      sigwait(&stopSignals, &signal);
      if (isEnding.load()) return;  // main() is done with the loop and wakes us to end
      if (!isFirst) {
        tarn::web::BrowserOpener::removeRedirectPageNow();  // _Exit runs no destructor.
        std::_Exit(1);
      }
      isFirst = false;
      loop.async([&loop] { loop.quit(); });
    }
  });

  loop.run();
  server.value()->stop();
  isEnding.store(true);
  pthread_kill(signals.native_handle(), SIGTERM);
  signals.join();
  // Changes the disk refused are still in memory: one last try, else the user must hear of it.
  if (std::optional<std::string> unsaved = app.value()->singletons().saveHealth().saveBeforeExit()) {
    std::cerr << "tarn: stopped with unsaved changes: " << *unsaved << "\n";
    return 3;
  }
  return 0;
}
