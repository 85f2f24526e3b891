// The main queue's share of one tap on a page showing a tree of about 1,000 nodes: the Host's
// rebuild and publish (the whole text and the patch of what changed) and the bridge's hand-over
// to the hub; apart, the same tap when the long list is rebuilt with the rest of its screen, and
// the whole text of such a tree. The page's side (tap to drawn update in Chromium) is
// bench/page-latency.js.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/ui/Host.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Views.h"
#include "platform/web/HostBridge.h"
#include "platform/web/SnapshotHub.h"

namespace {

using namespace tarn;

constexpr int kRows = 330;  // three nodes a row: about 1,000 nodes

ui::Node rowsSection() {
  std::vector<ui::Node> rows;
  for (int row = 0; row < kRows; ++row) {
    rows.push_back(ui::HStack(ui::Image("metronome"), ui::Text("Row " + std::to_string(row))).identity("row" + std::to_string(row)));
  }
  return ui::Section(ui::Text("Rows"), std::move(rows));
}

ui::Node counter(ui::Binding<int> taps) {
  return ui::Section(ui::Text("Counter"), {ui::Text("Taps: " + std::to_string(taps.get())),
                                           ui::Button("Tap", [taps] { taps.set(taps.get() + 1); }).id("tap_button")});
}

// The long list a component of its own, as a screen's list is: a tap leaves its rows as they stand.
ui::Node bigList(ui::Scope& scope) {
  ui::Binding<int> taps = scope.state<int>("taps", 0);
  return ui::List(counter(taps), ui::Component("Rows", [](ui::Scope&) { return rowsSection(); }));
}

// The long list built by the body that reads the taps: every row is made again at each tap.
ui::Node bigListInOneBody(ui::Scope& scope) {
  ui::Binding<int> taps = scope.state<int>("taps", 0);
  return ui::List(counter(taps), rowsSection());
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

// The same tap without the bridge: what the Host's rebuild and publish cost by themselves.
void tapRebuild(benchmark::State& state, ui::ComponentBody body) {
  VirtualMainLoop loop;
  ui::Host host(std::move(body));
  host.start();
  std::size_t patchBytes = 0;
  Registration renderer = host.addUpdateRenderer([&patchBytes](const ui::Host::Update& update) {
    patchBytes = update.patch ? update.patch->size() : 0;
  });
  const std::string key = keyOf(host.snapshot()["root"], "tap_button");
  const std::uint64_t runs = host.bodyRunCount();
  for (auto _ : state) {
    host.dispatch(key, ui::Action::Tap);
    loop.drain();
  }
  state.counters["bodies_per_tap"] = static_cast<double>(host.bodyRunCount() - runs) / static_cast<double>(state.iterations());
  state.counters["patch_bytes"] = static_cast<double>(patchBytes);
}

void BM_TapRebuildOnly(benchmark::State& state) { tapRebuild(state, bigList); }
BENCHMARK(BM_TapRebuildOnly)->Unit(benchmark::kMillisecond);

void BM_TapRebuildOfTheWholeList(benchmark::State& state) { tapRebuild(state, bigListInOneBody); }
BENCHMARK(BM_TapRebuildOfTheWholeList)->Unit(benchmark::kMillisecond);

void BM_WholeSnapshotText(benchmark::State& state) {
  VirtualMainLoop loop;
  ui::Host host(bigList);
  host.start();
  for (auto _ : state) benchmark::DoNotOptimize(ui::snapshotText(host.tree(), host.version()));
}
BENCHMARK(BM_WholeSnapshotText)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
