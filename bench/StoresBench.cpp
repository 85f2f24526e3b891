// Benchmarks of the stores with a decade of daily practice as a user's data looks: 20 items with
// ordinary names and about 73,900 history events (8.4 MB of JSON under "history.events") in a
// SQLite store on disk, with notes beside them. Measured: loading every store as start-up does, recording one session (its daily-log and
// history saves included: each a durable SQLite transaction), each history query the statistics
// screens ask, and the resident memory of the process holding that history.
//
// Goals: under 5 ms per query, under 50 ms to record a session, under 60 MB resident.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/DailyLog.h"
#include "model/Exercises.h"
#include "model/History.h"
#include "model/Notes.h"
#include "platform/defaults/UserDefaultsSqlite.h"
#include "platform/foundation/Clock.h"
#include "support/SeededHistory.h"

namespace tarn {
namespace {

// "Now" of every benchmark: the evening of the last day of the decade (2024-01-01 20:00 UTC).
constexpr Date kNow{725846400.0 + 20 * 3600};

// Resident and peak memory of this process, in kB, from /proc/self/status.
double statusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1));
  }
  return 0.0;
}

// The decade as a user's data looks: 20 items with ordinary names, twenty sessions a day for
// ten years up to kNow (tarn_seed_history's history, about 73,900 events).
std::vector<Exercise> makeItems() { return testing::seededItems(20); }
std::vector<HistoryEvent> makeEvents(const std::vector<Exercise>& items) {
  return testing::seededEvents(10, 20, 1, items, kNow);
}

// The store file, written once for the whole program.
class StoreFile {
 public:
  static StoreFile& shared() {
    static StoreFile file;
    return file;
  }
  const std::filesystem::path& path() const { return path_; }
  const std::vector<Exercise>& items() const { return items_; }
  std::shared_ptr<UserDefaults> open() const {
    auto opened = UserDefaultsSqlite::openFile(path_);
    if (!opened) return nullptr;
    return std::shared_ptr<UserDefaults>(std::move(opened).value());
  }

 private:
  StoreFile() {
    // TARN_BENCH_DIR puts the store elsewhere (a tmpfs shows the cost without the disk's).
    const char* base = std::getenv("TARN_BENCH_DIR");
    const std::filesystem::path directory =
        (base != nullptr ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) /
        "tarn-stores-bench";
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    path_ = directory / "standard.sqlite3";
    items_ = makeItems();
    std::shared_ptr<UserDefaults> defaults = open();
    VirtualClock clock(kNow);
    defaults->setData(Exercises::kItemsKey, encodeJsonText(items_).value());
    DailyLog dailyLog(defaults, clock);
    History history(dailyLog, defaults, clock);
    history.setEvents(makeEvents(items_));
    Notes notes(defaults);
    for (const Exercise& item : items_) {
      for (int note = 0; note < 20; ++note) notes.addNote("Note " + std::to_string(note), item, kNow);
    }
  }

  std::filesystem::path path_;
  std::vector<Exercise> items_;
};

struct LoadedStores {
  explicit LoadedStores(std::shared_ptr<UserDefaults> store)
      : defaults(std::move(store)),
        dailyLog(std::make_shared<DailyLog>(defaults, clock)),
        exercises(defaults),
        history(std::make_shared<History>(*dailyLog, defaults, clock)),
        notes(defaults) {}

  VirtualClock clock{kNow};
  std::shared_ptr<UserDefaults> defaults;
  std::shared_ptr<DailyLog> dailyLog;
  Exercises exercises;
  std::shared_ptr<History> history;
  Notes notes;
};

LoadedStores& loaded() {
  static LoadedStores stores(StoreFile::shared().open());
  return stores;
}

// The resident memory of a process that only loads the stores from the file and holds them:
// this program run again with --hold-history (see main), which prints its figures.
void BM_ResidentMemoryHoldingTheHistory(benchmark::State& state) {
  const std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() +
                              "' --hold-history '" + StoreFile::shared().path().string() + "'";
  double holding = 0.0;
  double peak = 0.0;
  double events = 0.0;
  for (auto _ : state) {
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr || std::fscanf(child, "%lf %lf %lf", &holding, &peak, &events) != 3) {
      state.SkipWithError("the measuring process gave no figures");
    }
    if (child != nullptr) pclose(child);
  }
  state.counters["rss_holding_MB"] = holding / 1024.0;
  state.counters["peak_MB"] = peak / 1024.0;
  state.counters["events"] = events;
  state.counters["stored_MB"] =
      static_cast<double>(loaded().defaults->dataForKey(History::kKey)->size()) / 1e6;
}
BENCHMARK(BM_ResidentMemoryHoldingTheHistory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadAllStores(benchmark::State& state) {
  for (auto _ : state) {
    LoadedStores stores(StoreFile::shared().open());
    benchmark::DoNotOptimize(stores.history->events().size());
  }
}
BENCHMARK(BM_LoadAllStores)->Unit(benchmark::kMillisecond);

void BM_RecordSession(benchmark::State& state) {
  LoadedStores& stores = loaded();
  const Exercise& item = StoreFile::shared().items()[3];
  for (auto _ : state) {
    stores.clock.advance(300);
    stores.history->recordSession(
        *PracticeSession::create(stores.clock.now(), item, 300, PracticeSession::SessionType::timer));
  }
  state.counters["events"] = static_cast<double>(stores.history->events().size());
}
BENCHMARK(BM_RecordSession)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_DailyBuckets30(benchmark::State& state) {
  History& history = *loaded().history;
  for (auto _ : state) benchmark::DoNotOptimize(history.dailyBuckets(30));
}
BENCHMARK(BM_DailyBuckets30)->Unit(benchmark::kMillisecond);

void BM_DailyBuckets30ForAnItem(benchmark::State& state) {
  History& history = *loaded().history;
  const Exercise item = StoreFile::shared().items()[3];
  for (auto _ : state) benchmark::DoNotOptimize(history.dailyBuckets(30, item));
}
BENCHMARK(BM_DailyBuckets30ForAnItem)->Unit(benchmark::kMillisecond);

void BM_MonthlyBucketsAll(benchmark::State& state) {
  History& history = *loaded().history;
  for (auto _ : state) benchmark::DoNotOptimize(history.monthlyBuckets(std::nullopt));
}
BENCHMARK(BM_MonthlyBucketsAll)->Unit(benchmark::kMillisecond);

void BM_MonthlyBuckets12(benchmark::State& state) {
  History& history = *loaded().history;
  for (auto _ : state) benchmark::DoNotOptimize(history.monthlyBuckets(12));
}
BENCHMARK(BM_MonthlyBuckets12)->Unit(benchmark::kMillisecond);

void BM_PracticeDayCounts(benchmark::State& state) {
  History& history = *loaded().history;
  for (auto _ : state) benchmark::DoNotOptimize(history.practiceDayCounts());
}
BENCHMARK(BM_PracticeDayCounts)->Unit(benchmark::kMillisecond);

void BM_PracticeDayCountsForAnItem(benchmark::State& state) {
  History& history = *loaded().history;
  const Exercise item = StoreFile::shared().items()[3];
  for (auto _ : state) benchmark::DoNotOptimize(history.practiceDayCounts(item));
}
BENCHMARK(BM_PracticeDayCountsForAnItem)->Unit(benchmark::kMillisecond);

void BM_GroupedByExerciseRunsOfEverything(benchmark::State& state) {
  History& history = *loaded().history;
  for (auto _ : state) benchmark::DoNotOptimize(History::groupedByExerciseRuns(history.events()));
}
BENCHMARK(BM_GroupedByExerciseRunsOfEverything)->Unit(benchmark::kMillisecond);

// For comparison: the durable SQLite write of the stored history alone, which recording does
// once per event.
void BM_StoreTheHistoryValueAlone(benchmark::State& state) {
  LoadedStores& stores = loaded();
  const std::string text = *stores.defaults->dataForKey(History::kKey);
  for (auto _ : state) stores.defaults->setData("bench.copy", text);
  stores.defaults->removeObject("bench.copy");
}
BENCHMARK(BM_StoreTheHistoryValueAlone)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_TopItemsOfAllMonths(benchmark::State& state) {
  History& history = *loaded().history;
  for (auto _ : state) {
    benchmark::DoNotOptimize(History::groupedByExerciseRuns(history.eventsInLastMonths(History::kAllMonths)));
  }
}
BENCHMARK(BM_TopItemsOfAllMonths)->Unit(benchmark::kMillisecond);

// The totals by name of all months, from which the top-items card and detail rank the items.
void BM_TotalsByNameOfAllMonths(benchmark::State& state) {
  History& history = *loaded().history;
  for (auto _ : state) {
    benchmark::DoNotOptimize(HistoryQueries::totalsByName(history.eventsInLastMonths(History::kAllMonths)));
  }
}
BENCHMARK(BM_TotalsByNameOfAllMonths)->Unit(benchmark::kMillisecond);

// What every screen of the statistics reads from the memo once it holds the values: a lookup.
void BM_StatisticsMemoHit(benchmark::State& state) {
  History& history = *loaded().history;
  history.statistics()->monthlyBuckets(std::nullopt);
  for (auto _ : state) benchmark::DoNotOptimize(history.statistics()->monthlyBuckets(std::nullopt).size());
}
BENCHMARK(BM_StatisticsMemoHit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarn

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--hold-history") {
    auto opened = tarn::UserDefaultsSqlite::openFile(argv[2]);
    if (!opened) return 1;
    tarn::LoadedStores stores(std::shared_ptr<tarn::UserDefaults>(std::move(opened).value()));
    std::printf("%f %f %zu\n", tarn::statusKilobytes("VmRSS"), tarn::statusKilobytes("VmHWM"),
                stores.history->events().size());
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
