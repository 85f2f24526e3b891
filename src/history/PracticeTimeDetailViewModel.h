// PracticeTimeDetailViewModel: the model of the "Total Practice Time" screen: how much was
// practised per day or per month over one range, for one item (its events by name) or for all
// items. It takes the History store's statistics when made (History::statistics: the day buckets
// of 30 and 90 days, the month buckets of 12 and of all months, the practice-day counts, shared
// with every other screen of the same history, day and zone) and watches no store, so practice
// recorded while the screen is open shows only in a model made later. Every value derived from
// them (reports, rows, totals, the period count) is computed on its first read for each range and
// kept: only timeRange changes afterwards (the screen's picker), so a drawing reads and computes
// nothing twice, and rows keep their ids from one drawing to the next. It stores nothing.
//
// Made by the Coordinator for the History tab's practice-time value, and by the practice screen
// for its history sheet (last30Days). Writes "PracticeTimeDetailViewModel.init" when made.
// Main thread. The container outlives the model.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/ChartData.h"
#include "model/DayOfEvents.h"
#include "model/Exercise.h"
#include "model/HistoryStatistics.h"
#include "model/MonthOfEvents.h"
#include "model/PracticeDayCounts.h"
#include "model/TimeRange.h"
#include "navigation/Destinations.h"
#include "platform/foundation/Uuid.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "services/SingletonsAccessor.h"

namespace tarn {

class PracticeTimeDetailViewModel final : public ObservableObject, public SingletonsAccessor {
 public:
  using Reports = std::vector<ChartData::SessionsReport>;

  /// A row of the "Days" or "Months" section: its position (from 0), its label, a fresh id and
  /// the navigation value it pushes.
  struct Row {
    std::int64_t index = 0;
    std::string title;
    Uuid id;
    Destinations::FromPracticeTimeDetailView route;

    friend bool operator==(const Row&, const Row&) = default;
  };
  using DayRow = Row;
  using MonthRow = Row;

  /// `exercise` none: all items.
  PracticeTimeDetailViewModel(const Singletons& singletons, std::optional<Exercise> exercise, TimeRange timeRange);

  const Singletons& singletons() const override { return singletons_; }

  TimeRange timeRange() const { return timeRange_.get(); }
  /// Publishes the range (the model announces the change first); nothing else happens.
  void setTimeRange(TimeRange range) { timeRange_ = range; }
  const Published<TimeRange>& timeRangeProperty() const { return timeRange_; }

  /// The days with practice (minutes summing above 0) of the current day range, newest first,
  /// "03/03/25: 1h 45m", routed to the day; empty for the month ranges.
  const std::vector<DayRow>& dayRows() const;
  /// The same for the months of the month ranges, "Mar 2025: 12h 5m", routed to the month;
  /// empty for the day ranges.
  const std::vector<MonthRow>& monthRows() const;

  const Reports& last7DaysReports() const { return derived(TimeRange::last7Days).reports; }
  const Reports& last30DaysReports() const { return derived(TimeRange::last30Days).reports; }
  const Reports& last90DaysReports() const { return derived(TimeRange::last90Days).reports; }
  const Reports& last12MonthsReports() const { return derived(TimeRange::last12Months).reports; }
  const Reports& allMonthsReports() const { return derived(TimeRange::allMonths).reports; }
  /// The reports of the current range: one per bucket, newest first, empty buckets included.
  const Reports& reports() const { return derived(timeRange()).reports; }

  /// allMonths when the model was made on allMonths or when the month list spans at least 13
  /// calendar months (the current one counted), else last12Months (GreatestTimeRange.h).
  TimeRange greatestTimeRange() const;
  /// "Average: " and averageMinutes rounded half up to whole minutes, as hours and minutes
  /// (22.5 gives "Average: 23m", 20.33 "Average: 20m").
  std::string averageText() const;
  /// totalMinutes / periodCount; 0 when periodCount is 0.
  double averageMinutes() const;
  /// The count of practice days of the range and " days" ("1 days" too): days7, days30,
  /// days365 (for last12Months) or allTime; for last90Days the days of the 90-day list that
  /// hold an event.
  std::string practiceDaysText() const;
  /// The sum of every session of every report of the current range.
  std::int64_t totalMinutes() const;
  /// The periods from the oldest one with a session up to the newest, counted from 1 at the
  /// newest report; 0 when no report has a session.
  std::int64_t periodCount() const;

  const PracticeDayCounts& countsOfPracticeDays() const { return statistics_->practiceDayCounts(); }
  /// The first seven entries of the 30-day list.
  const std::vector<DayOfEvents>& last7DaysOfEvents() const { return last7DaysOfEvents_; }
  const std::vector<DayOfEvents>& last30DaysOfEvents() const { return statistics_->dailyBuckets(30); }
  const std::vector<DayOfEvents>& last90DaysOfEvents() const { return statistics_->dailyBuckets(90); }
  const std::vector<MonthOfEvents>& twelveMonthsOfEvents() const { return statistics_->monthlyBuckets(12); }
  const std::vector<MonthOfEvents>& allMonthsOfEvents() const { return statistics_->monthlyBuckets(std::nullopt); }

 private:
  // What one range shows, made on its first read.
  struct Derived {
    Reports reports;
    std::vector<Row> rows;  // day rows of a day range, month rows of a month range
    std::int64_t totalMinutes = 0;
    std::int64_t periodCount = 0;
  };
  const Derived& derived(TimeRange range) const;
  const std::vector<DayOfEvents>* dayList(TimeRange range) const;
  const std::vector<MonthOfEvents>* monthList(TimeRange range) const;

  const Singletons& singletons_;
  // The range given at creation: a screen opened on allMonths keeps offering it.
  TimeRange openedOn_;
  Published<TimeRange> timeRange_;
  // The statistics at creation; never replaced.
  std::shared_ptr<HistoryStatistics> statistics_;
  std::vector<DayOfEvents> last7DaysOfEvents_;
  mutable std::map<TimeRange, Derived> derived_;
};

}  // namespace tarn
