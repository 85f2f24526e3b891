/*
 * Keeps the answers of HistoryQueries, each in a cache of its own that is filled on the first
 * read. The members build on each other: events() applies the item filter once, the windows and
 * buckets are taken from its list, and the minutes and most totals from those windows and buckets,
 * so a read also fills the caches it passes through. Members that answer by reference point into
 * these caches, so the references last as long as the object.
 */
#include "model/HistoryStatistics.h"

#include <utility>

#include "model/CalendarKeys.h"
#include "platform/foundation/TimeZone.h"

namespace tarn {

// The start of the day and the zone generation are fixed here for isFor, which compares them to
// tell whether the object still fits the current day and zone.
HistoryStatistics::HistoryStatistics(EventList events, Date now, ItemFilter item)
    : allEvents_(std::move(events)),
      now_(now),
      item_(std::move(item)),
      startOfToday_(CalendarKeys::forCurrentThread().startOfDay(now)),
      zoneGeneration_(TimeZone::defaultGeneration()) {}

// Every value below is computed over the item's events without a filter: the filter selects
// event by event and keeps the order, so selecting first gives the same answers.

const EventList& HistoryStatistics::events() {
  // The one place where item_ is applied; the other members pass std::nullopt with this list, so
  // names are not matched again.
  if (!events_) events_ = HistoryQueries::eventsForExercise(allEvents_, item_);
  return *events_;
}

const EventList& HistoryStatistics::eventsInLastDays(std::int64_t days) {
  // Keyed by the count as given, so 0 and -1 get separate entries with equal answers. References
  // handed out earlier survive new entries, since a std::map does not move its elements.
  auto found = lastDays_.find(days);
  if (found == lastDays_.end()) {
    found = lastDays_.emplace(days, HistoryQueries::eventsInLastDays(events(), now_, days, std::nullopt)).first;
  }
  return found->second;
}

const EventList& HistoryStatistics::eventsInLastMonths(std::int64_t months) {
  auto found = lastMonths_.find(months);
  if (found == lastMonths_.end()) {
    found =
        lastMonths_.emplace(months, HistoryQueries::eventsInLastMonths(events(), now_, months, std::nullopt)).first;
  }
  return found->second;
}

const std::vector<DayOfEvents>& HistoryStatistics::dailyBuckets(std::int64_t days) {
  auto found = dailyBuckets_.find(days);
  if (found == dailyBuckets_.end()) {
    found = dailyBuckets_.emplace(days, HistoryQueries::dailyBuckets(events(), now_, days, std::nullopt)).first;
  }
  return found->second;
}

const std::vector<MonthOfEvents>& HistoryStatistics::monthlyBuckets(std::optional<std::int64_t> months) {
  // No count is a key of its own and not the same as kAllMonths: that number, when given, lists
  // all its 10000 months, while none stops at the earliest event's month.
  auto found = monthlyBuckets_.find(months);
  if (found == monthlyBuckets_.end()) {
    found =
        monthlyBuckets_.emplace(months, HistoryQueries::monthlyBuckets(events(), now_, months, std::nullopt)).first;
  }
  return found->second;
}

namespace {

// Keeps the buckets' order and number, so the value at an index belongs to the bucket at that
// index.
template <class Buckets>
std::vector<std::int64_t> minutesOf(const Buckets& buckets) {
  std::vector<std::int64_t> minutes;
  minutes.reserve(buckets.size());
  for (const auto& bucket : buckets) minutes.push_back(totalPracticeTime(bucket.events));
  return minutes;
}

}  // namespace

const std::vector<std::int64_t>& HistoryStatistics::dailyMinutes(std::int64_t days) {
  auto found = dailyMinutes_.find(days);
  // Goes through the cached buckets, so bars and buckets for the same count come from the same
  // selection.
  if (found == dailyMinutes_.end()) found = dailyMinutes_.emplace(days, minutesOf(dailyBuckets(days))).first;
  return found->second;
}

const std::vector<std::int64_t>& HistoryStatistics::monthlyMinutes(std::optional<std::int64_t> months) {
  auto found = monthlyMinutes_.find(months);
  if (found == monthlyMinutes_.end()) found = monthlyMinutes_.emplace(months, minutesOf(monthlyBuckets(months))).first;
  return found->second;
}

const PracticeDayCounts& HistoryStatistics::practiceDayCounts() {
  if (!practiceDayCounts_) practiceDayCounts_ = HistoryQueries::practiceDayCounts(events(), now_, std::nullopt);
  return *practiceDayCounts_;
}

std::optional<Date> HistoryStatistics::firstEventDate() {
  // The outer optional says "already computed", the inner one "there is a date". Storing a none
  // still sets the outer one, so a list without events is scanned once and not at every read.
  if (!firstEventDate_) firstEventDate_ = HistoryQueries::firstEventDate(events(), std::nullopt);
  return *firstEventDate_;
}

std::optional<Date> HistoryStatistics::lastEventDate() {
  if (!lastEventDate_) lastEventDate_ = HistoryQueries::lastEventDate(events(), std::nullopt);
  return *lastEventDate_;
}

const HistoryStatistics::NameTotals& HistoryStatistics::totalsByNameInLastDays(std::int64_t days) {
  auto found = totalsInLastDays_.find(days);
  if (found == totalsInLastDays_.end()) {
    // Sums the cached window, so the list and the totals for the same count cover the same events.
    found = totalsInLastDays_.emplace(days, HistoryQueries::totalsByName(eventsInLastDays(days))).first;
  }
  return found->second;
}

const HistoryStatistics::NameTotals& HistoryStatistics::totalsByNameInLastMonths(std::int64_t months) {
  auto found = totalsInLastMonths_.find(months);
  if (found == totalsInLastMonths_.end()) {
    found = totalsInLastMonths_.emplace(months, HistoryQueries::totalsByName(eventsInLastMonths(months))).first;
  }
  return found->second;
}

const HistoryStatistics::NameTotals& HistoryStatistics::totalsByName() {
  if (!totals_) totals_ = HistoryQueries::totalsByName(events());
  return *totals_;
}

const HistoryStatistics::NameTotals& HistoryStatistics::totalsByNameInTimeRange(TimeRange range) {
  // Hands over to the members keyed by count, so last7Days and a direct call with 7 share one
  // entry.
  switch (range) {
    case TimeRange::last7Days: return totalsByNameInLastDays(7);
    case TimeRange::last30Days: return totalsByNameInLastDays(30);
    case TimeRange::last90Days: return totalsByNameInLastDays(90);
    case TimeRange::last12Months: return totalsByNameInLastMonths(12);
    case TimeRange::allMonths: return totalsByName();
  }
  // Only for a value that no case names; it counts as all months, as in
  // HistoryQueries::eventsInTimeRange.
  return totalsByName();
}

}  // namespace tarn
