// The view tree's costs on a tree of about 1,000 nodes (100 list rows of ten nodes, each row a
// component with view state, swipe actions and styled text) and on a screen-sized tree of about
// 100 nodes: a rebuild (bodies, identities, state, lifecycle), the snapshot as a JSON value and as
// text, and finding a node by identifier. The goal is well under a millisecond per rebuild of a
// screen.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/ui/Host.h"
#include "platform/ui/Query.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Views.h"

namespace {

using namespace tarn;
using namespace tarn::ui;

// Builds a synthetic screen and times separate stages of the view pipeline over it. The tree
// builder fills one section with row components, and each benchmark hands it to a Host as the root
// body, then calls start before its timed loop. The rebuild pair marks the host dirty and flushes
// it in each pass, so both calls are inside the measurement. The other benchmarks never mark it
// dirty: they read the tree that start built, which leaves only the snapshot or the search in the
// timing.
Node row(int index) {
  const std::string name = "Item " + std::to_string(index);
  return Component("Row", [name, index](Scope& scope) {
           // Nothing here triggers the tap button, so the count stays 0 and each rebuild produces
           // the same content, with the state lookup still paid for.
           auto taps = scope.state<int>("taps", 0);
           return HStack(Text(name).font(Font::body().withMonospacedDigit()).frame(Frame::fullWidth(Alignment::Leading)),
                         Text(std::to_string(taps.get()) + "m").font(Font::footnote()).lineLimit(1),
                         Button([taps] { taps.set(taps.get() + 1); }, Image("hand.thumbsup")).label("count"),
                         Spacer())
               .id("ExerciseRow")
               .padding(Edges::Vertical, 4)
               .onAppear([] {})
               .swipeActions({Button([] {}, Image("archivebox")).label("archive").tint(Color::gray()),
                              Button([] {}, Image("trash")).label("delete").tint(Color::red())})
               .identity("row-" + std::to_string(index));
         }).identity("row-" + std::to_string(index));
}

Node tree(int rows) {
  std::vector<Node> content;
  // The index feeds both the text and the identity, so siblings have distinct identities, row-0 to
  // row-99 for 100 rows.
  for (int index = 0; index < rows; ++index) content.push_back(row(index));
  return NavigationStack(List(Section(Text("Items"), std::move(content)))
                             .navigationTitle("Practice")
                             .toolbar({ToolbarItem(ToolbarPlacement::Automatic, Button("Add", [] {}).id("add"))}));
}

// Counts the node itself plus its descendants by recursion, so a leaf gives 1 and a parent of two
// leaves gives 3.
int countNodes(const Node& node) {
  int count = 1;
  for (const auto& child : node.children()) count += countNodes(child);
  return count;
}

void rebuild(benchmark::State& state) {
  VirtualMainLoop loop;
  const int rows = static_cast<int>(state.range(0));
  // Captures the row count by value, as the host runs this body again on later rebuilds.
  Host host([rows](Scope&) { return tree(rows); });
  host.start();
  for (auto _ : state) {
    host.setNeedsRebuild();
    host.flush();
  }
  // Counted after the loop, so the walk over the tree adds nothing to the measured time.
  state.counters["nodes"] = countNodes(host.tree());
}
BENCHMARK(rebuild)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void rebuildAndSnapshot(benchmark::State& state) {
  VirtualMainLoop loop;
  const int rows = static_cast<int>(state.range(0));
  Host host([rows](Scope&) { return tree(rows); });
  host.start();
  std::size_t bytes = 0;
  // The callback only stores a size, which keeps the consumer's share of the timing small.
  auto renderer = host.addRenderer([&bytes](const Value& snapshot) { bytes = snapshot.size(); });
  for (auto _ : state) {
    host.setNeedsRebuild();
    host.flush();  // publishes the snapshot value to the renderer
  }
  benchmark::DoNotOptimize(bytes);
  state.counters["nodes"] = countNodes(host.tree());
}
BENCHMARK(rebuildAndSnapshot)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

void snapshotValue(benchmark::State& state) {
  VirtualMainLoop loop;
  Host host([](Scope&) { return tree(100); });
  host.start();
  for (auto _ : state) benchmark::DoNotOptimize(makeSnapshot(host.tree(), host.version()));
}
BENCHMARK(snapshotValue)->Unit(benchmark::kMicrosecond);

void snapshotAsText(benchmark::State& state) {
  VirtualMainLoop loop;
  Host host([](Scope&) { return tree(100); });
  host.start();
  std::size_t size = 0;
  for (auto _ : state) {
    auto text = snapshotText(host.tree(), host.version());
    // Overwritten in each pass; the counter reports the text of the last one.
    size = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(snapshotAsText)->Unit(benchmark::kMicrosecond);

void findById(benchmark::State& state) {
  VirtualMainLoop loop;
  Host host([](Scope&) { return tree(100); });
  host.start();
  // Only the toolbar button carries this id. The query is built once, outside the timing.
  const Query query = byId("add");
  for (auto _ : state) benchmark::DoNotOptimize(findAll(host.tree(), query));
}
BENCHMARK(findById)->Unit(benchmark::kMicrosecond);

void findAllRows(benchmark::State& state) {
  VirtualMainLoop loop;
  Host host([](Scope&) { return tree(100); });
  host.start();
  // Each of the 100 rows carries this id, so this measures a search with many matches, against the
  // single match of findById.
  const Query query = byId("ExerciseRow");
  for (auto _ : state) benchmark::DoNotOptimize(findAll(host.tree(), query));
}
BENCHMARK(findAllRows)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
