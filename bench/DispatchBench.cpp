// Throughput of the main-queue and reactive machinery every screen runs on: jobs through the
// virtual main loop, timer fires, and Published deliveries to a handful of subscribers.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/reactive/Published.h"

namespace {

void BM_VirtualLoopAsyncAndDrain(benchmark::State& state) {
  tarn::VirtualMainLoop loop;
  const auto jobs = static_cast<int>(state.range(0));
  long long ran = 0;
  for (auto _ : state) {
    for (int i = 0; i < jobs; ++i) loop.async([&ran] { ++ran; });
    loop.drain();
  }
  benchmark::DoNotOptimize(ran);
  state.SetItemsProcessed(state.iterations() * jobs);
}
BENCHMARK(BM_VirtualLoopAsyncAndDrain)->Arg(1000);

void BM_VirtualLoopTimerFires(benchmark::State& state) {
  tarn::VirtualMainLoop loop;
  long long fires = 0;
  tarn::Timer timer = loop.scheduleRepeating(1.0 / 30, [&fires] { ++fires; });
  for (auto _ : state) loop.advance(60.0);  // 1,800 fires a minute
  benchmark::DoNotOptimize(fires);
  state.SetItemsProcessed(fires);
}
BENCHMARK(BM_VirtualLoopTimerFires);

void BM_PublishedAssignToSubscribers(benchmark::State& state) {
  tarn::Published<int> value(0);
  std::vector<tarn::Cancellable> subscriptions;
  long long sum = 0;
  for (int i = 0; i < state.range(0); ++i) {
    subscriptions.push_back(value.sink([&sum](int v) { sum += v; }));
  }
  int next = 0;
  for (auto _ : state) value = ++next;
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PublishedAssignToSubscribers)->Arg(1)->Arg(8);

}  // namespace

BENCHMARK_MAIN();
