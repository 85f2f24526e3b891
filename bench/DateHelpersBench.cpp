// The date and text helpers on the paths the history queries take: the start of the day of
// every event of a long history (newest first, as the history keeps them, and in random order),
// the clock text of a session, and canonical equality and hashing of item names.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "model/DateFormats.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/TimeZone.h"

namespace {

// 100,000 event dates over about three years, newest first.
std::vector<tarn::Date> historyDates() {
  std::vector<tarn::Date> dates;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> gap(0, 1000);
  double seconds = 7.5e8;
  for (int i = 0; i < 100'000; ++i) {
    seconds -= gap(random);
    dates.push_back(tarn::Date{seconds});
  }
  return dates;
}

void setZone() { tarn::TimeZone::setDefault(*tarn::TimeZone::named("Europe/Berlin")); }

void BM_StartOfDayHistoryOrder(benchmark::State& state) {
  setZone();
  const std::vector<tarn::Date> dates = historyDates();
  for (auto _ : state) {
    double sum = 0;
    for (tarn::Date date : dates) sum += tarn::startOfDay(date).secondsSinceReferenceDate;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(dates.size()));
}
BENCHMARK(BM_StartOfDayHistoryOrder)->Unit(benchmark::kMillisecond);

void BM_StartOfDayRandomOrder(benchmark::State& state) {
  setZone();
  std::vector<tarn::Date> dates = historyDates();
  std::shuffle(dates.begin(), dates.end(), std::mt19937(3));
  for (auto _ : state) {
    double sum = 0;
    for (tarn::Date date : dates) sum += tarn::startOfDay(date).secondsSinceReferenceDate;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(dates.size()));
}
BENCHMARK(BM_StartOfDayRandomOrder)->Unit(benchmark::kMillisecond);

void BM_PositionalTimeString(benchmark::State& state) {
  double seconds = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tarn::positionalTimeString(seconds));
    seconds = seconds > 7200 ? 0 : seconds + 37;
  }
}
BENCHMARK(BM_PositionalTimeString);

void BM_CanonicallyEqualNames(benchmark::State& state) {
  const std::string ascii = "Major scales in thirds";
  const std::string accented = "\xC3\x89tude in E\xCC\x81 minor";  // one composed, one decomposed
  const std::string composed = "\xC3\x89tude in \xC3\x89 minor";
  for (auto _ : state) {
    benchmark::DoNotOptimize(tarn::text::canonicallyEqual(ascii, "Major scales in fourths"));
    benchmark::DoNotOptimize(tarn::text::canonicallyEqual(accented, composed));
    benchmark::DoNotOptimize(tarn::text::canonicalHash(accented));
  }
}
BENCHMARK(BM_CanonicallyEqualNames);

}  // namespace

BENCHMARK_MAIN();
