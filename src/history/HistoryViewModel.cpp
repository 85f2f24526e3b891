/*
 * Keeps one published range in step with a stored preference and derives the menu, the card models
 * and the navigation values from it on demand. Changes from the menu and from a differing reload
 * pass through setTimeRange, so publishing and storing stay together. The derived objects are not
 * cached: a caller gets the range as it is at the moment of the call.
 */
#include "history/HistoryViewModel.h"

#include "history/PreferredTimeRange.h"
#include "model/DateFormats.h"

namespace tarn {

HistoryViewModel::HistoryViewModel(const Singletons& singletons, const Clock& clock)
    : singletons_(singletons),
      clock_(clock),
      shareFeature_{singletons.history()},
      timeRange_(this, PreferredTimeRange::read(*singletons.userDefaults())) {}

void HistoryViewModel::setTimeRange(TimeRange range) {
  timeRange_ = range;
  PreferredTimeRange::write(*userDefaults(), timeRange_.get());
}

void HistoryViewModel::reloadTimeRange() {
  const TimeRange stored = PreferredTimeRange::read(*userDefaults());
  // setTimeRange also writes the range back, so this branch too leaves the stored text in the form
  // a write gives.
  if (stored != timeRange()) return setTimeRange(stored);
  // The same range: publishing it would only draw the tab again as it stands (the cards follow
  // the history themselves). A stored text that read as another range is still written back.
  if (!PreferredTimeRange::isStoredAs(*userDefaults(), stored)) PreferredTimeRange::write(*userDefaults(), stored);
}

std::string HistoryViewModel::text(TimeRange range) {
  switch (range) {
    case TimeRange::last7Days:
      return "7 days";
    case TimeRange::last30Days:
      return "30 days";
    case TimeRange::last90Days:
      return "90 days";
    case TimeRange::last12Months:
      return "12 months";
    case TimeRange::allMonths:
      return "All months";
  }
  // Reached only by a value that matches no case above.
  return {};
}

bool HistoryViewModel::isTimeRangeOffered(TimeRange range, std::optional<Date> oldestEventDate, Date now) {
  if (range != TimeRange::allMonths) return true;
  // With now on 15 March 2024 the limit is 1 March 2023: an oldest event on 28 February 2023
  // offers the range, one at the very start of 1 March does not. An empty history never offers it.
  return oldestEventDate.has_value() && *oldestEventDate < startOfMonth(12, now);
}

HistoryViewModel::TimeRangeMenu HistoryViewModel::timeRangeMenu() {
  // The oldest date and the clock are read once, before the loop, so one menu judges its options
  // by the same instant.
  const std::optional<Date> oldest = history()->statistics()->firstEventDate();
  const Date now = clock_.now();
  TimeRangeMenu menu{text(timeRange()), {}};
  const std::weak_ptr<HistoryViewModel> weak = weak_from_this();
  for (const TimeRange range : timeRangeAllCases()) {
    if (!isTimeRangeOffered(range, oldest, now)) continue;
    menu.options.push_back(MenuOption{text(range), [weak, range] {
                                        if (auto self = weak.lock()) self->setTimeRange(range);
                                      }});
  }
  return menu;
}

std::pair<Destinations::FromHistoryView, std::shared_ptr<PracticeTimeOverviewViewModel>>
HistoryViewModel::practiceTimeOverview() const {
  // The navigation value and the card model take the same range, so the link opens the detail for
  // the window its card shows.
  return {Destinations::FromHistoryView::practiceTime(std::nullopt, timeRange()),
          std::make_shared<PracticeTimeOverviewViewModel>(history(), timeRange())};
}

std::optional<std::pair<Destinations::FromHistoryView, std::shared_ptr<TopExercisesOverviewViewModel>>>
HistoryViewModel::topExercisesDestination() const {
  auto model = TopExercisesOverviewViewModel::make(history(), timeRange());
  if (!model) return std::nullopt;
  return std::make_pair(Destinations::FromHistoryView::exercises(timeRange()), std::move(model));
}

}  // namespace tarn
