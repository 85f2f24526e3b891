// The main queue's share of one tap on a page showing a tree of about 1,000 nodes: the Host's
// rebuild and the bridge's snapshot copy and patch; and, apart, the patch and the whole text of
// such a snapshot. The page's side (tap to drawn update in Chromium) is bench/page-latency.js.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/ui/Host.h"
#include "platform/ui/Views.h"
#include "platform/web/HostBridge.h"
#include "platform/web/SnapshotHub.h"
#include "platform/web/SnapshotPatch.h"

namespace {

using namespace tarn;

constexpr int kRows = 330;  // three nodes a row: about 1,000 nodes

ui::Node bigList(ui::Scope& scope) {
  ui::Binding<int> taps = scope.state<int>("taps", 0);
  std::vector<ui::Node> rows;
  for (int row = 0; row < kRows; ++row) {
    rows.push_back(ui::HStack(ui::Image("metronome"), ui::Text("Row " + std::to_string(row))).identity("row" + std::to_string(row)));
  }
  return ui::List(ui::Section(ui::Text("Counter"),
                              {ui::Text("Taps: " + std::to_string(taps.get())),
                               ui::Button("Tap", [taps] { taps.set(taps.get() + 1); }).id("tap_button")}),
                  ui::Section(ui::Text("Rows"), std::move(rows)));
}

std::string keyOf(const ui::Value& node, const std::string& id) {
  if (node.value("id", ui::Value()) == id) return node["key"];
  for (const ui::Value& child : node["children"]) {
    if (std::string key = keyOf(child, id); !key.empty()) return key;
  }
  return {};
}

std::size_t countNodes(const ui::Value& node) {
  std::size_t count = 1;
  for (const ui::Value& child : node["children"]) count += countNodes(child);
  return count;
}

void BM_TapRebuildAndPublish(benchmark::State& state) {
  VirtualMainLoop loop;
  ui::Host host(bigList);
  host.start();
  web::HostBridge bridge(host, loop);
  web::SnapshotHub hub;
  bridge.publishTo(hub);
  const ui::Value first = ui::Value::parse(*hub.latest().text());
  const std::string key = keyOf(first["root"], "tap_button");
  for (auto _ : state) {
    host.dispatch(key, ui::Action::Tap);
    loop.drain();  // the rebuild and the bridge's publish run after the job
  }
  const web::Snapshot last = hub.latest();
  state.counters["nodes"] = static_cast<double>(countNodes(first["root"]));
  state.counters["patch_bytes"] = last.patch ? static_cast<double>(last.patch->size()) : 0;
  state.counters["whole_bytes"] = static_cast<double>(last.text()->size());
}
BENCHMARK(BM_TapRebuildAndPublish)->Unit(benchmark::kMillisecond);

// The same tap without the bridge: what the Host's rebuild and snapshot cost by themselves.
void BM_TapRebuildOnly(benchmark::State& state) {
  VirtualMainLoop loop;
  ui::Host host(bigList);
  host.start();
  std::size_t seen = 0;
  Registration renderer = host.addRenderer([&seen](const ui::Value& snapshot) { seen += snapshot.size(); });
  const std::string key = keyOf(host.snapshot()["root"], "tap_button");
  for (auto _ : state) {
    host.dispatch(key, ui::Action::Tap);
    loop.drain();
  }
  benchmark::DoNotOptimize(seen);
}
BENCHMARK(BM_TapRebuildOnly)->Unit(benchmark::kMillisecond);

void BM_SnapshotCopy(benchmark::State& state) {
  VirtualMainLoop loop;
  ui::Host host(bigList);
  host.start();
  const ui::Value snapshot = host.snapshot();
  for (auto _ : state) benchmark::DoNotOptimize(std::make_shared<const ui::Value>(snapshot));
}
BENCHMARK(BM_SnapshotCopy)->Unit(benchmark::kMicrosecond);

void BM_SnapshotPatchOfOneText(benchmark::State& state) {
  VirtualMainLoop loop;
  ui::Host host(bigList);
  host.start();
  const ui::Value before = host.snapshot();
  ui::Value after = before;
  after["version"] = before["version"].get<int>() + 1;
  after["root"]["children"][0]["children"][1]["text"] = "Taps: 1";
  for (auto _ : state) benchmark::DoNotOptimize(web::SnapshotPatch::between(before, after));
}
BENCHMARK(BM_SnapshotPatchOfOneText)->Unit(benchmark::kMicrosecond);

void BM_WholeSnapshotText(benchmark::State& state) {
  VirtualMainLoop loop;
  ui::Host host(bigList);
  host.start();
  const ui::Value snapshot = host.snapshot();
  for (auto _ : state) benchmark::DoNotOptimize(snapshot.dump());
}
BENCHMARK(BM_WholeSnapshotText)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
