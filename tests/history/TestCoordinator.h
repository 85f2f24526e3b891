// A Coordinator for the history tests that builds the statistics screens the way the app's
// concrete Coordinator does, from the screens of src/history, and counts nothing else. The
// practice screen is out of reach here: its builder gives a placeholder text.
#pragma once

#include <memory>
#include <optional>
#include <variant>

#include "history/MonthReportView.h"
#include "history/MonthReportViewModel.h"
#include "history/PracticeDayBreakdownView.h"
#include "history/PracticeDayBreakdownViewModel.h"
#include "history/PracticeTimeDetailView.h"
#include "history/PracticeTimeDetailViewModel.h"
#include "history/TopExercisesDetailView.h"
#include "history/TopExercisesDetailViewModel.h"
#include "navigation/Coordinator.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Views.h"

namespace tarn::testing {

// Instances must be owned by a shared_ptr: the destination methods call shared_from_this, which
// throws std::bad_weak_ptr for an object on the stack or held in another way.
class TestCoordinator final : public Coordinator, public std::enable_shared_from_this<TestCoordinator> {
 public:
  explicit TestCoordinator(const Singletons& singletons) : singletons_(singletons) {}

  const Singletons& singletons() const override { return singletons_; }

  // Callers get a null pointer for every exercise, so a test must not follow this path to a
  // practice model.
  std::shared_ptr<PracticeViewModel> makePracticeViewModel(const Exercise&) const override { return nullptr; }
  ui::Node practiceDestination(const Destinations::FromPracticeList&) const override {
    return ui::Text("practice screen");
  }

  // Chooses the screen by the alternative held in the destination. Practice time is tried with
  // get_if; what remains is taken as Exercises with std::get, which would throw
  // std::bad_variant_access for an alternative added later and not handled here.
  ui::Node historyDestination(const Destinations::FromHistoryView& destination) const override {
    auto self = shared_from_this();
    if (const auto* practice = std::get_if<Destinations::FromHistoryView::PracticeTime>(&destination.value)) {
      // The view receives a factory and not a finished model. The lambda owns a copy of the
      // destination's value and a shared pointer to the coordinator, so it stays valid after this
      // call has returned. The destination's range reaches the model through this factory, while
      // the view's own first argument is fixed at 30 days.
      return PracticeTimeDetailView{TimeRange::last30Days, false, [self, value = *practice] {
                                      return self->makePracticeTimeDetailViewModel(value.exercise, value.timeRange);
                                    }}
          .body();
    }
    const auto& exercises = std::get<Destinations::FromHistoryView::Exercises>(destination.value);
    // Only the range is copied into the lambda, since a reference to the destination could dangle
    // by the time the factory runs.
    return TopExercisesDetailView{[self, range = exercises.timeRange] {
             return self->makeTopExercisesDetailViewModel(range);
           }}
        .body();
  }
  std::shared_ptr<PracticeTimeDetailViewModel> makePracticeTimeDetailViewModel(const std::optional<Exercise>& exercise,
                                                                               TimeRange timeRange) const override {
    return std::make_shared<PracticeTimeDetailViewModel>(singletons_, exercise, timeRange);
  }
  std::shared_ptr<TopExercisesDetailViewModel> makeTopExercisesDetailViewModel(TimeRange timeRange) const override {
    return std::make_shared<TopExercisesDetailViewModel>(singletons_.history(), timeRange);
  }
  // A day leads to the breakdown shared with the month report, a month to its own report.
  ui::Node practiceTimeDetailDestination(const Destinations::FromPracticeTimeDetailView& destination) const override {
    if (const auto* day = std::get_if<Destinations::FromPracticeTimeDetailView::Day>(&destination.value)) {
      return dayBreakdown(day->dayOfEvents);
    }
    const auto& month = std::get<Destinations::FromPracticeTimeDetailView::Month>(destination.value);
    // Unlike the other screens, the month report gets a model built right here, so each call makes
    // a new one, and the log line is written by this method after the model exists.
    auto model = std::make_shared<MonthReportViewModel>(singletons_.history(), month.monthOfEvents);
    log::console("MonthReportView.init");
    return MonthReportView{model}.body();
  }
  std::shared_ptr<PracticeDayBreakdownViewModel> makePracticeDayBreakdownViewModel(
      const DayOfEvents& dayOfEvents) const override {
    return std::make_shared<PracticeDayBreakdownViewModel>(dayOfEvents);
  }
  // The month report leads only to a day, so its destination is converted and takes the same route
  // as a tapped day in the practice-time screen.
  ui::Node monthReportDestination(const Destinations::FromMonthReport& destination) const override {
    return dayBreakdown(destination.asDayBreakdown().dayOfEvents);
  }

 private:
  // Captures the day by value and the coordinator by shared pointer, so the factory depends on
  // neither the argument nor the caller's ownership.
  ui::Node dayBreakdown(const DayOfEvents& day) const {
    return PracticeDayBreakdownView{[self = shared_from_this(), day] { return self->makePracticeDayBreakdownViewModel(day); }}
        .body();
  }

  // Held by reference, so the singletons must outlive the coordinator and every factory that keeps
  // it alive.
  const Singletons& singletons_;
};

}  // namespace tarn::testing
