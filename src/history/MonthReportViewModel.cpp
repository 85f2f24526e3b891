/*
 * Builds the whole report in the constructor: the events are grouped by day, the days are put
 * newest first, and the item names decide which of two shapes is stored. The static helpers turn
 * days into sections or lines and depend only on their arguments, so the order of days is settled
 * before they run.
 */
#include "history/MonthReportViewModel.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "model/DateFormats.h"
#include "model/DateFormatters.h"
#include "model/GroupedByDay.h"
#include "platform/foundation/Log.h"

namespace tarn {

std::string MonthReportViewModel::MultipleExercisesRow::title() const {
  return exerciseName + ", " + formattedPracticeTime(events);
}

MonthReportViewModel::MonthReportViewModel(std::shared_ptr<History> history, const MonthOfEvents& month)
    : events_((log::console("MonthReportViewModel.init"), month.events)),
      history_(std::move(history)),
      startOfMonth_(month.month) {
  assert(history_ && "the month report is built over the history store");
  std::vector<DayOfEvents> days;
  for (auto& [day, events] : groupedByDay(events_)) days.push_back(DayOfEvents{day, std::move(events)});
  std::reverse(days.begin(), days.end());  // the map is ascending by day; newest first

  // Comparing with the first name is enough: if any event differs from it, there are at least two
  // names. An empty month takes the single-item shape with no rows.
  const bool isSeveralItems =
      !events_.empty() && std::any_of(events_.begin(), events_.end(), [this](const HistoryEvent& event) {
        return event.exerciseName != events_.front().exerciseName;
      });
  if (isSeveralItems) {
    // Still inside the constructor, so there is no observer to tell yet.
    mode_.setWithoutPublishing(MultipleExercises{makeSections(days)});
    return;
  }
  SingleExercise single;
  for (const DayOfEvents& day : days) single.rows.push_back(makeSingleExerciseRow(day));
  mode_.setWithoutPublishing(std::move(single));
}

std::vector<MonthReportViewModel::Section> MonthReportViewModel::makeSections(const std::vector<DayOfEvents>& days) {
  std::vector<Section> sections;
  sections.reserve(days.size());
  for (const DayOfEvents& day : days) sections.push_back(makeSection(day));
  return sections;
}

MonthReportViewModel::Section MonthReportViewModel::makeSection(const DayOfEvents& day) {
  std::vector<ExerciseRun> runs = History::groupedByExerciseRuns(day.events);
  // Runs of 45, 60 and 45 minutes become 60, 45, 45; the stable sort keeps the two equal runs in
  // the order the grouping gave them.
  std::stable_sort(runs.begin(), runs.end(), [](const ExerciseRun& a, const ExerciseRun& b) {
    return totalPracticeTime(a.events) > totalPracticeTime(b.events);
  });
  Section section;
  section.sectionTitle = DateFormatters::shortStyle().string(day.day) + ": " + formattedPracticeTime(day.events);
  for (ExerciseRun& run : runs) {
    // The item's events go in twice: within the day for the link's destination, and on their own
    // for title().
    section.rows.push_back(MultipleExercisesRow{DayOfEvents{day.day, run.events}, run.exerciseName, run.events});
  }
  return section;
}

MonthReportViewModel::SingleExerciseRow MonthReportViewModel::makeSingleExerciseRow(const DayOfEvents& day) {
  std::string title = DateFormatters::numericShortDate().string(day.day) + ": " + formattedPracticeTime(day.events);
  return SingleExerciseRow{title, title};
}

}  // namespace tarn
