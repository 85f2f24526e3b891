/*
 * Turns navigation values into screens. A destination method picks the value's case, copies the
 * payload out of it into a deferred constructor and returns the view's body. When that constructor
 * runs, it calls back into the matching make method, which adds the services from the stored
 * container. Building a destination therefore creates no model by itself. The month report is the
 * exception: its model is made while the destination is built.
 */
#include "app/AppCoordinator.h"

#include <utility>

#include "history/MonthReportView.h"
#include "history/MonthReportViewModel.h"
#include "history/PracticeDayBreakdownView.h"
#include "history/PracticeDayBreakdownViewModel.h"
#include "history/PracticeHistorySheet.h"
#include "history/PracticeTimeDetailView.h"
#include "history/PracticeTimeDetailViewModel.h"
#include "history/TopExercisesDetailView.h"
#include "history/TopExercisesDetailViewModel.h"
#include "platform/foundation/Log.h"
#include "practice/PracticeView.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Views.h"

namespace tarn {

namespace {

// Overloaded visitor for the navigation values' cases.
template <class... F>
struct Visit : F... {
  using F::operator()...;
};
// Deduces the base types from the braces, so a Visit can be written directly over lambdas, whose
// types have no names.
template <class... F>
Visit(F...) -> Visit<F...>;

// A deferred constructor: holds the coordinator and the payload (inside `make`), and asks the
// coordinator for the model when the screen is first installed.
template <class T, class Make>
ViewModelFactory<T> deferred(std::shared_ptr<const AppCoordinator> coordinator, Make make) {
  // The closure shares ownership of the coordinator, so the factory stays valid for as long as a
  // view keeps it. Calling it does not use up `make` or its payload, so a second call works as
  // well as the first.
  return [coordinator = std::move(coordinator), make = std::move(make)]() -> std::shared_ptr<T> {
    return make(*coordinator);
  };
}

}  // namespace

AppCoordinator::AppCoordinator(const Singletons& singletons, PracticeViewModel::Services practiceServices)
    : singletons_(singletons), practiceServices_(std::move(practiceServices)) {}

// The object must be owned by a shared_ptr before a destination is asked for: shared() relies on
// shared_from_this(), which throws std::bad_weak_ptr on an object with no such owner. The private
// constructor leaves this function as the way in.
std::shared_ptr<AppCoordinator> AppCoordinator::make(const Singletons& singletons,
                                                     PracticeViewModel::Services practiceServices) {
  // Uses plain new because std::make_shared cannot reach the private constructor.
  return std::shared_ptr<AppCoordinator>(new AppCoordinator(singletons, std::move(practiceServices)));
}

// ---- The practice screen ----

std::shared_ptr<PracticeViewModel> AppCoordinator::makePracticeViewModel(const Exercise& exercise) const {
  // The stored services are const and so are passed on without being moved from; each practice
  // model starts from the same set.
  return PracticeViewModel::make(singletons_, exercise, practiceServices_);
}

ui::Node AppCoordinator::practiceDestination(const Destinations::FromPracticeList& destination) const {
  // The session a value may carry is not passed on: the practice screen does not use it.
  PracticeView view;
  // The exercise is copied into the closure because the factory may run after `destination` has
  // gone. Capturing the reference instead would leave it dangling.
  view.viewModel = deferred<PracticeViewModel>(
      shared(), [exercise = destination.asPractice().exercise](const AppCoordinator& self) {
        return self.makePracticeViewModel(exercise);
      });
  return view.body();
}

// ---- The statistics screens ----

ui::Node AppCoordinator::historyDestination(const Destinations::FromHistoryView& destination) const {
  using View = Destinations::FromHistoryView;
  // There is one handler per case and no catch-all, so a case added to the variant fails to
  // compile here until it gets a screen.
  return std::visit(
      Visit{[&](const View::PracticeTime& practiceTime) {
              PracticeTimeDetailView view;
              view.timeRange = TimeRange::last30Days;
              view.showAverageLine = false;
              view.viewModel = deferred<PracticeTimeDetailViewModel>(
                  shared(), [practiceTime](const AppCoordinator& self) {
                    return self.makePracticeTimeDetailViewModel(practiceTime.exercise, practiceTime.timeRange);
                  });
              return view.body();
            },
            [&](const View::Exercises& exercises) {
              TopExercisesDetailView view;
              view.viewModel = deferred<TopExercisesDetailViewModel>(
                  shared(), [range = exercises.timeRange](const AppCoordinator& self) {
                    return self.makeTopExercisesDetailViewModel(range);
                  });
              return view.body();
            }},
      destination.value);
}

std::shared_ptr<PracticeTimeDetailViewModel> AppCoordinator::makePracticeTimeDetailViewModel(
    const std::optional<Exercise>& exercise, TimeRange timeRange) const {
  // An empty `exercise` is passed on as it is; the history sheet below is a caller that always
  // supplies one.
  return std::make_shared<PracticeTimeDetailViewModel>(singletons_, exercise, timeRange);
}

std::shared_ptr<TopExercisesDetailViewModel> AppCoordinator::makeTopExercisesDetailViewModel(TimeRange timeRange) const {
  // This model gets the history service alone, not the whole container.
  return std::make_shared<TopExercisesDetailViewModel>(singletons_.history(), timeRange);
}

ui::Node AppCoordinator::practiceTimeDetailDestination(const Destinations::FromPracticeTimeDetailView& destination) const {
  using View = Destinations::FromPracticeTimeDetailView;
  // The two cases differ in timing: a day defers its model through shared(), while a month makes
  // its model during the visit and hands it to the view ready-made.
  return std::visit(
      Visit{[&](const View::Day& day) {
              PracticeDayBreakdownView view;
              view.viewModel = deferred<PracticeDayBreakdownViewModel>(
                  shared(), [events = day.dayOfEvents](const AppCoordinator& self) {
                    return self.makePracticeDayBreakdownViewModel(events);
                  });
              return view.body();
            },
            [&](const View::Month& month) {
              // A fresh report model at every build of this destination.
              auto model = std::make_shared<MonthReportViewModel>(singletons_.history(), month.monthOfEvents);
              log::console("MonthReportView.init");
              return MonthReportView{std::move(model)}.body();
            }},
      destination.value);
}

std::shared_ptr<PracticeDayBreakdownViewModel> AppCoordinator::makePracticeDayBreakdownViewModel(
    const DayOfEvents& dayOfEvents) const {
  // Needs no services: the events carried by the navigation value are all the model is given.
  return std::make_shared<PracticeDayBreakdownViewModel>(dayOfEvents);
}

ui::Node AppCoordinator::monthReportDestination(const Destinations::FromMonthReport& destination) const {
  PracticeDayBreakdownView view;
  // Leads to the same screen as the day case above, reached from the month report. The events are
  // read out of `destination` now and kept by value for the later call.
  view.viewModel = deferred<PracticeDayBreakdownViewModel>(
      shared(), [events = destination.asDayBreakdown().dayOfEvents](const AppCoordinator& self) {
        return self.makePracticeDayBreakdownViewModel(events);
      });
  return view.body();
}

ui::Node AppCoordinator::practiceHistorySheet(const Exercise& exercise) const {
  PracticeHistorySheet sheet;
  // Reuses the practice time model with the range fixed at 30 days. The exercise is captured by
  // value and becomes a filled optional in the call.
  sheet.viewModel = deferred<PracticeTimeDetailViewModel>(shared(), [exercise](const AppCoordinator& self) {
    return self.makePracticeTimeDetailViewModel(exercise, TimeRange::last30Days);
  });
  return sheet.body();
}

}  // namespace tarn
