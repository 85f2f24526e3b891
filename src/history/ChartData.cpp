/*
 * Turns history buckets and per-name totals into chart rows. The practice-time makers keep one row
 * per bucket and either sum the events themselves or take minutes worked out beforehand; the
 * ranking makers go through totals by name and then sort. All rows are made by the two make()
 * functions, which is where the ids are drawn.
 */
#include "history/ChartData.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "platform/foundation/SaturatingArithmetic.h"

namespace tarn {

// The switch names each range and has no default; the return after it covers a value outside the
// enumeration.
ChartData::Unit ChartData::unitOf(TimeRange range) {
  switch (range) {
    case TimeRange::last7Days:
    case TimeRange::last30Days:
    case TimeRange::last90Days:
      return Unit::day;
    case TimeRange::last12Months:
    case TimeRange::allMonths:
      return Unit::month;
  }
  return Unit::day;
}

ChartData::SessionsReport ChartData::SessionsReport::make(Date date, EventList events) {
  // The sum is taken in its own statement because the next one moves the events away; within a
  // single call the order of evaluating the arguments would not be fixed.
  const std::int64_t minutes = totalPracticeTime(events);
  return make(date, std::move(events), minutes);
}

ChartData::SessionsReport ChartData::SessionsReport::make(Date date, EventList events, std::int64_t minutes) {
  // The values are matched to the fields by position, so this list must follow the declaration
  // order: date, id, events, minutes_.
  return SessionsReport{date, Uuid::random(), std::move(events), minutes};
}

std::vector<ChartData::Session> ChartData::SessionsReport::sessions() const {
  std::vector<Session> sessions;
  sessions.reserve(events.size());
  // Repeated names stay separate: two events of 10 and 15 minutes for one exercise give two pairs,
  // not one of 25.
  for (const HistoryEvent& event : events) sessions.push_back({event.exerciseName, event.practiceTime});
  return sessions;
}

ChartData::ExerciseReportOverTime ChartData::ExerciseReportOverTime::make(std::string exercise,
                                                                          std::int64_t minutes) {
  return ExerciseReportOverTime{std::move(exercise), minutes, Uuid::random()};
}

std::vector<ChartData::SessionsReport> ChartData::sessionsReports(const std::vector<DayOfEvents>& days) {
  std::vector<SessionsReport> reports;
  reports.reserve(days.size());
  for (const DayOfEvents& day : days) reports.push_back(SessionsReport::make(day.day, day.events));
  return reports;
}

std::vector<ChartData::SessionsReport> ChartData::sessionsReports(const std::vector<MonthOfEvents>& months) {
  std::vector<SessionsReport> reports;
  reports.reserve(months.size());
  for (const MonthOfEvents& month : months) {
    reports.push_back(SessionsReport::make(month.month, month.events));
  }
  return reports;
}

namespace {

// Shared by the day and month overloads, whose buckets differ only in the field that holds the
// date; dateOf picks that field.
template <class Buckets, class DateOf>
std::vector<ChartData::SessionsReport> reportsWithMinutes(const Buckets& buckets, const std::vector<std::int64_t>& minutes,
                                                          DateOf dateOf) {
  // The loop indexes both lists by the same position, so a caller must pass the minutes in bucket
  // order and of equal length.
  assert(buckets.size() == minutes.size() && "one minutes value per bucket");
  std::vector<ChartData::SessionsReport> reports;
  reports.reserve(buckets.size());
  for (std::size_t at = 0; at < buckets.size(); ++at) {
    reports.push_back(ChartData::SessionsReport::make(dateOf(buckets[at]), buckets[at].events, minutes[at]));
  }
  return reports;
}

}  // namespace

std::vector<ChartData::SessionsReport> ChartData::sessionsReports(const std::vector<DayOfEvents>& days,
                                                                  const std::vector<std::int64_t>& minutes) {
  return reportsWithMinutes(days, minutes, [](const DayOfEvents& day) { return day.day; });
}

std::vector<ChartData::SessionsReport> ChartData::sessionsReports(const std::vector<MonthOfEvents>& months,
                                                                  const std::vector<std::int64_t>& minutes) {
  return reportsWithMinutes(months, minutes, [](const MonthOfEvents& month) { return month.month; });
}

std::vector<ChartData::ExerciseReportOverTime> ChartData::rankedExerciseReports(const EventList& events) {
  return rankedExerciseReports(HistoryQueries::totalsByName(events));
}

std::vector<ChartData::ExerciseReportOverTime> ChartData::rankedExerciseReports(
    const std::vector<HistoryQueries::NameTotal>& totals) {
  // The totals come in name order; a stable sort by minutes keeps it among equal minutes.
  std::vector<ExerciseReportOverTime> reports;
  reports.reserve(totals.size());
  for (const HistoryQueries::NameTotal& total : totals) reports.push_back(ExerciseReportOverTime::make(total.name, total.minutes));
  // For example, totals of Arpeggios 20, Etudes 45 and Scales 20 come out as Etudes, Arpeggios,
  // Scales.
  std::stable_sort(reports.begin(), reports.end(),
                   [](const ExerciseReportOverTime& a, const ExerciseReportOverTime& b) {
                     // The comparison must stay strict: with >= two equal rows would each come
                     // before the other, which std::stable_sort doesn't allow.
                     return a.minutes > b.minutes;
                   });
  return reports;
}

std::int64_t ChartData::totalMinutes(const std::vector<SessionsReport>& reports) {
  std::int64_t total = 0;
  // Adds the minutes stored in the rows without visiting their events, so rows of 30, 0 and 45
  // give 75 and no rows give 0.
  for (const SessionsReport& report : reports) total = saturatingAdd(total, report.minutes());
  return total;
}

}  // namespace tarn
