/*
 * Holds the chart rows of one fixed range and derives the card's texts from them. The constructor
 * and reload() both take the history's current statistics, build rows through the private
 * makeSessionsReports and remember which statistics object they used. Comparing that object on
 * reload avoids rebuilding and publishing equal rows. The total is summed again at each call, so
 * it follows the rows without being stored.
 */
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
  // With assertions enabled, a null history stops here, before it is dereferenced below.
  assert(history_ && "the overview needs the history store");
  const std::shared_ptr<HistoryStatistics> statistics = history_->statistics();
  sessionsReports_.setWithoutPublishing(makeSessionsReports(*statistics, timeRange_));
  madeFrom_ = statistics;
}

void PracticeTimeOverviewViewModel::reload() {
  const std::shared_ptr<HistoryStatistics> statistics = history_->statistics();
  // Compares object identity, not contents. Once the old statistics are released, lock() gives
  // null, so a new object at the same address cannot be mistaken for them.
  if (madeFrom_.lock() == statistics) return;  // the same events, day and zone: the same rows
  sessionsReports_ = makeSessionsReports(*statistics, timeRange_);
  madeFrom_ = statistics;
}

PracticeTimeOverviewViewModel::Reports PracticeTimeOverviewViewModel::makeSessionsReports(
    const History& history, TimeRange range) {
  return makeSessionsReports(*history.statistics(), range);
}

PracticeTimeOverviewViewModel::Reports PracticeTimeOverviewViewModel::makeSessionsReports(
    HistoryStatistics& statistics, TimeRange range) {
  switch (range) {
    case TimeRange::last7Days:
    case TimeRange::last30Days:
    case TimeRange::last90Days: {
      // The raw value of a day range is its number of days, so last30Days asks for 30. Buckets and
      // minutes must be requested with the same number to describe the same days.
      const std::int64_t days = rawValue(range);
      return ChartData::sessionsReports(statistics.dailyBuckets(days), statistics.dailyMinutes(days));
    }
    case TimeRange::last12Months:
      return ChartData::sessionsReports(statistics.monthlyBuckets(12), statistics.monthlyMinutes(12));
    case TimeRange::allMonths:
      return ChartData::sessionsReports(statistics.monthlyBuckets(std::nullopt), statistics.monthlyMinutes(std::nullopt));
  }
  return {};
}

std::string PracticeTimeOverviewViewModel::totalPracticeTimeText() const {
  const std::int64_t minutes = ChartData::totalMinutes(sessionsReports());
  // The formatter takes seconds: 125 minutes become 7500, shown as "2 hours, 5 minutes".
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
