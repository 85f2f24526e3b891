/*
 * The constructor runs every query and stores five ranked lists. After that, data() only picks the
 * list that matches the current range, and topExercise() reads the front of that list. Nothing
 * here fills the lists again, so a model keeps the rankings of the moment it was made.
 */
#include "history/TopExercisesDetailViewModel.h"

#include <cassert>
#include <utility>

#include "history/GreatestTimeRange.h"
#include "platform/foundation/Log.h"

namespace tarn {

TopExercisesDetailViewModel::TopExercisesDetailViewModel(std::shared_ptr<History> history, TimeRange timeRange)
    : history_(std::move(history)), timeRange_(this, timeRange) {
  log::console("TopExercisesDetailViewModel.init");
  assert(history_ && "the top-items screen needs the history store");
  // One statistics object answers all the queries, so the rankings and the greatest range describe
  // the same state of the history. The reference owns nothing and relies on the history keeping
  // that object while the constructor runs.
  HistoryStatistics& statistics = *history_->statistics();
  last7DaysData_.setWithoutPublishing(ChartData::rankedExerciseReports(statistics.totalsByNameInLastDays(7)));
  last30DaysData_.setWithoutPublishing(ChartData::rankedExerciseReports(statistics.totalsByNameInLastDays(30)));
  last90DaysData_.setWithoutPublishing(ChartData::rankedExerciseReports(statistics.totalsByNameInLastDays(90)));
  // Both windows have no end, so the difference is exactly the events before the 12 months.
  greatestTimeRange_ = tarn::greatestTimeRange(timeRange, statistics.eventsInLastMonths(History::kAllMonths).size() >
                                                              statistics.eventsInLastMonths(12).size());
  last12MonthsData_.setWithoutPublishing(ChartData::rankedExerciseReports(statistics.totalsByNameInLastMonths(12)));
  allMonthsData_.setWithoutPublishing(
      ChartData::rankedExerciseReports(statistics.totalsByNameInLastMonths(History::kAllMonths)));
}

const TopExercisesDetailViewModel::Reports& TopExercisesDetailViewModel::data() const {
  switch (timeRange_.get()) {
    case TimeRange::last7Days:
      return last7DaysData();
    case TimeRange::last30Days:
      return last30DaysData();
    case TimeRange::last90Days:
      return last90DaysData();
    case TimeRange::last12Months:
      return last12MonthsData();
    case TimeRange::allMonths:
      return allMonthsData();
  }
  // Reached only if the stored range is none of the five enumerators; it still gives a valid
  // reference.
  return last7DaysData();
}

std::optional<std::string> TopExercisesDetailViewModel::topExercise() const {
  const Reports& reports = data();
  if (reports.empty()) return std::nullopt;
  return reports.front().exercise;
}

}  // namespace tarn
