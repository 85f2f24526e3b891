// Benchmarks of the stored forms: encoding and decoding the history list (100,000 events, the
// size of years of daily practice), and a set and a get of a 10 MB data value in the SQLite
// user-defaults store (WAL, synchronous=FULL: each set is a durable transaction).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "model/HistoryEvent.h"
#include "platform/defaults/UserDefaultsSqlite.h"

namespace tarn {
namespace {

// Times two layers of storage separately: turning a history list into JSON text and back, and
// moving one large value through a SQLite file. The JSON benchmarks share makeEvents and touch no
// disk. The SQLite ones each open a ScratchStore of their own and fill it with bytes unrelated to
// the events, so neither pair depends on the other or on run order. Inputs are built before the
// timed loops, and failures are reported through SkipWithError.
constexpr std::size_t kEventCount = 100000;
constexpr std::size_t kDataBytes = 10 * 1024 * 1024;

// The fixed seed repeats the same dates, names and numbers on every run; only the Uuids differ.
// Events come out newest first, because the date only moves back.
std::vector<HistoryEvent> makeEvents() {
  std::mt19937_64 random(2024);
  const std::vector<std::string> names = {"Scales", "Bach Prelude in C", "Arpeggios",
                                          "Étude Op. 10 No. 3", "Sight reading", "Untitled practice"};
  std::vector<HistoryEvent> events;
  events.reserve(kEventCount);
  double date = 725846400.0;
  for (std::size_t i = 0; i < kEventCount; ++i) {
    // Each step back is 600 to about 14,886 seconds. A remainder of 10 gives 600 + 10/7, about
    // 601.43, so most dates carry a long fraction into the JSON.
    date -= 600.0 + static_cast<double>(random() % 100000) / 7.0;  // fractional seconds
    std::optional<std::int64_t> thumbsUp;
    // Events 0, 10, 20 and so on get a count from 0 to 19; the others leave the optional empty, so
    // both forms are encoded.
    if (i % 10 == 0) thumbsUp = static_cast<std::int64_t>(random() % 20);
    events.push_back(HistoryEvent{Date{date}, names[random() % names.size()],
                                  static_cast<std::int64_t>(1 + random() % 120), thumbsUp,
                                  std::nullopt, Uuid::random()});
  }
  return events;
}

void BM_EncodeHistoryEvents(benchmark::State& state) {
  const std::vector<HistoryEvent> events = makeEvents();
  std::size_t bytes = 0;
  for (auto _ : state) {
    JsonResult<std::string> text = encodeJsonText(events);
    if (!text) state.SkipWithError(text.error().description().c_str());
    // SkipWithError does not leave the loop body, so a failed result must not be dereferenced
    // here.
    bytes = text ? text->size() : 0;
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kEventCount));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeHistoryEvents)->Unit(benchmark::kMillisecond);

void BM_DecodeHistoryEvents(benchmark::State& state) {
  const std::string text = encodeJsonText(makeEvents()).valueOr("");
  for (auto _ : state) {
    JsonResult<std::vector<HistoryEvent>> events = decodeJsonText<std::vector<HistoryEvent>>(text);
    // The count is checked too, so a short list cannot pass as a fast decode.
    if (!events || events->size() != kEventCount) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(events);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kEventCount));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeHistoryEvents)->Unit(benchmark::kMillisecond);

// A store in a fresh temporary directory, removed afterwards.
class ScratchStore {
 public:
  ScratchStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarn-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, hence the mutable string. On failure directory_ stays
    // empty and get() returns null, as it does when opening fails.
    if (mkdtemp(pattern.data()) == nullptr) return;
    directory_ = pattern;
    auto opened = UserDefaultsSqlite::openSuite(directory_, "standard");
    if (opened) store_ = std::move(opened).value();
  }
  ~ScratchStore() {
    // The database is closed before its files are deleted. The error_code overload keeps a failed
    // removal from throwing out of the destructor.
    store_.reset();
    std::error_code ignored;
    if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
  }
  UserDefaultsSqlite* get() { return store_.get(); }

 private:
  std::filesystem::path directory_;
  std::unique_ptr<UserDefaultsSqlite> store_;
};

std::string tenMegabytes() {
  std::string bytes(kDataBytes, '\0');
  std::mt19937 random(7);
  // The mask keeps the low seven bits, so 0xC3 becomes 0x43 and every byte is single-byte ASCII,
  // zero bytes included.
  for (char& byte : bytes) byte = static_cast<char>(random() & 0x7f);
  return bytes;
}

void BM_SqliteSetData10MB(benchmark::State& state) {
  ScratchStore store;
  if (store.get() == nullptr) {
    state.SkipWithError("cannot open the store");
    return;
  }
  const std::string bytes = tenMegabytes();
  for (auto _ : state) store.get()->setData("history.events", bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
// Wall time is used because waiting for the disk costs little CPU time and would otherwise inflate
// the byte rate.
BENCHMARK(BM_SqliteSetData10MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SqliteGetData10MB(benchmark::State& state) {
  ScratchStore store;
  if (store.get() == nullptr) {
    state.SkipWithError("cannot open the store");
    return;
  }
  const std::string bytes = tenMegabytes();
  // Stored once before the loop, so the write stays out of the read timing.
  store.get()->setData("history.events", bytes);
  for (auto _ : state) {
    std::optional<std::string> read = store.get()->dataForKey("history.events");
    if (!read || read->size() != bytes.size()) state.SkipWithError("get failed");
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SqliteGetData10MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tarn

BENCHMARK_MAIN();
