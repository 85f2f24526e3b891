// Fuzz target: the page's event path up to the Host, over the whole app. Each input launches the
// app on a fresh store (virtual time, offline audio) and sends it a series of events the way the
// page server does: either raw bodies as a POST brings them, or events for nodes of the tree on
// display, with any action and any value. Whatever arrives, the program answers and goes on: no
// crash, no broken invariant, and the tree it publishes stays a tree the page can draw.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "FuzzInput.h"
#include "app/App.h"
#include "model/LaunchEnvironment.h"
#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Action.h"
#include "platform/ui/Host.h"
#include "platform/web/HostBridge.h"
#include "platform/web/SnapshotHub.h"

namespace {

using namespace tarn;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

// One data directory for the whole run, emptied before each input and removed at exit; in memory
// where the system has a memory file system, since the store syncs every write.
const std::filesystem::path& dataDirectory() {
  // Never destroyed, so the exit handler can still read it.
  static const std::filesystem::path* const path = [] {
    std::error_code error;
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "tarn-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) fail("cannot create a temporary directory");
    return new std::filesystem::path(pattern);
  }();
  static const bool removedAtExit = std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(*path, ignored);
  }) == 0;
  (void)removedAtExit;
  return *path;
}

// Every action, for events a node does not accept.
constexpr std::size_t kActionCount = static_cast<std::size_t>(ui::Action::OpenLink) + 1;

struct Target {
  std::string key;
  std::vector<std::string> actions;
};

void collectTargets(const ui::Value& node, std::vector<Target>& targets) {
  if (!node.is_object()) return;
  const ui::Value& actions = node["actions"];
  if (actions.is_array() && !actions.empty()) {
    Target target{node["key"].get<std::string>(), {}};
    for (const ui::Value& action : actions) target.actions.push_back(action.get<std::string>());
    targets.push_back(std::move(target));
  }
  for (const ui::Value& child : node["children"]) collectTargets(child, targets);
}

ui::Value fuzzedValue(fuzz::FuzzInput& input) {
  switch (input.choice(6)) {
    case 0: return nullptr;
    case 1: return input.byte() % 2 == 0;
    case 2: return input.integer();
    case 3: return static_cast<std::int64_t>(input.byte()) - 8;
    case 4: {
      static const char* const kSwipes[] = {"reveal", "full", "close"};
      return kSwipes[input.choice(3)];
    }
    default: return input.bytes();
  }
}

// The answer of one event, as the server would get it: delivered, then the main queue run, where
// the bridge answers once the event's job and its rebuild have run (a malformed event is answered
// at once).
web::EventOutcome send(web::HostBridge& bridge, VirtualMainLoop& loop, nlohmann::json event) {
  std::optional<web::EventOutcome> answer;
  int replies = 0;
  bridge.deliver(std::move(event), [&answer, &replies](web::EventOutcome outcome) {
    if (++replies > 1) fail("an event was answered twice");
    answer = std::move(outcome);
  });
  loop.drain();
  if (!answer) fail("an event was never answered");
  return *std::move(answer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  LogCapture quiet;  // the program's log lines are kept here, not printed
  std::error_code ignored;
  std::filesystem::remove_all(dataDirectory(), ignored);
  std::filesystem::create_directories(dataDirectory());

  VirtualMainLoop loop(Date{725846400.0 + 12 * 3600});  // 2024-01-02 12:00 UTC
  std::vector<std::string> arguments{"tarn"};
  LaunchEnvironment environment(LaunchEnvironment::Configuration{arguments, dataDirectory(), &loop.clock()});
  auto made = App::make(environment, App::Options{&loop.clock(), audio::OutputChoice::Offline});
  if (!made) fail("the app did not start on a fresh store");
  std::unique_ptr<App> app = std::move(made).value();
  {
    std::unique_ptr<ui::Host> host = app->makeHost();
    web::SnapshotHub hub;
    web::HostBridge bridge(*host, MainQueue::shared());
    host->start();
    bridge.publishTo(hub);
    loop.advance(1);  // the launch push of the only item

    for (int step = 0; step < 24 && !input.isEmpty(); ++step) {
      nlohmann::json event;
      if (input.choice(8) == 0) {
        // A raw body, parsed as the server parses a POST.
        event = nlohmann::json::parse(input.bytes(), nullptr, /*allow_exceptions=*/false);
        if (event.is_discarded() || !event.is_object()) continue;
      } else {
        std::vector<Target> targets;
        collectTargets(host->snapshot()["root"], targets);
        if (targets.empty()) break;
        const Target& target = targets[input.choice(targets.size())];
        const std::string action = input.choice(4) == 0 ? std::string(ui::actionName(static_cast<ui::Action>(input.choice(kActionCount))))
                                                        : target.actions[input.choice(target.actions.size())];
        const nlohmann::json built = {{"version", host->version()}, {"key", target.key}, {"action", action}, {"value", fuzzedValue(input)}};
        // As bytes through the server's parser: a POST's body is text, so its strings are UTF-8.
        event = nlohmann::json::parse(built.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
      }
      const auto before = static_cast<std::uint64_t>(host->version());
      const web::EventOutcome outcome = send(bridge, loop, std::move(event));
      // The answer names the version that shows the event: not older than the tree it was sent
      // to, and published (work the event started may have published more since).
      if (outcome.kind == web::EventOutcome::Kind::Applied &&
          (outcome.version < before || outcome.version > static_cast<std::uint64_t>(host->version()))) {
        std::fprintf(stderr, "answered %llu, before %llu, now %lld\n", static_cast<unsigned long long>(outcome.version),
                     static_cast<unsigned long long>(before), static_cast<long long>(host->version()));
        fail("an applied event was answered with a version the page does not have");
      }
      loop.advance(static_cast<double>(input.choice(4)) * 0.75);  // timers, delayed work, the practice clock
    }
  }
  app.reset();
  loop.drain();
  return 0;
}
