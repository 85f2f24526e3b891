// HistoryQueries: the history's queries as functions of a list of events and of "now". History's
// query members answer them for its counted events and its clock's now; the statistics
// (HistoryStatistics) answer them for the events and the now they were made with. Every answer
// that lists events is a selection of the given list (EventList): no query copies an event.
//
// The rules are History's (see History.h): days and months are calendar days and months of the
// default time zone; a window has a start and no end (future-dated events are in every window);
// a negative day or month count counts as 0; "for an item" selects events by the item's name
// (canonical equivalence, the id plays no part), none means every item. Each query scans the
// list once and gets the day and month of each event from CalendarKeys, so its answer is the one
// the calendar gives event by event.
//
// Any thread, one call at a time per thread: they use the calling thread's CalendarKeys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/DayOfEvents.h"
#include "model/EventList.h"
#include "model/Exercise.h"
#include "model/ExerciseRun.h"
#include "model/MonthOfEvents.h"
#include "model/PracticeDayCounts.h"
#include "model/TimeRange.h"
#include "platform/foundation/Date.h"

namespace tarn {

struct HistoryQueries {
  HistoryQueries() = delete;

  /// An optional item: none selects the events of every item.
  using ItemFilter = std::optional<Exercise>;
  /// The month count that stands for "all months".
  static constexpr std::int64_t kAllMonths = 10000;
  /// dailyBuckets answers at most this many days (a century); larger counts count as this.
  static constexpr std::int64_t kMaxBucketDays = 36600;

  /// The events of `events` named like `item`, or all of them.
  static EventList eventsForExercise(const EventList& events, const ItemFilter& item);
  /// Events dated at or after the start of the calendar day n - 1 days before the day of `now`.
  static EventList eventsInLastDays(const EventList& events, Date now, std::int64_t days, const ItemFilter& item);
  /// Events dated at or after the start of the month n - 1 months before the month of `now`.
  static EventList eventsInLastMonths(const EventList& events, Date now, std::int64_t months,
                                      const ItemFilter& item);
  /// last7Days, last30Days, last90Days: the days; last12Months: 12 months; allMonths: all.
  static EventList eventsInTimeRange(const EventList& events, Date now, TimeRange range, const ItemFilter& item);
  /// The earliest (latest) date of the matching events; none when there is none.
  static std::optional<Date> firstEventDate(const EventList& events, const ItemFilter& item);
  static std::optional<Date> lastEventDate(const EventList& events, const ItemFilter& item);
  /// Distinct calendar days with a matching event in the last 7, 30 and 365 days and in all.
  static PracticeDayCounts practiceDayCounts(const EventList& events, Date now, const ItemFilter& item);
  /// History::dailyBuckets.
  static std::vector<DayOfEvents> dailyBuckets(const EventList& events, Date now, std::int64_t days,
                                               const ItemFilter& item);
  /// History::monthlyBuckets.
  static std::vector<MonthOfEvents> monthlyBuckets(const EventList& events, Date now,
                                                   std::optional<std::int64_t> months, const ItemFilter& item);
  /// History::groupedByExerciseRuns.
  static std::vector<ExerciseRun> groupedByExerciseRuns(const EventList& events);

  /// One name of a list of events, named like its first event: the sum of its events' minutes
  /// (saturating) and the latest of their dates; the element of totalsByName.
  struct NameTotal {
    std::string name;
    std::int64_t minutes = 0;
    Date latest;
    friend bool operator==(const NameTotal&, const NameTotal&) = default;
  };
  /// One entry per name of `events` (canonical equivalence), ordered and named as the runs of
  /// groupedByExerciseRuns, with the minutes of its events; nothing for an empty list.
  static std::vector<NameTotal> totalsByName(const EventList& events);
};

}  // namespace tarn
