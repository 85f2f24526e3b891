#include "history/PracticeTimeOverviewViewModel.h"

#include <cassert>
#include <optional>
#include <utility>

#include "model/DurationFormatters.h"
#include "platform/foundation/Log.h"

namespace tarn {

PracticeTimeOverviewViewModel::PracticeTimeOverviewViewModel(std::shared_ptr<History> history,
                                                             TimeRange timeRange)
    : history_(std::move(history)), timeRange_(timeRange) {
  log::console("PracticeTimeOverviewViewModel.init");
  assert(history_ && "the overview needs the history store");
  madeFrom_ = history_->statistics();
  sessionsReports_.setWithoutPublishing(makeSessionsReports(*history_, timeRange_));
}

void PracticeTimeOverviewViewModel::reload() {
  // The rows come from the statistics alone: the same statistics give the same rows, which
  // stay (with their ids) instead of being made and published again.
  std::shared_ptr<HistoryStatistics> statistics = history_->statistics();
  if (statistics == madeFrom_) return;
  madeFrom_ = std::move(statistics);
  sessionsReports_ = makeSessionsReports(*history_, timeRange_);
}

PracticeTimeOverviewViewModel::Reports PracticeTimeOverviewViewModel::makeSessionsReports(
    const History& history, TimeRange range) {
  switch (range) {
    case TimeRange::last7Days:
    case TimeRange::last30Days:
    case TimeRange::last90Days:
      return ChartData::sessionsReports(history.statistics()->dailyBuckets(rawValue(range)));
    case TimeRange::last12Months:
      return ChartData::sessionsReports(history.statistics()->monthlyBuckets(12));
    case TimeRange::allMonths:
      return ChartData::sessionsReports(history.statistics()->monthlyBuckets(std::nullopt));
  }
  return {};
}

std::string PracticeTimeOverviewViewModel::totalPracticeTimeText() const {
  const std::int64_t minutes = ChartData::totalMinutes(sessionsReports());
  return DurationFormatters::hoursMinutesFull().string(static_cast<double>(minutes) * 60.0).value_or("");
}

std::string PracticeTimeOverviewViewModel::headline() const {
  const auto overTheLast = [](const char* period) {
    return std::string("Over the last ") + period + " you've practiced";
  };
  switch (timeRange_) {
    case TimeRange::last7Days:
      return overTheLast("week");
    case TimeRange::last30Days:
      return overTheLast("month");
    case TimeRange::last90Days:
      return overTheLast("90 days");
    case TimeRange::last12Months:
      return overTheLast("year");
    case TimeRange::allMonths:
      return "In total, you've practiced";
  }
  return {};
}

}  // namespace tarn
