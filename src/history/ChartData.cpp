#include "history/ChartData.h"

#include <algorithm>
#include <utility>

#include "model/History.h"
#include "platform/foundation/SaturatingArithmetic.h"

namespace tarn {
namespace {

std::vector<ChartData::Session> sessionsOf(const std::vector<HistoryEvent>& events) {
  std::vector<ChartData::Session> sessions;
  sessions.reserve(events.size());
  for (const HistoryEvent& event : events) sessions.push_back({event.exerciseName, event.practiceTime});
  return sessions;
}

}  // namespace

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

ChartData::SessionsReport ChartData::SessionsReport::make(Date date, std::vector<Session> sessions) {
  return SessionsReport{date, Uuid::random(), std::move(sessions)};
}

std::int64_t ChartData::SessionsReport::minutes() const {
  std::int64_t total = 0;
  for (const Session& session : sessions) total = saturatingAdd(total, session.minutes);
  return total;
}

ChartData::ExerciseReportOverTime ChartData::ExerciseReportOverTime::make(std::string exercise,
                                                                          std::int64_t minutes) {
  return ExerciseReportOverTime{std::move(exercise), minutes, Uuid::random()};
}

std::vector<ChartData::SessionsReport> ChartData::sessionsReports(const std::vector<DayOfEvents>& days) {
  std::vector<SessionsReport> reports;
  reports.reserve(days.size());
  for (const DayOfEvents& day : days) reports.push_back(SessionsReport::make(day.day, sessionsOf(day.events)));
  return reports;
}

std::vector<ChartData::SessionsReport> ChartData::sessionsReports(const std::vector<MonthOfEvents>& months) {
  std::vector<SessionsReport> reports;
  reports.reserve(months.size());
  for (const MonthOfEvents& month : months) {
    reports.push_back(SessionsReport::make(month.month, sessionsOf(month.events)));
  }
  return reports;
}

std::vector<ChartData::ExerciseReportOverTime> ChartData::rankedExerciseReports(
    const std::vector<HistoryEvent>& events) {
  std::vector<ExerciseReportOverTime> reports;
  for (const ExerciseRun& run : History::groupedByExerciseRuns(events)) {
    reports.push_back(ExerciseReportOverTime::make(run.exerciseName, totalPracticeTime(run.events)));
  }
  std::stable_sort(reports.begin(), reports.end(),
                   [](const ExerciseReportOverTime& a, const ExerciseReportOverTime& b) {
                     return a.minutes > b.minutes;
                   });
  return reports;
}

std::int64_t ChartData::totalMinutes(const std::vector<SessionsReport>& reports) {
  std::int64_t total = 0;
  for (const SessionsReport& report : reports) total = saturatingAdd(total, report.minutes());
  return total;
}

}  // namespace tarn
