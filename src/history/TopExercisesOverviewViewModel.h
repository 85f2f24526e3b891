// TopExercisesOverviewViewModel: the model of the History tab's second card, "You most
// practiced": the item with the most minutes in the tab's range and at most five items ranked by
// minutes (ChartData::rankedExerciseReports over the range's window of all items).
//
// Windows: last7Days, last30Days and last90Days the days; last12Months the last 365 days (not
// twelve calendar months; the detail screen counts calendar months); allMonths the whole history.
//
// There is no empty state: make() gives no model when the window holds no event, and the tab
// then shows no card. refresh() recomputes later on the main queue; a refresh that finds no event
// keeps what is shown, and so does one that finds the history's statistics still the ones the
// shown rows were made from (the same events, day and zone: the same rows). Made at each drawing of the History list; holds no subscription.
// Writes "TopExercisesOverviewViewModel.init" first whenever make() is called, also when it
// then gives no model. Main thread; held by a shared_ptr (the refresh holds it weakly).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "history/ChartData.h"
#include "model/History.h"
#include "model/TimeRange.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace tarn {

class TopExercisesOverviewViewModel final : public ObservableObject,
                                            public std::enable_shared_from_this<TopExercisesOverviewViewModel> {
 public:
  using Reports = std::vector<ChartData::ExerciseReportOverTime>;
  static constexpr std::size_t kMaximumReports = 5;

  /// The model, or null when no event lies in `timeRange`'s window. Requires: `history` is not null.
  [[nodiscard]] static std::shared_ptr<TopExercisesOverviewViewModel> make(std::shared_ptr<History> history,
                                                                           TimeRange timeRange);

  /// One to five reports, most minutes first.
  const Reports& data() const { return data_.get(); }
  Publisher<Reports> dataPublisher() const { return data_.publisher(); }
  /// The name of data()'s first report.
  const std::string& topExercise() const { return topExercise_.get(); }
  Publisher<std::string> topExercisePublisher() const { return topExercise_.publisher(); }
  TimeRange timeRange() const { return timeRange_; }

  /// Posts the recomputation to the main queue (also when called there, so it runs after the
  /// current job). When it runs: nothing if the model is gone or the history's statistics are
  /// the ones the shown rows were made from; else, with events in the window, data and then
  /// topExercise are assigned (each publishes); without, nothing changes.
  void refresh();

  /// The top item's name and the first five ranked reports; none when the window is empty.
  static std::optional<std::pair<std::string, Reports>> computeTopExercises(const History& history,
                                                                           TimeRange timeRange);

 private:
  struct Token {};

 public:
  /// Use make(). Requires: `top` holds at least one report.
  TopExercisesOverviewViewModel(Token, std::shared_ptr<History> history, TimeRange timeRange,
                                std::pair<std::string, Reports> top);

 private:
  std::shared_ptr<History> history_;
  const TimeRange timeRange_;
  Published<Reports> data_{this};
  Published<std::string> topExercise_{this};
  // The statistics the shown rows were made from; held weakly, the history keeps the current ones.
  std::weak_ptr<HistoryStatistics> madeFrom_;
};

}  // namespace tarn
