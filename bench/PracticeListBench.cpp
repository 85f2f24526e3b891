// Benchmarks of the practice list over a decade of daily practice as a user's data looks (the
// seeded history, about 73,900 events) of 100 items (all active), 20 sessions today and 20
// archived items, in an in-memory store. Measured: rebuilding the item rows after a change of
// the history (the statistics' totals by name computed again) and after a change of the items or
// the sort range (the totals read from the statistics), building one draw's three section
// models with their rows, and one whole rebuild of the list screen's tree through the Host.
//
// Goals: a draw (section models, and the whole tree) under 16 ms, one frame; the rows' rebuild,
// which follows every recorded session, under 50 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/store/RequestReviewAction.h"
#include "platform/ui/Host.h"
#include "app/PracticeList.h"
#include "app/PracticeListViewModel.h"
#include "platform/defaults/UserDefaultsMemory.h"
#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/foundation/Log.h"
#include "services/Singletons.h"
#include "support/SeededHistory.h"

namespace tarn {
namespace {

constexpr int kItemCount = 100;
constexpr Date kNow{725846400.0 + 20 * 3600};  // 2024-01-02 20:00 UTC

struct Fixture {
  Fixture() {
    singletons = Singletons::make(std::make_shared<UserDefaultsMemory>(),
                                  {&loop.virtualClock(), audio::OutputChoice::Offline});
    const std::vector<Exercise> items = testing::seededItems(kItemCount);
    std::vector<Exercise> archive;
    for (std::size_t index = 0; index < 20; ++index) archive.push_back({"Old " + std::to_string(index), Uuid::random()});
    std::vector<HistoryEvent> events = testing::seededEvents(10, 20, 1, items, kNow);
    std::vector<PracticeSession> today;
    for (std::size_t index = 0; index < 20; ++index) {
      today.push_back(PracticeSession{kNow - static_cast<double>(600 * (20 - index)), items[index % 7], 300,
                                      PracticeSession::SessionType::timer});
    }
    singletons->exercises()->setItems(items);
    singletons->exercises()->setArchivedItems(archive);
    singletons->history()->setEvents(std::move(events));
    singletons->dailyLog()->setPracticeSessions(today);
    model = PracticeListViewModel::make(*singletons, {&loop.virtualClock(), false});
    model->setSortOrder(PracticeListSortOrder::practiceTime);
    model->setSortOrderTimeRange(TimeRange::last30Days);
    loop.drain();
  }

  LogCapture log;
  VirtualMainLoop loop{kNow};
  std::unique_ptr<Singletons> singletons;
  std::shared_ptr<PracticeListViewModel> model;
};

Fixture& fixture() {
  static Fixture shared;
  return shared;
}

void BM_RebuildItemRows(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    auto rows = PracticeListExercisesSection::makeExerciseRows(f.singletons->exercises()->items(), TimeRange::last30Days,
                                                               *f.singletons->history());
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_RebuildItemRows)->Unit(benchmark::kMillisecond);

// After a recorded session: the statistics of the new list are computed for the rows.
void BM_RebuildItemRowsAfterAChange(benchmark::State& state) {
  Fixture& f = fixture();
  const History& history = *f.singletons->history();
  for (auto _ : state) {
    HistoryStatistics statistics(history.countedEvents(), kNow, std::nullopt);
    auto rows = PracticeListExercisesSection::makeExerciseRows(f.singletons->exercises()->items(),
                                                               TimeRange::last30Days, statistics);
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_RebuildItemRowsAfterAChange)->Unit(benchmark::kMillisecond);

void BM_SectionModelsOfOneDraw(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    auto daily = f.model->dailyLogSection();
    auto items = f.model->exercisesSection().rows();
    auto archive = f.model->archiveSection();
    auto archived = archive->rows();
    benchmark::DoNotOptimize(daily);
    benchmark::DoNotOptimize(items);
    benchmark::DoNotOptimize(archived);
  }
}
BENCHMARK(BM_SectionModelsOfOneDraw)->Unit(benchmark::kMicrosecond);

void BM_PracticeTabRebuild(benchmark::State& state) {
  Fixture& f = fixture();
  // The list's screen over the fixture's model, rebuilt whole as after any change.
  ui::Host host([&](ui::Scope&) { return PracticeList{f.model, ui::Binding<ui::NavigationPath>::constant({})}.body(); });
  host.environment().set(std::make_shared<RequestReviewAction>());
  host.start();
  for (auto _ : state) {
    host.setNeedsRebuild();
    host.flush();
  }
  state.counters["nodes"] = static_cast<double>(host.stateCount());
}
BENCHMARK(BM_PracticeTabRebuild)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarn

BENCHMARK_MAIN();
