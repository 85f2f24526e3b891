// The page's own requests while the page server is flooded: 200 streams (each opened again a
// second after the server ends it, as an old page would), 500 idle connections and 60 clients
// sending their request head a byte a second, all at once (tests/support/ServerLoad.h). The page
// asks for its tree (about 1,000 nodes) and taps a button, each on a new connection; the counters
// give the median, the 99th percentile and the slowest answer. Arg 0 is the same without the flood;
// arg 2 is the flood whose ended streams stay closed (as the page does once it is replaced).
//
//   cmake --preset bench && cmake --build --preset bench --target PageServerLoadBench
//   build/bench/PageServerLoadBench
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/Host.h"
#include "platform/ui/Views.h"
#include "platform/web/HostBridge.h"
#include "platform/web/PageServer.h"
#include "support/HttpClient.h"
#include "support/ServerLoad.h"

namespace {

using namespace tarn;
using test::HttpClient;
using test::HttpResponse;

constexpr int kRows = 330;  // three nodes a row: about 1,000 nodes

ui::Node counterAndRows(ui::Scope& scope) {
  ui::Binding<int> taps = scope.state<int>("taps", 0);
  std::vector<ui::Node> rows;
  for (int row = 0; row < kRows; ++row)
    rows.push_back(ui::HStack(ui::Image("metronome"), ui::Text("Row " + std::to_string(row))).identity("row" + std::to_string(row)));
  return ui::List(ui::Section(ui::Text("Counter"), {ui::Text("Taps: " + std::to_string(taps.get())),
                                                    ui::Button("Tap", [taps] { taps.set(taps.get() + 1); }).id("tap_button")}),
                  ui::Section(ui::Text("Rows"), std::move(rows)));
}

// The program as tarn runs it: a Host on a main loop, the bridge, the server; on a thread of its
// own, which is its main thread.
class Program {
 public:
  Program() : thread_([this] { run(); }) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return loop_ != nullptr; });
  }
  ~Program() {
    loop_->async([loop = loop_] { loop->quit(); });
    thread_.join();
  }
  int port() const { return port_; }
  const std::string& cookie() const { return cookie_; }

 private:
  void run() {
    RunLoop loop;
    ui::Host host(counterAndRows);
    host.start();
    web::HostBridge bridge(host, loop);
    web::Expected<web::Token> token = web::Token::generate();
    auto server = web::PageServer::start({}, token.value(), bridge);
    if (!server) std::abort();
    bridge.publishTo(server.value()->snapshots());
    {
      std::lock_guard lock(mutex_);
      port_ = server.value()->port();
      cookie_ = "tarn-" + std::to_string(port_) + "=" + token.value().text();
      loop_ = &loop;
    }
    ready_.notify_all();
    loop.run();
    server.value()->stop();
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  RunLoop* loop_ = nullptr;  // guarded by mutex_ until ready
  int port_ = 0;
  std::string cookie_;
  std::thread thread_;
};

std::string keyOf(const nlohmann::json& node, const std::string& id) {
  if (node.value("id", nlohmann::json()) == id) return node["key"];
  for (const nlohmann::json& child : node["children"]) {
    if (std::string key = keyOf(child, id); !key.empty()) return key;
  }
  return {};
}

void reportLatencies(benchmark::State& state, std::vector<double> seconds) {
  if (seconds.empty()) return;
  std::sort(seconds.begin(), seconds.end());
  const auto at = [&](double fraction) {
    return 1e3 * seconds[std::min(seconds.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(seconds.size())))];
  };
  state.counters["median_ms"] = at(0.5);
  state.counters["p99_ms"] = at(0.99);
  state.counters["max_ms"] = 1e3 * seconds.back();
}

// One request on a fresh connection; its time from connect to the whole answer.
template <class Request>
double timed(benchmark::State& state, Request request) {
  const auto start = std::chrono::steady_clock::now();
  const std::optional<HttpResponse> answer = request();
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!answer || answer->status != 200) state.SkipWithError("the page's request was not answered");
  return elapsed;
}

void BM_PageRequestsUnderFlood(benchmark::State& state) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 8192);
  setrlimit(RLIMIT_NOFILE, &limit);

  Program program;
  const HttpClient::Headers page = {{"Cookie", program.cookie()}};
  const std::string origin = "http://127.0.0.1:" + std::to_string(program.port());
  const HttpClient::Headers post = {{"Cookie", program.cookie()}, {"Origin", origin}, {"Sec-Fetch-Site", "same-origin"}};
  const std::optional<HttpResponse> first = HttpClient(program.port()).get("/api/tree", page);
  const std::string key = first ? keyOf(nlohmann::json::parse(first->body)["root"], "tap_button") : "";
  if (key.empty()) return state.SkipWithError("no tree to tap");
  const std::string tap = nlohmann::json{{"key", key}, {"action", "tap"}, {"value", nullptr}}.dump();

  std::optional<test::ServerLoad> flood;
  if (state.range(0) != 0) {
    test::ServerLoad::Shape shape;
    if (state.range(0) == 2) shape.streamRetry = std::nullopt;
    flood.emplace(program.port(), program.cookie(), shape);
    const bool isUp = flood->waitUntil([](const test::ServerLoad::Counts& c) {
      return c.idleOpen + c.idleClosed >= 500 && c.slowOpen + c.slowClosed >= 60 && c.streamsOpen + c.streamsEnded >= 200;
    }, std::chrono::seconds(30));
    if (!isUp) return state.SkipWithError("the flood never got its connections open");
  }

  std::vector<double> trees, events;
  for (auto _ : state) {
    const double tree = timed(state, [&] { return HttpClient(program.port()).get("/api/tree", page); });
    const double event = timed(state, [&] { return HttpClient(program.port()).post("/api/event", post, tap); });
    trees.push_back(tree);
    events.push_back(event);
    state.SetIterationTime(tree + event);
  }
  std::vector<double> all = trees;
  all.insert(all.end(), events.begin(), events.end());
  reportLatencies(state, all);
  std::sort(trees.begin(), trees.end());
  std::sort(events.begin(), events.end());
  state.counters["tree_median_ms"] = 1e3 * trees[trees.size() / 2];
  state.counters["event_median_ms"] = 1e3 * events[events.size() / 2];
  if (flood) {
    const test::ServerLoad::Counts counts = flood->counts();
    state.counters["idle_closed"] = counts.idleClosed;
    state.counters["slow_closed"] = counts.slowClosed;
    state.counters["streams_replaced"] = counts.streamsReplaced;
  }
}
BENCHMARK(BM_PageRequestsUnderFlood)->Arg(0)->Arg(1)->Arg(2)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
