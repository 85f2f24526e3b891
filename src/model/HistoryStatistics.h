// HistoryStatistics: what the statistics screens show of one list of events on one day, for all
// items or for one: the windows of the last days and months, the day and month buckets, the
// practice-day counts, the totals by name and the first and last dates. Each value is computed
// on its first read, with HistoryQueries from the events and the now the object was made with,
// and kept: the inputs never change, so neither do the values.
//
// History::statistics() hands out one object for its current events, day and zone, so the
// History tab's cards and the detail screens share every computation, and makes a new one once
// one of those changed. A screen that keeps its object keeps the values it was made with.
//
// The values of an item are those of History's queries for that item (computed over the item's
// events, which selecting first makes no difference to). Answers are selections of the events
// (EventList): nothing here copies an event.
//
// One thread (the main thread in the app): values are computed on first read, without a lock.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "model/DayOfEvents.h"
#include "model/EventList.h"
#include "model/HistoryQueries.h"
#include "model/MonthOfEvents.h"
#include "model/PracticeDayCounts.h"
#include "model/TimeRange.h"
#include "platform/foundation/Date.h"

namespace tarn {

class HistoryStatistics {
 public:
  using ItemFilter = HistoryQueries::ItemFilter;
  using NameTotals = std::vector<HistoryQueries::NameTotal>;

  /// The statistics of `events` (a history's counted events) at `now`, for `item` or all items.
  HistoryStatistics(EventList events, Date now, ItemFilter item);

  HistoryStatistics(const HistoryStatistics&) = delete;
  HistoryStatistics& operator=(const HistoryStatistics&) = delete;

  Date now() const { return now_; }
  const ItemFilter& item() const { return item_; }
  /// Whether these are the statistics of exactly `events` (the same list, not only equal
  /// events) on the day starting at `startOfToday` in the zone of `zoneGeneration`.
  bool isFor(const EventList& events, Date startOfToday, std::uint64_t zoneGeneration) const {
    return allEvents_.isSameListAs(events) && startOfToday_ == startOfToday && zoneGeneration_ == zoneGeneration;
  }

  /// The item's events (or all): History::eventsForExercise.
  const EventList& events();
  /// History::eventsInLastDays and eventsInLastMonths (any count).
  const EventList& eventsInLastDays(std::int64_t days);
  const EventList& eventsInLastMonths(std::int64_t months);
  /// History::dailyBuckets and monthlyBuckets (any count; none for all months).
  const std::vector<DayOfEvents>& dailyBuckets(std::int64_t days);
  const std::vector<MonthOfEvents>& monthlyBuckets(std::optional<std::int64_t> months);
  /// The minutes of each bucket of dailyBuckets(days) and monthlyBuckets(months), in their
  /// order: totalPracticeTime of its events. The charts' bars, summed once instead of at every
  /// drawing.
  const std::vector<std::int64_t>& dailyMinutes(std::int64_t days);
  const std::vector<std::int64_t>& monthlyMinutes(std::optional<std::int64_t> months);
  /// History::practiceDayCounts, firstEventDate and lastEventDate.
  const PracticeDayCounts& practiceDayCounts();
  std::optional<Date> firstEventDate();
  std::optional<Date> lastEventDate();
  /// HistoryQueries::totalsByName of eventsInLastDays(days) and of eventsInLastMonths(months).
  const NameTotals& totalsByNameInLastDays(std::int64_t days);
  const NameTotals& totalsByNameInLastMonths(std::int64_t months);
  /// HistoryQueries::totalsByName of the item's events (or all).
  const NameTotals& totalsByName();
  /// HistoryQueries::totalsByName of History::eventsInTimeRange(range).
  const NameTotals& totalsByNameInTimeRange(TimeRange range);

 private:
  const EventList allEvents_;
  const Date now_;
  const ItemFilter item_;
  const Date startOfToday_;
  const std::uint64_t zoneGeneration_;

  std::optional<EventList> events_;
  std::map<std::int64_t, EventList> lastDays_;
  std::map<std::int64_t, EventList> lastMonths_;
  std::map<std::int64_t, std::vector<DayOfEvents>> dailyBuckets_;
  std::map<std::optional<std::int64_t>, std::vector<MonthOfEvents>> monthlyBuckets_;
  std::map<std::int64_t, std::vector<std::int64_t>> dailyMinutes_;
  std::map<std::optional<std::int64_t>, std::vector<std::int64_t>> monthlyMinutes_;
  std::optional<PracticeDayCounts> practiceDayCounts_;
  std::optional<std::optional<Date>> firstEventDate_;
  std::optional<std::optional<Date>> lastEventDate_;
  std::map<std::int64_t, NameTotals> totalsInLastDays_;
  std::map<std::int64_t, NameTotals> totalsInLastMonths_;
  std::optional<NameTotals> totals_;
};

}  // namespace tarn
