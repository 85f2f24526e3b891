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

std::vector<Exercise> makeItems(int count) {
  static const char* const kNames[] = {
      "Scales",
      "Arpeggios in C\xE2\x99\xAF minor",
      "\xC3\x89tude No. 3",
      "Bach \xE2\x80\x93 Invention 8",
      "Sight-reading",
      "Long tones",
      "Nocturne Op. 9 No. 2",
      "Hanon 1\xE2\x80\x93" "10",
      "Improvisation over a blues",
      "Ear training",
      "Chord voicings",
      "Rhythm: sixteenths",
      "Sonata in G, first movement",
      "Tr\xC3\xA4umerei",
      "Left hand alone",
      "Octaves",
      "Repertoire run-through",
      "Jazz standards",
      "Warm-up",
      "Dynamics and phrasing",
  };
  constexpr int kNameCount = static_cast<int>(std::size(kNames));
  std::vector<Exercise> items;
  for (int index = 0; index < count; ++index) {
    std::string name = kNames[index % kNameCount];
    if (index >= kNameCount) name += " (" + std::to_string(index / kNameCount + 1) + ")";
    items.push_back(Exercise{std::move(name), Uuid::random()});
  }
  return items;
}

// The events of `options.years` years of practice up to `now`, newest first, as the history
// keeps them (it puts every new event at the front).
std::vector<HistoryEvent> makeEvents(const Options& options, const std::vector<Exercise>& items, Date now) {
  const Calendar& calendar = Calendar::current();
  std::mt19937_64 random(options.seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // The first items are practised most: weights 1, 1/2, 1/3, ...
  std::vector<double> weights;
  for (std::size_t index = 0; index < items.size(); ++index) weights.push_back(1.0 / static_cast<double>(index + 1));
  std::discrete_distribution<std::size_t> pickItem(weights.begin(), weights.end());
  std::lognormal_distribution<double> minutesOf(std::log(22.0), 0.55);

  const Date today = calendar.startOfDay(now);
  const Date first = calendar.addingMonths(today, -12 * options.years);
  std::vector<HistoryEvent> events;
  for (Date day = today; day >= first; day = calendar.addingDays(day, -1)) {
    const DateComponents fields = calendar.components(day);
    const bool weekend = fields.weekday == 1 || fields.weekday == 7;
    const double practisedShare = weekend ? 0.55 : 0.8;
    if (unit(random) >= practisedShare) continue;
    // Sessions on a practised day, so that all days together average sessionsPerDay (about 73%
    // of the days are practised).
    std::poisson_distribution<int> sessionsOf(std::max(options.sessionsPerDay / 0.73 - 1.0, 0.0));
    const int sessions = 1 + sessionsOf(random);
    std::vector<Date> starts;
    for (int session = 0; session < sessions; ++session) {
      const int minuteOfDay = 7 * 60 + static_cast<int>(unit(random) * 15 * 60);  // 07:00 to 22:00
      starts.push_back(day + minuteOfDay * 60.0 + std::floor(unit(random) * 60));
    }
    std::sort(starts.begin(), starts.end(), [](Date a, Date b) { return a > b; });
    for (Date start : starts) {
      const auto minutes = static_cast<std::int64_t>(std::clamp(minutesOf(random), 5.0, 90.0));
      if (start + static_cast<double>(minutes) * 60 > now) continue;  // not yet over today
      events.push_back(HistoryEvent{start, items[pickItem(random)].name, minutes, std::nullopt, std::nullopt,
                                    Uuid::random()});
    }
  }
  return events;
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
  const std::vector<Exercise> items = makeItems(options->items);
  std::vector<HistoryEvent> events = makeEvents(*options, items, clock.now());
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
