// Benchmarks of the History tab's statistics over a decade of daily practice as a user's data
// looks: about 73,900 history events of 20 items in an in-memory store. Measured: what one drawing of the History list
// computes (both cards' models, the range menu and the list's nodes), making the practice-time
// detail and top-items detail models (their only store queries), what one drawing of the
// practice-time detail screen reads from its model, and building a busy month's report.
//
// Goals: a History list drawing and a detail screen's reads under 16 ms (one frame); making a
// detail model under 50 ms. The statistics are computed once per change of the history (the
// memo of History::statistics), so a drawing reads them; the *AfterAChange benchmarks measure
// the first drawing after a change, which computes them.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "history/HistoryView.h"
#include "history/HistoryViewModel.h"
#include "history/MonthReportViewModel.h"
#include "history/PracticeTimeDetailChart.h"
#include "history/PracticeTimeDetailViewModel.h"
#include "history/TopExercisesDetailViewModel.h"
#include "platform/defaults/UserDefaultsMemory.h"
#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/foundation/Log.h"
#include "services/Singletons.h"
#include "support/SeededHistory.h"

namespace tarn {
namespace {

// "Now" of every benchmark: the evening of the last day of the decade (2024-01-01 20:00 UTC).
constexpr Date kNow{725846400.0 + 20 * 3600};

// The decade as a user's data looks (tarn_seed_history's): 20 items, about 73,900 events.
std::vector<HistoryEvent> makeEvents() { return testing::seededEvents(10, 20, 1, testing::seededItems(20), kNow); }

// The loop, the container and the history, made once for the program; the console lines of the
// models go to a capture that each benchmark empties.
struct Fixture {
  Fixture() {
    singletons = Singletons::make(std::make_shared<UserDefaultsMemory>(),
                                  {&loop.virtualClock(), audio::OutputChoice::Offline});
    singletons->history()->setEvents(makeEvents());
  }
  VirtualMainLoop loop{kNow};
  std::unique_ptr<Singletons> singletons;
  LogCapture log;
};

Fixture& fixture() {
  // Never destroyed: at exit the main thread's dispatch state is gone before function-local
  // statics are, and the metronome's stop would run a job through it.
  static Fixture* shared = new Fixture;
  return *shared;
}

const TimeRange kRanges[] = {TimeRange::last7Days, TimeRange::last30Days, TimeRange::last12Months,
                             TimeRange::allMonths};

void BM_HistoryListDrawing(benchmark::State& state) {
  Fixture& f = fixture();
  auto model = std::make_shared<HistoryViewModel>(*f.singletons, f.loop.virtualClock());
  model->setTimeRange(kRanges[state.range(0)]);
  for (auto _ : state) {
    ui::Node list = HistoryView{model}.body();
    benchmark::DoNotOptimize(list);
    f.log.clear();
  }
  state.SetLabel(HistoryViewModel::text(model->timeRange()));
}
BENCHMARK(BM_HistoryListDrawing)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The first drawing after the history changed: the statistics are computed again.
void BM_HistoryListDrawingAfterAChange(benchmark::State& state) {
  Fixture& f = fixture();
  auto model = std::make_shared<HistoryViewModel>(*f.singletons, f.loop.virtualClock());
  model->setTimeRange(kRanges[state.range(0)]);
  const History::List events = f.singletons->history()->events();
  for (auto _ : state) {
    f.singletons->history()->setEvents(events);  // the same events as a new list
    ui::Node list = HistoryView{model}.body();
    benchmark::DoNotOptimize(list);
    f.log.clear();
  }
  state.SetLabel(HistoryViewModel::text(model->timeRange()));
}
BENCHMARK(BM_HistoryListDrawingAfterAChange)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_MakePracticeTimeDetailModel(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    auto model = std::make_shared<PracticeTimeDetailViewModel>(*f.singletons, std::nullopt, TimeRange::last30Days);
    benchmark::DoNotOptimize(model);
    f.log.clear();
  }
}
BENCHMARK(BM_MakePracticeTimeDetailModel)->Unit(benchmark::kMillisecond);

void BM_PracticeTimeDetailDrawingReads(benchmark::State& state) {
  Fixture& f = fixture();
  auto model = std::make_shared<PracticeTimeDetailViewModel>(*f.singletons, std::nullopt, kRanges[state.range(0)]);
  for (auto _ : state) {
    benchmark::DoNotOptimize(model->greatestTimeRange());
    benchmark::DoNotOptimize(model->practiceDaysText());
    benchmark::DoNotOptimize(model->totalMinutes());
    benchmark::DoNotOptimize(PracticeTimeDetailChart{model, true}.chartContent());
    benchmark::DoNotOptimize(model->dayRows());
    benchmark::DoNotOptimize(model->monthRows());
  }
  state.SetLabel(HistoryViewModel::text(model->timeRange()));
  f.log.clear();
}
BENCHMARK(BM_PracticeTimeDetailDrawingReads)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_MakeTopExercisesDetailModel(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    auto model = std::make_shared<TopExercisesDetailViewModel>(f.singletons->history(), TimeRange::last30Days);
    benchmark::DoNotOptimize(model);
    f.log.clear();
  }
}
BENCHMARK(BM_MakeTopExercisesDetailModel)->Unit(benchmark::kMillisecond);

void BM_MonthReportOfABusyMonth(benchmark::State& state) {
  Fixture& f = fixture();
  const auto months = f.singletons->history()->monthlyBuckets(2);
  const MonthOfEvents& month = months.back();  // a whole month: about 620 events
  for (auto _ : state) {
    auto model = std::make_shared<MonthReportViewModel>(f.singletons->history(), month);
    benchmark::DoNotOptimize(model);
    f.log.clear();
  }
  state.SetLabel(std::to_string(month.events.size()) + " events");
}
BENCHMARK(BM_MonthReportOfABusyMonth)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarn


BENCHMARK_MAIN();
