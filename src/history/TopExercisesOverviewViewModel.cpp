/*
 * Both make() and refresh() go through computeTopExercises(), which picks the statistics window,
 * ranks its totals and cuts the list. make() turns an empty result into a null model, while
 * refresh() leaves the model as it was. The weak pointer to the statistics last used lets
 * refresh() skip work when the history still has the same object.
 */
#include "history/TopExercisesOverviewViewModel.h"

#include <cassert>

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"

namespace tarn {
namespace {

// The window's totals by name, from the history's statistics.
const HistoryStatistics::NameTotals& totalsInWindow(const History& history, TimeRange timeRange) {
  HistoryStatistics& statistics = *history.statistics();
  switch (timeRange) {
    case TimeRange::last7Days:
    case TimeRange::last30Days:
    case TimeRange::last90Days:
    case TimeRange::last12Months:  // 365 days
      // The range's raw value is passed as the number of days, so changing a raw value changes the
      // window.
      return statistics.totalsByNameInLastDays(rawValue(timeRange));
    case TimeRange::allMonths:
      return statistics.totalsByNameInLastMonths(History::kAllMonths);
  }
  return statistics.totalsByNameInLastMonths(History::kAllMonths);
}

}  // namespace

std::shared_ptr<TopExercisesOverviewViewModel> TopExercisesOverviewViewModel::make(
    std::shared_ptr<History> history, TimeRange timeRange) {
  log::console("TopExercisesOverviewViewModel.init");
  assert(history && "the top-items card needs the history store");
  auto top = computeTopExercises(*history, timeRange);
  if (!top) return nullptr;
  // The history is moved only here, after the computation above has read it.
  return std::make_shared<TopExercisesOverviewViewModel>(Token{}, std::move(history), timeRange, std::move(*top));
}

// history_ is declared before madeFrom_ and so is initialised first; madeFrom_ must read the
// member, because the parameter is empty after the move.
TopExercisesOverviewViewModel::TopExercisesOverviewViewModel(Token, std::shared_ptr<History> history,
                                                             TimeRange timeRange,
                                                             std::pair<std::string, Reports> top)
    : history_(std::move(history)), timeRange_(timeRange), madeFrom_(history_->statistics()) {
  assert(!top.second.empty() && "a top-items model always has a report");
  data_.setWithoutPublishing(std::move(top.second));
  topExercise_.setWithoutPublishing(std::move(top.first));
}

std::optional<std::pair<std::string, TopExercisesOverviewViewModel::Reports>>
TopExercisesOverviewViewModel::computeTopExercises(const History& history, TimeRange timeRange) {
  Reports reports = ChartData::rankedExerciseReports(totalsInWindow(history, timeRange));
  if (reports.empty()) return std::nullopt;
  if (reports.size() > kMaximumReports) reports.resize(kMaximumReports);
  // The name is copied out before the vector is moved into the pair.
  std::string top = reports.front().exercise;
  return std::make_pair(std::move(top), std::move(reports));
}

void TopExercisesOverviewViewModel::refresh() {
  mainQueue().async([weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    const std::shared_ptr<HistoryStatistics> statistics = self->history_->statistics();
    // If the old statistics object is gone, lock() gives null, which differs from the current one,
    // and the rows are recomputed.
    if (self->madeFrom_.lock() == statistics) return;
    auto top = computeTopExercises(*self->history_, self->timeRange_);
    // madeFrom_ is left alone when the window is empty, so the next refresh computes again instead
    // of taking the early return.
    if (!top) return;
    self->madeFrom_ = statistics;
    self->data_ = std::move(top->second);
    self->topExercise_ = std::move(top->first);
  });
}

}  // namespace tarn
