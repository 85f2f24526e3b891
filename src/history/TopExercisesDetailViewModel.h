// TopExercisesDetailViewModel: the model of the "Most Practiced" screen: every item ranked by
// its minutes in each of the five ranges, all computed when the model is made; the screen's
// picker only chooses which ranking is shown (timeRange), and runs no query.
//
// Windows: last7Days, last30Days and last90Days the days; last12Months the current calendar
// month and the 11 before it (the top-items card counts 365 days instead); allMonths the whole
// history. Each ranking holds one report per item name (ChartData::rankedExerciseReports), with
// its own fresh ids, and no cut.
//
// greatestTimeRange is allMonths when the history holds an event older than the 12-month window
// or when the screen was opened on allMonths (so a screen showing allMonths always offers that
// segment), else last12Months: the rule of GreatestTimeRange.h, shared with the practice-time
// detail. Made once per opened screen by the Coordinator; the range is not
// stored. Writes "TopExercisesDetailViewModel.init" when made. Main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/ChartData.h"
#include "model/History.h"
#include "model/TimeRange.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace tarn {

class TopExercisesDetailViewModel final : public ObservableObject {
 public:
  using Reports = std::vector<ChartData::ExerciseReportOverTime>;

  /// Requires: `history` is not null.
  TopExercisesDetailViewModel(std::shared_ptr<History> history, TimeRange timeRange);

  /// The ranking of the current range.
  const Reports& data() const;
  /// The first report's item of data(); none when data() is empty.
  std::optional<std::string> topExercise() const;
  TimeRange greatestTimeRange() const { return greatestTimeRange_; }

  TimeRange timeRange() const { return timeRange_.get(); }
  /// Publishes the range; nothing else happens.
  void setTimeRange(TimeRange range) { timeRange_ = range; }
  const Published<TimeRange>& timeRangeProperty() const { return timeRange_; }

  const Reports& last7DaysData() const { return last7DaysData_.get(); }
  const Reports& last30DaysData() const { return last30DaysData_.get(); }
  const Reports& last90DaysData() const { return last90DaysData_.get(); }
  const Reports& last12MonthsData() const { return last12MonthsData_.get(); }
  const Reports& allMonthsData() const { return allMonthsData_.get(); }

 private:
  Published<Reports> last7DaysData_{this};
  Published<Reports> last30DaysData_{this};
  Published<Reports> last90DaysData_{this};
  Published<Reports> last12MonthsData_{this};
  Published<Reports> allMonthsData_{this};
  std::shared_ptr<History> history_;
  Published<TimeRange> timeRange_;
  TimeRange greatestTimeRange_ = TimeRange::last12Months;
};

}  // namespace tarn
