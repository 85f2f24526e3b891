// The realistic practice history that tarn_seed_history writes and the benchmarks hold: items
// with ordinary names (some with accents, dashes and sharps) and about `sessionsPerDay` sessions a
// day on the days of the last `years` years up to now: most days practised, weekends less, one to
// a few sessions a day at daytime hours, 5 to 90 minutes each, the first items practised most.
// Days and hours are those of the default time zone. The same seed gives the same history for
// the same day and zone. `--years 10 --items 20 --sessions-per-day 20` is the decade of the
// benchmarks: about 73,900 events, 8.4 MB of stored JSON.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "model/Exercise.h"
#include "model/HistoryEvent.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Uuid.h"

namespace tarn::testing {

/// `count` items: the names below in order, then again with " (2)", " (3)", ...
inline std::vector<Exercise> seededItems(int count) {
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

/// The events of `years` years of practice of `items` up to `now`, newest first, as the history
/// keeps them (it puts every new event at the front).
inline std::vector<HistoryEvent> seededEvents(int years, double sessionsPerDay, std::uint64_t seed,
                                              const std::vector<Exercise>& items, Date now) {
  const Calendar& calendar = Calendar::current();
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // The first items are practised most: weights 1, 1/2, 1/3, ...
  std::vector<double> weights;
  for (std::size_t index = 0; index < items.size(); ++index) weights.push_back(1.0 / static_cast<double>(index + 1));
  std::discrete_distribution<std::size_t> pickItem(weights.begin(), weights.end());
  std::lognormal_distribution<double> minutesOf(std::log(22.0), 0.55);

  const Date today = calendar.startOfDay(now);
  const Date first = calendar.addingMonths(today, -12 * years);
  std::vector<HistoryEvent> events;
  for (Date day = today; day >= first; day = calendar.addingDays(day, -1)) {
    const DateComponents fields = calendar.components(day);
    const bool weekend = fields.weekday == 1 || fields.weekday == 7;
    const double practisedShare = weekend ? 0.55 : 0.8;
    if (unit(random) >= practisedShare) continue;
    // Sessions on a practised day, so that all days together average sessionsPerDay (about 73%
    // of the days are practised).
    std::poisson_distribution<int> sessionsOf(std::max(sessionsPerDay / 0.73 - 1.0, 0.0));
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


}  // namespace tarn::testing
