// PracticeTimeOverviewViewModel: the model of the History tab's first card, how much was
// practised in the tab's range over all items: one chart row per day (7 and 30 days) or per
// month (12 months, all months), newest first, the headline and the total text. The History list
// makes a new one at each drawing (HistoryViewModel::practiceTimeOverview); the card reloads it
// each time it comes on screen. It holds no subscription: between its creation and its release
// it changes only through reload(), which publishes only when the history's statistics are no
// longer the ones the rows were made from (a new list, day or zone).
//
// Writes the console line "PracticeTimeOverviewViewModel.init" when made. Main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "history/ChartData.h"
#include "model/History.h"
#include "model/TimeRange.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace tarn {

class PracticeTimeOverviewViewModel final : public ObservableObject {
 public:
  using Reports = std::vector<ChartData::SessionsReport>;

  /// Computes the rows (the initial value, not published). Requires: `history` is not null.
  PracticeTimeOverviewViewModel(std::shared_ptr<History> history, TimeRange timeRange);

  const Reports& sessionsReports() const { return sessionsReports_.get(); }
  Publisher<Reports> sessionsReportsPublisher() const { return sessionsReports_.publisher(); }
  TimeRange timeRange() const { return timeRange_; }

  /// Computes the rows again from the store and publishes them, unless the history's statistics
  /// are still the ones the current rows were made from (then nothing changes).
  void reload();

  /// The total of every row's minutes as hours and minutes with the unit names spelled out
  /// (DurationFormatters::hoursMinutesFull; "45 minutes", "2 hours, 5 minutes").
  std::string totalPracticeTimeText() const;
  /// "Over the last week you've practiced" (month, 90 days, year), or "In total, you've practiced".
  std::string headline() const;
  /// Days for the day ranges, months for the month ranges.
  ChartData::Unit chartUnit() const { return ChartData::unitOf(timeRange_); }

  /// The rows of `range` over all items: dailyBuckets(7, 30 or 90) or monthlyBuckets(12 or all)
  /// of the history's statistics (computed once per change of the history, the day or the zone).
  static Reports makeSessionsReports(const History& history, TimeRange range);

 private:
  static Reports makeSessionsReports(HistoryStatistics& statistics, TimeRange range);

  std::shared_ptr<History> history_;
  // The statistics the rows were made from; held weakly, the history keeps the current ones.
  std::weak_ptr<HistoryStatistics> madeFrom_;
  const TimeRange timeRange_;
  Published<Reports> sessionsReports_{this};
};

}  // namespace tarn
