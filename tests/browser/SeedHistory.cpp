// Writes a realistic practice history into a data directory, through the model's own stores, so
// that tarn started on that directory shows it: the browser tests seed a year or two, the
// benchmarks a decade.
//
//   tarn_seed_history --data-dir DIR [--years N] [--items N] [--sessions-per-day X] [--seed N]
//                     [--suite NAME]
//
// It replaces the suite's practice items with --items named items (default 6; ordinary names,
// some with accents, dashes and sharps) and its history with about --sessions-per-day sessions a
// day (default 1.4) on the days of the last --years years (default 1) up to now: most days
// practised, weekends less, one to a few sessions a day at daytime hours, 5 to 90 minutes each,
// the first items practised most. Days and hours are those of the process's time zone (TZ), as
// tarn reads them. The same seed (default 1) gives the same history for the same day and zone.
// Prints one line: how many events of how many items it wrote, and where.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "model/DailyLog.h"
#include "model/Exercises.h"
#include "model/History.h"
#include "platform/defaults/UserDefaultsSqlite.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Uuid.h"
#include "support/SeededHistory.h"

namespace {

using namespace tarn;

struct Options {
  std::filesystem::path dataDir;
  std::string suite{UserDefaultsSqlite::kStandardSuite};
  int years = 1;
  int items = 6;
  double sessionsPerDay = 1.4;
  std::uint64_t seed = 1;
};

constexpr const char* kUsage =
    "usage: tarn_seed_history --data-dir DIR [--years N] [--items N] [--sessions-per-day X] [--seed N] "
    "[--suite NAME]\n";

template <class Number>
bool parseNumber(std::string_view text, Number& out) {
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), out);
  return status == std::errc() && end == text.data() + text.size();
}

std::optional<Options> parse(int argc, char** argv) {
  Options options;
  for (int index = 1; index < argc; ++index) {
    const std::string_view arg = argv[index];
    if (index + 1 >= argc) return std::nullopt;
    const std::string_view value = argv[++index];
    bool ok = true;
    if (arg == "--data-dir") {
      options.dataDir = std::filesystem::path(value);
    } else if (arg == "--suite") {
      options.suite = std::string(value);
    } else if (arg == "--years") {
      ok = parseNumber(value, options.years) && options.years >= 0 && options.years <= 100;
    } else if (arg == "--items") {
      ok = parseNumber(value, options.items) && options.items >= 1 && options.items <= 1000;
    } else if (arg == "--sessions-per-day") {
      ok = parseNumber(value, options.sessionsPerDay) && options.sessionsPerDay >= 0 && options.sessionsPerDay <= 200;
    } else if (arg == "--seed") {
      ok = parseNumber(value, options.seed);
    } else {
      ok = false;
    }
    if (!ok) return std::nullopt;
  }
  if (options.dataDir.empty()) return std::nullopt;
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = parse(argc, argv);
  if (!options) {
    std::cerr << kUsage;
    return 2;
  }
  auto opened = UserDefaultsSqlite::openSuite(options->dataDir, options->suite);
  if (!opened) {
    std::cerr << "tarn_seed_history: " << opened.error().message << "\n";
    return 1;
  }
  std::shared_ptr<UserDefaults> defaults = std::move(opened).value();
  const Clock& clock = Clock::system();
  const std::vector<Exercise> items = testing::seededItems(options->items);
  std::vector<HistoryEvent> events =
      testing::seededEvents(options->years, options->sessionsPerDay, options->seed, items, clock.now());
  const std::size_t count = events.size();

  Exercises exercises(defaults);
  exercises.setItems(items);
  DailyLog dailyLog(defaults, clock);
  auto history = std::make_shared<History>(dailyLog, defaults, clock);
  history->setEvents(std::move(events));
  std::cout << "seeded " << count << " events of " << items.size() << " items over " << options->years
            << " years into " << (options->dataDir / (options->suite + ".sqlite3")).string() << std::endl;
  return 0;
}
