#include "history/ChartData.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/foundation/SaturatingArithmetic.h"
#include "platform/foundation/Text.h"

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
  struct Group {
    std::string canonical;
    std::string name;
    std::int64_t minutes = 0;
  };
  std::vector<Group> groups;
  // Most events repeat a spelling already seen, so the canonical form is made once per spelling.
  std::unordered_map<std::string_view, std::size_t> bySpelling;
  std::unordered_map<std::string, std::size_t> byCanonical;
  for (const HistoryEvent& event : events) {
    auto spelling = bySpelling.find(event.exerciseName);
    if (spelling == bySpelling.end()) {
      std::string canonical = text::nfc(event.exerciseName);
      auto [entry, isNew] = byCanonical.try_emplace(canonical, groups.size());
      if (isNew) groups.push_back(Group{std::move(canonical), event.exerciseName, 0});
      spelling = bySpelling.emplace(event.exerciseName, entry->second).first;
    }
    Group& group = groups[spelling->second];
    group.minutes = saturatingAdd(group.minutes, event.practiceTime);
  }
  // UTF-8 byte order is code point order, so the canonical forms sort by plain comparison.
  std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.canonical < b.canonical; });
  std::vector<ExerciseReportOverTime> reports;
  reports.reserve(groups.size());
  for (Group& group : groups) reports.push_back(ExerciseReportOverTime::make(std::move(group.name), group.minutes));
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
