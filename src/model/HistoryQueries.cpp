/*
 * Answers questions about a list of events by going through it event by event: the filtered
 * queries ask ItemSelection which events count, then add their indexes to an EventList::Picker or
 * update a running value. The day and month windows differ only in their start and share
 * eventsFrom; the buckets share pickIntoBuckets, then add the empty periods themselves. Grouping
 * by name takes group numbers and their order from NameGroups. No pass relies on the events being
 * sorted by date, so none stops early.
 */
#include "model/HistoryQueries.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "model/CalendarKeys.h"
#include "model/DateFormats.h"
#include "model/NameGroups.h"
#include "model/NameMatcher.h"
#include "platform/foundation/SaturatingArithmetic.h"

namespace tarn {
namespace {

// The selection "for an item": every event when no item is given, else those with its name.
// Events of one spelling often follow each other, so the last answer is kept.
class ItemSelection {
 public:
  // Without an item the matcher stays empty, which selects() reads as "every event". An item with
  // an empty name still gets a matcher.
  explicit ItemSelection(const HistoryQueries::ItemFilter& item) {
    if (item) matcher_.emplace(item->name);
  }
  bool selectsAll() const { return !matcher_; }
  bool selects(const HistoryEvent& event) {
    if (!matcher_) return true;
    const std::string_view spelling = event.exerciseName;
    // The flag matters for a first event with an empty name: it would equal the default
    // lastSpelling_ and be refused without asking the matcher.
    if (hasLast_ && spelling == lastSpelling_) return lastAnswer_;
    hasLast_ = true;
    lastSpelling_ = spelling;
    lastAnswer_ = matcher_->matches(spelling);
    return lastAnswer_;
  }

 private:
  std::optional<NameMatcher> matcher_;
  bool hasLast_ = false;
  // Views the name of the last event asked about, so the events must outlive the selection.
  std::string_view lastSpelling_;
  bool lastAnswer_ = false;
};

// The events of `events` dated at or after `start` and selected for `item`.
EventList eventsFrom(const EventList& events, Date start, const HistoryQueries::ItemFilter& item) {
  ItemSelection selection(item);
  EventList::Picker picked(events);
  for (std::size_t index = 0; index < events.size(); ++index) {
    const HistoryEvent& event = events[index];
    // The date goes first: events before the window never cost a name comparison.
    if (event.date >= start && selection.selects(event)) picked.add(index);
  }
  return picked.take();
}

// The selected events from `start` on, picked into buckets keyed by `bucketOf` (the start of an
// event's day or month). An event usually falls in the bucket of the one before it, so that
// bucket is kept at hand instead of looked up again.
template <typename BucketOf>
std::map<Date, EventList::Picker> pickIntoBuckets(const EventList& events, Date start,
                                                  const HistoryQueries::ItemFilter& item, BucketOf bucketOf) {
  ItemSelection selection(item);
  std::map<Date, EventList::Picker> buckets;
  // Stays valid while more buckets are added, since inserting into a std::map does not move its
  // elements.
  EventList::Picker* lastBucket = nullptr;
  std::optional<Date> lastKey;
  for (std::size_t index = 0; index < events.size(); ++index) {
    const HistoryEvent& event = events[index];
    if (event.date < start || !selection.selects(event)) continue;
    const Date key = bucketOf(event.date);
    if (!lastKey || *lastKey != key) {
      // A key seen before gives back its existing picker: for events of days A, B, A the third
      // joins the first in A, still in list order.
      lastBucket = &buckets.try_emplace(key, events).first->second;
      lastKey = key;
    }
    lastBucket->add(index);
  }
  // Holds only periods with a selected event; the callers add the empty ones.
  return buckets;
}

}  // namespace

EventList HistoryQueries::eventsForExercise(const EventList& events, const ItemFilter& item) {
  if (!item) return events;
  ItemSelection selection(item);
  EventList::Picker picked(events);
  for (std::size_t index = 0; index < events.size(); ++index) {
    if (selection.selects(events[index])) picked.add(index);
  }
  return picked.take();
}

EventList HistoryQueries::eventsInLastDays(const EventList& events, Date now, std::int64_t days,
                                           const ItemFilter& item) {
  // Today is one of the days, hence the 1 taken off: 7 days start 6 days ago. Raising negative
  // counts to 0 first makes -5 act like 0, which starts tomorrow and so leaves only events dated
  // from then on.
  return eventsFrom(events, startOfDay(saturatingSubtract(std::max<std::int64_t>(days, 0), 1), now), item);
}

EventList HistoryQueries::eventsInLastMonths(const EventList& events, Date now, std::int64_t months,
                                             const ItemFilter& item) {
  // As with days, the current month counts: 1 starts at this month's first day, and 12 asked in
  // March starts in April of the year before.
  return eventsFrom(events, startOfMonth(saturatingSubtract(std::max<std::int64_t>(months, 0), 1), now), item);
}

EventList HistoryQueries::eventsInTimeRange(const EventList& events, Date now, TimeRange range,
                                            const ItemFilter& item) {
  switch (range) {
    case TimeRange::last7Days: return eventsInLastDays(events, now, 7, item);
    case TimeRange::last30Days: return eventsInLastDays(events, now, 30, item);
    case TimeRange::last90Days: return eventsInLastDays(events, now, 90, item);
    case TimeRange::last12Months: return eventsInLastMonths(events, now, 12, item);
    case TimeRange::allMonths: return eventsForExercise(events, item);
  }
  // Reached only by a value that no case names; it is answered like allMonths.
  return eventsForExercise(events, item);
}

std::optional<Date> HistoryQueries::firstEventDate(const EventList& events, const ItemFilter& item) {
  ItemSelection selection(item);
  std::optional<Date> first;
  for (const HistoryEvent& event : events) {
    if (!selection.selects(event)) continue;
    if (!first || event.date < *first) first = event.date;
  }
  return first;
}

std::optional<Date> HistoryQueries::lastEventDate(const EventList& events, const ItemFilter& item) {
  ItemSelection selection(item);
  std::optional<Date> last;
  for (const HistoryEvent& event : events) {
    if (!selection.selects(event)) continue;
    // There is no upper limit at the present, so a future-dated event can be the answer.
    if (!last || event.date > *last) last = event.date;
  }
  return last;
}

PracticeDayCounts HistoryQueries::practiceDayCounts(const EventList& events, Date now, const ItemFilter& item) {
  // Each start lies one day less back than its window is long, because today is one of the days: 6
  // for 7, 29 for 30, 364 for 365.
  const Date start7 = startOfDay(6, now);
  const Date start30 = startOfDay(29, now);
  const Date start365 = startOfDay(364, now);
  CalendarKeys& keys = CalendarKeys::forCurrentThread();
  ItemSelection selection(item);
  // Keyed by the start of the day, so events of one day count once even when they are apart in the
  // list. Two events today and one 10 days ago give 1 for 7 days and 2 for each of the others.
  std::unordered_set<double> days7, days30, days365, all;
  std::optional<double> lastDay;
  for (const HistoryEvent& event : events) {
    if (!selection.selects(event)) continue;
    const double day = keys.startOfDay(event.date).secondsSinceReferenceDate;
    // Events recorded one after another mostly share their day, which is counted already (the
    // windows start at day boundaries, so a day is wholly in or out of each).
    if (lastDay && *lastDay == day) continue;
    lastDay = day;
    all.insert(day);
    if (event.date >= start365) days365.insert(day);
    if (event.date >= start30) days30.insert(day);
    if (event.date >= start7) days7.insert(day);
  }
  return PracticeDayCounts{static_cast<std::int64_t>(days7.size()), static_cast<std::int64_t>(days30.size()),
                           static_cast<std::int64_t>(days365.size()), static_cast<std::int64_t>(all.size())};
}

std::vector<DayOfEvents> HistoryQueries::dailyBuckets(const EventList& events, Date now, std::int64_t days,
                                                      const ItemFilter& item) {
  const std::int64_t count = std::clamp<std::int64_t>(days, 0, kMaxBucketDays);
  // For a count of 0 this is the start of tomorrow, so future-dated events still get their
  // buckets.
  const Date start = startOfDay(count - 1, now);
  CalendarKeys& keys = CalendarKeys::forCurrentThread();
  std::map<Date, EventList::Picker> byDay =
      pickIntoBuckets(events, start, item, [&keys](Date date) { return keys.startOfDay(date); });
  // Adds the days without events; try_emplace leaves a filled day alone. This works only because
  // both startOfDay functions give the same Date for a day: otherwise it would be listed twice.
  // Days after today come on top of the count, but only where they have events.
  for (std::int64_t daysAgo = 0; daysAgo < count; ++daysAgo) byDay.try_emplace(startOfDay(daysAgo, now), events);
  std::vector<DayOfEvents> buckets;
  buckets.reserve(byDay.size());
  // The map runs from oldest to newest, so walking it backwards puts the newest day first.
  for (auto entry = byDay.rbegin(); entry != byDay.rend(); ++entry) {
    buckets.push_back(DayOfEvents{entry->first, entry->second.take()});
  }
  return buckets;
}

std::vector<MonthOfEvents> HistoryQueries::monthlyBuckets(const EventList& events, Date now,
                                                          std::optional<std::int64_t> months, const ItemFilter& item) {
  // No count becomes kAllMonths, but `months` itself still decides below how the gaps are filled.
  const std::int64_t count = months ? std::clamp<std::int64_t>(*months, 0, kAllMonths) : kAllMonths;
  const Date start = startOfMonth(count - 1, now);
  CalendarKeys& keys = CalendarKeys::forCurrentThread();
  std::map<Date, EventList::Picker> byMonth =
      pickIntoBuckets(events, start, item, [&keys](Date date) { return keys.startOfMonth(date); });
  // Without a selected event there are no buckets at all, even for a given count; dailyBuckets, by
  // contrast, still lists its empty days.
  if (byMonth.empty()) return {};
  const Date earliest = byMonth.begin()->first;
  for (std::int64_t monthsAgo = 0; monthsAgo < count; ++monthsAgo) {
    const Date month = startOfMonth(monthsAgo, now);
    if (months) {
      // A given count lists all its months, also those before the first event.
      byMonth.try_emplace(month, events);
    } else if (month > earliest) {
      // For all months only the gaps after the earliest event's month are filled: with events in
      // January and April, asked in April, this adds March and February and stops at January.
      byMonth.try_emplace(month, events);
    } else {
      break;  // Every later step is earlier still.
    }
  }
  std::vector<MonthOfEvents> buckets;
  buckets.reserve(byMonth.size());
  for (auto entry = byMonth.rbegin(); entry != byMonth.rend(); ++entry) {
    buckets.push_back(MonthOfEvents{entry->first, entry->second.take()});
  }
  return buckets;
}

std::vector<ExerciseRun> HistoryQueries::groupedByExerciseRuns(const EventList& events) {
  // A stable sort by name followed by folding equal names gives one run per name, in name
  // order, each holding its events in input order, named like its first event. The same result
  // is had by finding each event's name once, sorting the few names, and picking every event
  // straight into its run.
  NameGroups names;
  std::vector<std::uint32_t> groupOf(events.size());
  for (std::size_t index = 0; index < events.size(); ++index) groupOf[index] = names.groupOf(events[index].exerciseName);
  const std::vector<std::uint32_t> order = names.canonicalOrder();
  std::vector<std::uint32_t> runOf(order.size());
  // One picker per run, each a copy of the same empty picker over `events`.
  std::vector<EventList::Picker> picked(order.size(), EventList::Picker(events));
  // Turns the order around, from "group at this position" to "position of this group": order {2,
  // 0, 1} gives runOf {1, 2, 0}. Each event then finds its run in two lookups.
  for (std::uint32_t position = 0; position < order.size(); ++position) runOf[order[position]] = position;
  for (std::size_t index = 0; index < events.size(); ++index) picked[runOf[groupOf[index]]].add(index);
  std::vector<ExerciseRun> runs;
  runs.reserve(order.size());
  for (std::uint32_t position = 0; position < order.size(); ++position) {
    runs.push_back(ExerciseRun{names.groups()[order[position]].name, picked[position].take()});
  }
  return runs;
}

std::vector<HistoryQueries::NameTotal> HistoryQueries::totalsByName(const EventList& events) {
  NameGroups names;
  std::vector<NameTotal> byGroup;
  for (const HistoryEvent& event : events) {
    const std::uint32_t group = names.groupOf(event.exerciseName);
    // Relies on NameGroups numbering new names 0, 1, 2 and so on as they first appear, so that a
    // new group's number equals the size of byGroup. The latest date starts from this event's own,
    // not from a default Date that could be later than the real ones.
    if (group == byGroup.size()) byGroup.push_back(NameTotal{{}, 0, event.date});
    NameTotal& total = byGroup[group];
    // Runs for a group's first event too, whose total starts at 0: A 10, B 5, A 20 gives A 30 and
    // B 5.
    total.minutes = saturatingAdd(total.minutes, event.practiceTime);
    if (event.date > total.latest) total.latest = event.date;
  }
  std::vector<NameTotal> totals;
  totals.reserve(byGroup.size());
  for (const std::uint32_t group : names.canonicalOrder()) {
    // The name is set before the entry is moved out; moving is possible because each group comes
    // up once in the order.
    byGroup[group].name = names.groups()[group].name;
    totals.push_back(std::move(byGroup[group]));
  }
  return totals;
}

}  // namespace tarn
