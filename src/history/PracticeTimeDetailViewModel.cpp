/*
 * Turns the statistics taken at construction into what the screen shows for the current range.
 * dayList and monthList split the ranges into two kinds: for a given range one returns a list and
 * the other null. derived() branches on that, builds reports, rows, total and period count in a
 * single pass and keeps them in a map by range. The row, total and average methods read through
 * it, so going back to an earlier range costs a lookup.
 */
#include "history/PracticeTimeDetailViewModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "history/GreatestTimeRange.h"
#include "model/DateFormats.h"
#include "model/DateFormatters.h"
#include "model/DurationFormatters.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SaturatingArithmetic.h"

namespace tarn {
// The comma expression logs first and then yields the parameter, so singletons_ refers to the
// caller's object. Members are initialised in declaration order, which is why singletons_ is
// already bound when statistics_ calls history().
PracticeTimeDetailViewModel::PracticeTimeDetailViewModel(const Singletons& singletons,
                                                         std::optional<Exercise> exercise, TimeRange timeRange)
    : singletons_((log::console("PracticeTimeDetailViewModel.init"), singletons)),
      openedOn_(timeRange),
      timeRange_(this, timeRange),
      statistics_(history()->statistics(exercise)) {
  const std::vector<DayOfEvents>& thirtyDays = statistics_->dailyBuckets(30);
  // The days are copied because dayList returns a pointer to a whole vector, which a slice of the
  // 30-day list is not. The minimum keeps the end iterator inside a shorter list: four days give
  // four entries.
  last7DaysOfEvents_.assign(thirtyDays.begin(), thirtyDays.begin() + std::min<std::ptrdiff_t>(7, std::ssize(thirtyDays)));
}

const std::vector<DayOfEvents>* PracticeTimeDetailViewModel::dayList(TimeRange range) const {
  switch (range) {
    case TimeRange::last7Days:
      return &last7DaysOfEvents_;
    case TimeRange::last30Days:
      return &last30DaysOfEvents();
    case TimeRange::last90Days:
      return &last90DaysOfEvents();
    case TimeRange::last12Months:
    case TimeRange::allMonths:
      return nullptr;
  }
  return nullptr;
}

const std::vector<MonthOfEvents>* PracticeTimeDetailViewModel::monthList(TimeRange range) const {
  switch (range) {
    case TimeRange::last7Days:
    case TimeRange::last30Days:
    case TimeRange::last90Days:
      return nullptr;
    case TimeRange::last12Months:
      return &twelveMonthsOfEvents();
    case TimeRange::allMonths:
      return &allMonthsOfEvents();
  }
  return nullptr;
}

// The returned reference stays valid while other ranges are added, since a std::map does not move
// its elements. This const method fills the mutable map without a lock, so it must stay on one
// thread.
const PracticeTimeDetailViewModel::Derived& PracticeTimeDetailViewModel::derived(TimeRange range) const {
  if (auto known = derived_.find(range); known != derived_.end()) return known->second;
  Derived made;
  // Reports, the total and the period count over the buckets, newest first; the period count
  // runs from the newest bucket to the oldest one holding an event.
  const auto addBucket = [&made](Date date, const EventList& events, std::optional<std::int64_t> minutes = std::nullopt) {
    // Months arrive with their minutes already summed, while days pass none and leave the report
    // to work from the events.
    made.reports.push_back(minutes ? ChartData::SessionsReport::make(date, events, *minutes)
                                   : ChartData::SessionsReport::make(date, events));
    // The sum stops at the type's limit, because signed overflow would be undefined behaviour.
    made.totalMinutes = saturatingAdd(made.totalMinutes, made.reports.back().minutes());
    // With events in buckets 1, 2 and 5 of 7, the count becomes 1, 2 and then 5, and the two empty
    // buckets after that leave it at 5.
    if (!events.empty()) made.periodCount = std::ssize(made.reports);
  };
  if (const auto* days = dayList(range)) {
    made.reports.reserve(days->size());
    for (const DayOfEvents& day : *days) {
      addBucket(day.day, day.events);
      // The report is already in the list, so the day keeps its place in the reports and only its
      // row is left out. Row indexes therefore count rows, not days: practice on the first and
      // third day gives 0 and 1.
      if (made.reports.back().minutes() <= 0) continue;  // no practice that day
      made.rows.push_back(Row{std::ssize(made.rows),
                              DateFormatters::numericShortDate().string(day.day) + ": " +
                                  formattedPracticeTime(made.reports.back().minutes()),
                              Uuid::random(), Destinations::FromPracticeTimeDetailView::day(day)});
    }
  } else if (const auto* months = monthList(range)) {
    // The months' minutes are summed once with the statistics (all months reach every event).
    const std::vector<std::int64_t>& minutes =
        statistics_->monthlyMinutes(range == TimeRange::allMonths ? std::nullopt : std::optional<std::int64_t>(12));
    made.reports.reserve(months->size());
    for (std::size_t at = 0; at < months->size(); ++at) {
      const MonthOfEvents& month = (*months)[at];
      // Minutes are matched to months by position, so both lists must cover the same window: no
      // limit for allMonths and 12 otherwise, as in monthList.
      addBucket(month.month, month.events, minutes[at]);
      if (made.reports.back().minutes() <= 0) continue;
      made.rows.push_back(Row{std::ssize(made.rows),
                              DateFormatters::monthYear().string(month.month) + ": " +
                                  formattedPracticeTime(made.reports.back().minutes()),
                              Uuid::random(), Destinations::FromPracticeTimeDetailView::month(month)});
    }
  }
  return derived_.emplace(range, std::move(made)).first->second;
}

const std::vector<PracticeTimeDetailViewModel::DayRow>& PracticeTimeDetailViewModel::dayRows() const {
  static const std::vector<DayRow> none;
  const TimeRange range = timeRange();
  // The check keeps month rows from being returned here, as both kinds share one rows field. The
  // static empty vector gives the other case a reference that outlives the call.
  return dayList(range) != nullptr ? derived(range).rows : none;
}

const std::vector<PracticeTimeDetailViewModel::MonthRow>& PracticeTimeDetailViewModel::monthRows() const {
  static const std::vector<MonthRow> none;
  const TimeRange range = timeRange();
  return monthList(range) != nullptr ? derived(range).rows : none;
}

TimeRange PracticeTimeDetailViewModel::greatestTimeRange() const {
  // Twelve months already fit in last12Months, so the longer range adds something only from the
  // thirteenth.
  return tarn::greatestTimeRange(openedOn_, allMonthsOfEvents().size() >= 13);
}

std::int64_t PracticeTimeDetailViewModel::totalMinutes() const { return derived(timeRange()).totalMinutes; }

std::int64_t PracticeTimeDetailViewModel::periodCount() const { return derived(timeRange()).periodCount; }

double PracticeTimeDetailViewModel::averageMinutes() const {
  const std::int64_t periods = periodCount();
  // Avoids dividing by zero. The divisor counts empty periods in between too: 60 minutes spread
  // over buckets 1 and 4 average 15, not 30.
  if (periods < 1) return 0;
  return static_cast<double>(totalMinutes()) / static_cast<double>(periods);
}

std::string PracticeTimeDetailViewModel::averageText() const {
  // Whole minutes, rounded half up: an average of 22.5 minutes reads "23m", not the "22m" the
  // formatter's truncation would give.
  const double minutes = std::floor(averageMinutes() + 0.5);
  // The formatter takes seconds, hence the factor of 60; if it gives no text, the label stands
  // alone.
  return "Average: " + DurationFormatters::hoursMinutesAbbreviatedShared().string(minutes * 60).value_or("");
}

std::string PracticeTimeDetailViewModel::practiceDaysText() const {
  std::int64_t count = 0;
  switch (timeRange()) {
    case TimeRange::last7Days:
      count = countsOfPracticeDays().days7;
      break;
    case TimeRange::last30Days:
      count = countsOfPracticeDays().days30;
      break;
    case TimeRange::last90Days:
      // Tests for events, not minutes, so a day whose events sum to 0 minutes counts here although
      // dayRows() has no row for it.
      count = std::count_if(last90DaysOfEvents().begin(), last90DaysOfEvents().end(),
                            [](const DayOfEvents& day) { return !day.events.empty(); });
      break;
    case TimeRange::last12Months:
      count = countsOfPracticeDays().days365;
      break;
    case TimeRange::allMonths:
      count = countsOfPracticeDays().allTime;
      break;
  }
  return std::to_string(count) + " days";
}

}  // namespace tarn
