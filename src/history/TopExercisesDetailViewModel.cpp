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
  const History& store = *history_;
  last7DaysData_.setWithoutPublishing(ChartData::rankedExerciseReports(store.eventsInLastDays(7)));
  last30DaysData_.setWithoutPublishing(ChartData::rankedExerciseReports(store.eventsInLastDays(30)));
  last90DaysData_.setWithoutPublishing(ChartData::rankedExerciseReports(store.eventsInLastDays(90)));
  const History::List twelveMonths = store.eventsInLastMonths(12);
  const History::List allMonths = store.eventsInLastMonths(History::kAllMonths);
  // Both windows have no end, so the difference is exactly the events before the 12 months.
  greatestTimeRange_ = tarn::greatestTimeRange(timeRange, allMonths.size() > twelveMonths.size());
  last12MonthsData_.setWithoutPublishing(ChartData::rankedExerciseReports(twelveMonths));
  allMonthsData_.setWithoutPublishing(ChartData::rankedExerciseReports(allMonths));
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
  return last7DaysData();
}

std::optional<std::string> TopExercisesDetailViewModel::topExercise() const {
  const Reports& reports = data();
  if (reports.empty()) return std::nullopt;
  return reports.front().exercise;
}

}  // namespace tarn
