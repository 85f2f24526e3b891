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
namespace {

bool hasPractice(const std::vector<HistoryEvent>& events) { return totalPracticeTime(events) > 0; }

}  // namespace

PracticeTimeDetailViewModel::PracticeTimeDetailViewModel(const Singletons& singletons,
                                                         std::optional<Exercise> exercise, TimeRange timeRange)
    : singletons_((log::console("PracticeTimeDetailViewModel.init"), singletons)),
      openedOn_(timeRange),
      timeRange_(this, timeRange) {
  const History& store = *history();
  last30DaysOfEvents_ = store.dailyBuckets(30, exercise);
  last7DaysOfEvents_.assign(last30DaysOfEvents_.begin(),
                            last30DaysOfEvents_.begin() + std::min<std::ptrdiff_t>(7, std::ssize(last30DaysOfEvents_)));
  last90DaysOfEvents_ = store.dailyBuckets(90, exercise);
  twelveMonthsOfEvents_ = store.monthlyBuckets(12, exercise);
  allMonthsOfEvents_ = store.monthlyBuckets(std::nullopt, exercise);
  countsOfPracticeDays_ = store.practiceDayCounts(exercise);
}

const std::vector<DayOfEvents>* PracticeTimeDetailViewModel::dayList() const {
  switch (timeRange()) {
    case TimeRange::last7Days:
      return &last7DaysOfEvents_;
    case TimeRange::last30Days:
      return &last30DaysOfEvents_;
    case TimeRange::last90Days:
      return &last90DaysOfEvents_;
    case TimeRange::last12Months:
    case TimeRange::allMonths:
      return nullptr;
  }
  return nullptr;
}

const std::vector<MonthOfEvents>* PracticeTimeDetailViewModel::monthList() const {
  switch (timeRange()) {
    case TimeRange::last7Days:
    case TimeRange::last30Days:
    case TimeRange::last90Days:
      return nullptr;
    case TimeRange::last12Months:
      return &twelveMonthsOfEvents_;
    case TimeRange::allMonths:
      return &allMonthsOfEvents_;
  }
  return nullptr;
}

std::vector<PracticeTimeDetailViewModel::DayRow> PracticeTimeDetailViewModel::dayRows() const {
  std::vector<DayRow> rows;
  const auto* days = dayList();
  if (days == nullptr) return rows;
  for (const DayOfEvents& day : *days) {
    if (!hasPractice(day.events)) continue;
    rows.push_back(DayRow{std::ssize(rows),
                          DateFormatters::numericShortDate().string(day.day) + ": " + formattedPracticeTime(day.events),
                          Uuid::random(), Destinations::FromPracticeTimeDetailView::day(day)});
  }
  return rows;
}

std::vector<PracticeTimeDetailViewModel::MonthRow> PracticeTimeDetailViewModel::monthRows() const {
  std::vector<MonthRow> rows;
  const auto* months = monthList();
  if (months == nullptr) return rows;
  for (const MonthOfEvents& month : *months) {
    if (!hasPractice(month.events)) continue;
    rows.push_back(MonthRow{std::ssize(rows),
                            DateFormatters::monthYear().string(month.month) + ": " + formattedPracticeTime(month.events),
                            Uuid::random(), Destinations::FromPracticeTimeDetailView::month(month)});
  }
  return rows;
}

PracticeTimeDetailViewModel::Reports PracticeTimeDetailViewModel::last7DaysReports() const {
  return ChartData::sessionsReports(last7DaysOfEvents_);
}
PracticeTimeDetailViewModel::Reports PracticeTimeDetailViewModel::last30DaysReports() const {
  return ChartData::sessionsReports(last30DaysOfEvents_);
}
PracticeTimeDetailViewModel::Reports PracticeTimeDetailViewModel::last90DaysReports() const {
  return ChartData::sessionsReports(last90DaysOfEvents_);
}
PracticeTimeDetailViewModel::Reports PracticeTimeDetailViewModel::last12MonthsReports() const {
  return ChartData::sessionsReports(twelveMonthsOfEvents_);
}
PracticeTimeDetailViewModel::Reports PracticeTimeDetailViewModel::allMonthsReports() const {
  return ChartData::sessionsReports(allMonthsOfEvents_);
}

PracticeTimeDetailViewModel::Reports PracticeTimeDetailViewModel::reports() const {
  switch (timeRange()) {
    case TimeRange::last7Days:
      return last7DaysReports();
    case TimeRange::last30Days:
      return last30DaysReports();
    case TimeRange::last90Days:
      return last90DaysReports();
    case TimeRange::last12Months:
      return last12MonthsReports();
    case TimeRange::allMonths:
      return allMonthsReports();
  }
  return {};
}

TimeRange PracticeTimeDetailViewModel::greatestTimeRange() const {
  return tarn::greatestTimeRange(openedOn_, allMonthsOfEvents_.size() >= 13);
}

std::vector<const std::vector<HistoryEvent>*> PracticeTimeDetailViewModel::currentBuckets() const {
  std::vector<const std::vector<HistoryEvent>*> buckets;
  if (const auto* days = dayList()) {
    for (const DayOfEvents& day : *days) buckets.push_back(&day.events);
  } else if (const auto* months = monthList()) {
    for (const MonthOfEvents& month : *months) buckets.push_back(&month.events);
  }
  return buckets;
}

std::int64_t PracticeTimeDetailViewModel::totalMinutes() const {
  std::int64_t total = 0;
  for (const auto* events : currentBuckets()) total = saturatingAdd(total, totalPracticeTime(*events));
  return total;
}

std::int64_t PracticeTimeDetailViewModel::periodCount() const {
  const auto buckets = currentBuckets();
  for (std::size_t position = buckets.size(); position > 0; --position) {
    if (!buckets[position - 1]->empty()) return static_cast<std::int64_t>(position);
  }
  return 0;
}

double PracticeTimeDetailViewModel::averageMinutes() const {
  const std::int64_t periods = periodCount();
  if (periods < 1) return 0;
  return static_cast<double>(totalMinutes()) / static_cast<double>(periods);
}

std::string PracticeTimeDetailViewModel::averageText() const {
  // Whole minutes, rounded half up: an average of 22.5 minutes reads "23m", not the "22m" the
  // formatter's truncation would give.
  const double minutes = std::floor(averageMinutes() + 0.5);
  return "Average: " + DurationFormatters::hoursMinutesAbbreviatedShared().string(minutes * 60).value_or("");
}

std::string PracticeTimeDetailViewModel::practiceDaysText() const {
  std::int64_t count = 0;
  switch (timeRange()) {
    case TimeRange::last7Days:
      count = countsOfPracticeDays_.days7;
      break;
    case TimeRange::last30Days:
      count = countsOfPracticeDays_.days30;
      break;
    case TimeRange::last90Days:
      count = std::count_if(last90DaysOfEvents_.begin(), last90DaysOfEvents_.end(),
                            [](const DayOfEvents& day) { return !day.events.empty(); });
      break;
    case TimeRange::last12Months:
      count = countsOfPracticeDays_.days365;
      break;
    case TimeRange::allMonths:
      count = countsOfPracticeDays_.allTime;
      break;
  }
  return std::to_string(count) + " days";
}

}  // namespace tarn
