// ChartData: the rows the statistics charts draw their bars from. SessionsReport is one bar of a
// practice-time chart (a calendar day or month and one pair of item and minutes per history event
// of it, events of one item not merged); ExerciseReportOverTime is one bar of a most-practised
// chart (an item name and its summed minutes over a window). Every made row gets a fresh random
// id, so two computations never give the same rows; the rows have no equality of their own. A
// practice-time row keeps its bucket's events (a selection of the history's, not copies) and
// their sum, and gives the pairs from them when asked.
// Made by the statistics view models from the History queries; never stored. Plain values; the
// makers run on the main thread (they read History), the values may go anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/DayOfEvents.h"
#include "model/EventList.h"
#include "model/HistoryEvent.h"
#include "model/HistoryQueries.h"
#include "model/MonthOfEvents.h"
#include "model/TimeRange.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Uuid.h"

namespace tarn {

struct ChartData {
  /// The calendar unit of a practice-time chart's bars.
  enum class Unit { day, month };
  /// Days for last7Days, last30Days and last90Days; months for last12Months and allMonths.
  static Unit unitOf(TimeRange range);

  struct Session {
    std::string item;
    std::int64_t minutes = 0;

    friend bool operator==(const Session&, const Session&) = default;
  };

  struct SessionsReport {
    /// The start of the bucket's day or month.
    Date date;
    Uuid id;
    /// The bucket's events, in its order.
    EventList events;

    /// A row with a fresh id.
    static SessionsReport make(Date date, EventList events);
    /// The same row when `minutes` is already known to be totalPracticeTime(events).
    static SessionsReport make(Date date, EventList events, std::int64_t minutes);
    /// One pair per event of the bucket, in the bucket's order.
    std::vector<Session> sessions() const;
    /// The bar's value: the sum of the pairs' minutes (saturating); 0 without pairs.
    std::int64_t minutes() const { return minutes_; }

    std::int64_t minutes_ = 0;  // made with the row
  };

  struct ExerciseReportOverTime {
    std::string exercise;
    std::int64_t minutes = 0;
    Uuid id;

    /// A row with a fresh id.
    static ExerciseReportOverTime make(std::string exercise, std::int64_t minutes);
  };

  /// One row per bucket, in the buckets' order (newest first), empty buckets included.
  static std::vector<SessionsReport> sessionsReports(const std::vector<DayOfEvents>& days);
  static std::vector<SessionsReport> sessionsReports(const std::vector<MonthOfEvents>& months);
  /// The same rows from buckets whose minutes are known (HistoryStatistics::dailyMinutes and
  /// monthlyMinutes). Requires: one minutes value per bucket.
  static std::vector<SessionsReport> sessionsReports(const std::vector<DayOfEvents>& days,
                                                     const std::vector<std::int64_t>& minutes);
  static std::vector<SessionsReport> sessionsReports(const std::vector<MonthOfEvents>& months,
                                                     const std::vector<std::int64_t>& minutes);

  /// One row per item name of `events` (History::groupedByExerciseRuns), minutes summed, ranked
  /// by a stable sort with the most minutes first, so equal minutes keep ascending name order.
  /// An empty input gives no rows. The sums are taken in one pass without copying the events;
  /// names group and order exactly as groupedByExerciseRuns does (canonical equivalence, code
  /// points of the canonical form), each row named like its name's first event.
  static std::vector<ExerciseReportOverTime> rankedExerciseReports(const EventList& events);
  /// The same ranking of totals by name as HistoryQueries::totalsByName gives them (the
  /// statistics keep those).
  static std::vector<ExerciseReportOverTime> rankedExerciseReports(
      const std::vector<HistoryQueries::NameTotal>& totals);

  /// The sum of every pair's minutes of every row (saturating).
  static std::int64_t totalMinutes(const std::vector<SessionsReport>& reports);
};

}  // namespace tarn
