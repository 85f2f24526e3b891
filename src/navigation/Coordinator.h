// Coordinator: the one object, shared by every screen, that turns navigation values
// (navigation/Destinations.h) into screens and makes the view models of pushed screens over the
// process's Singletons. This is the interface the screens see; the app's start-up makes the one
// concrete Coordinator (src/app) and puts it in the ui environment before the first build.
//
// Reaching it from a view: `auto coordinator = Coordinator::from(scope);` (the environment holds
// it under the interface type, so `scope.environmentObject<Coordinator>()` works too).
//
// Screens that own their view model take a deferred constructor, a
// `ViewModelFactory<T>` = `std::function<std::shared_ptr<T>()>`, and run it once through
// `scope.stateObject<T>("viewModel", factory)` when first installed; the model lives as long as
// the screen stays on its path. The destination builders below hand such factories (holding the
// coordinator and the payload) to the screens they build, so rebuilding a destination does not
// make a new model - except the month report, which is made anew at every build (see below).
//
// Which builder serves which value:
//   FromPracticeList.practice        practiceDestination (a PracticeView over makePracticeViewModel)
//   FromHistoryView                   historyDestination
//   FromPracticeTimeDetailView        practiceTimeDetailDestination
//   FromMonthReport.dayBreakdown      monthReportDestination (a PracticeDayBreakdownView over
//                                     makePracticeDayBreakdownViewModel)
//   FromPracticeView                  nothing: no stack registers it
//
// The view-model types are declared here only; their screens (src/practice, src/history) define
// them and the concrete Coordinator (src/app) includes both. No operation fails: every payload is
// a complete value. Main thread only: views are built there. The coordinator holds no navigation
// state and never changes after creation; it lives as long as the app.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "model/DayOfEvents.h"
#include "model/Exercise.h"
#include "model/TimeRange.h"
#include "navigation/Destinations.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Node.h"
#include "platform/ui/Scope.h"
#include "services/Singletons.h"

namespace tarn {

class PracticeViewModel;
class PracticeTimeDetailViewModel;
class TopExercisesDetailViewModel;
class PracticeDayBreakdownViewModel;

/// A deferred constructor of a screen's own view model, run once when the screen is installed.
template <class T>
using ViewModelFactory = std::function<std::shared_ptr<T>()>;

class Coordinator {
 public:
  virtual ~Coordinator() = default;
  Coordinator(const Coordinator&) = delete;
  Coordinator& operator=(const Coordinator&) = delete;

  /// Makes `coordinator` the environment's Coordinator (stored under the interface type).
  static void install(ui::Environment& environment, std::shared_ptr<Coordinator> coordinator) {
    environment.set<Coordinator>(std::move(coordinator));
  }
  /// The environment's Coordinator. Requires: installed on the Host's environment (asserted).
  static std::shared_ptr<Coordinator> from(const ui::Scope& scope) { return scope.environmentObject<Coordinator>(); }

  /// The process's container; outlives the coordinator.
  virtual const Singletons& singletons() const = 0;

  // ---- The practice screen ----

  /// A new PracticeViewModel for `exercise` over singletons() (it writes "PracticeViewModel.init").
  virtual std::shared_ptr<PracticeViewModel> makePracticeViewModel(const Exercise& exercise) const = 0;
  /// The practice screen of the value's item: a PracticeView owning a model made once by
  /// makePracticeViewModel. The value's session is not passed on.
  virtual ui::Node practiceDestination(const Destinations::FromPracticeList& destination) const = 0;

  // ---- The statistics screens ----

  /// practiceTime: a PracticeTimeDetailView in its initial state (its own range last30Days, the
  /// average line hidden) owning a model made by makePracticeTimeDetailViewModel with the
  /// value's item (none: all items) and range. exercises: a TopExercisesDetailView owning a
  /// model made by makeTopExercisesDetailViewModel with the value's range.
  virtual ui::Node historyDestination(const Destinations::FromHistoryView& destination) const = 0;
  /// A new PracticeTimeDetailViewModel over singletons(); `exercise` none means all items.
  virtual std::shared_ptr<PracticeTimeDetailViewModel> makePracticeTimeDetailViewModel(
      const std::optional<Exercise>& exercise, TimeRange timeRange) const = 0;
  /// A new TopExercisesDetailViewModel over singletons().history().
  virtual std::shared_ptr<TopExercisesDetailViewModel> makeTopExercisesDetailViewModel(
      TimeRange timeRange) const = 0;
  /// day: a PracticeDayBreakdownView owning a model made by makePracticeDayBreakdownViewModel.
  /// month: makes a MonthReportViewModel at once over singletons().history() (it writes
  /// "MonthReportViewModel.init"), then writes "MonthReportView.init", then gives a
  /// MonthReportView observing that model; every build makes a fresh model. No title or other
  /// modifier is added to either screen.
  virtual ui::Node practiceTimeDetailDestination(
      const Destinations::FromPracticeTimeDetailView& destination) const = 0;
  /// A new PracticeDayBreakdownViewModel of `dayOfEvents`; reads nothing of the coordinator.
  virtual std::shared_ptr<PracticeDayBreakdownViewModel> makePracticeDayBreakdownViewModel(
      const DayOfEvents& dayOfEvents) const = 0;
  /// dayBreakdown: a PracticeDayBreakdownView owning a model made by
  /// makePracticeDayBreakdownViewModel with the day (the History tab's stack registers it).
  virtual ui::Node monthReportDestination(const Destinations::FromMonthReport& destination) const = 0;

 protected:
  Coordinator() = default;
};

}  // namespace tarn
