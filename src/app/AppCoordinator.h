// AppCoordinator: the app's one Coordinator (navigation/Coordinator.h): it builds the practice
// screen and the statistics screens over the process's Singletons, handing each screen that owns
// its model a deferred constructor that holds the coordinator and the payload.
// Start-up makes it right after the container and puts it in the ui environment; it lives as
// long as the app and never changes. Also provides the practice screen's history sheet
// (installPracticeHistorySheet). Main thread.
#pragma once

#include <memory>

#include "navigation/Coordinator.h"
#include "practice/PracticeViewModel.h"
#include "services/Singletons.h"

namespace tarn {

class AppCoordinator final : public Coordinator, public std::enable_shared_from_this<AppCoordinator> {
 public:
  /// Requires: `singletons` outlives the coordinator.
  static std::shared_ptr<AppCoordinator> make(const Singletons& singletons,
                                              PracticeViewModel::Services practiceServices = {});

  const Singletons& singletons() const override { return singletons_; }

  std::shared_ptr<PracticeViewModel> makePracticeViewModel(const Exercise& exercise) const override;
  ui::Node practiceDestination(const Destinations::FromPracticeList& destination) const override;

  ui::Node historyDestination(const Destinations::FromHistoryView& destination) const override;
  std::shared_ptr<PracticeTimeDetailViewModel> makePracticeTimeDetailViewModel(const std::optional<Exercise>& exercise,
                                                                               TimeRange timeRange) const override;
  std::shared_ptr<TopExercisesDetailViewModel> makeTopExercisesDetailViewModel(TimeRange timeRange) const override;
  ui::Node practiceTimeDetailDestination(const Destinations::FromPracticeTimeDetailView& destination) const override;
  std::shared_ptr<PracticeDayBreakdownViewModel> makePracticeDayBreakdownViewModel(
      const DayOfEvents& dayOfEvents) const override;
  ui::Node monthReportDestination(const Destinations::FromMonthReport& destination) const override;

  /// The practice screen's history sheet: the item's practice time over the last 30 days, in a
  /// stack of its own (installed in the environment as the PracticeHistorySheetProvider).
  ui::Node practiceHistorySheet(const Exercise& exercise) const;

 private:
  AppCoordinator(const Singletons& singletons, PracticeViewModel::Services practiceServices);
  std::shared_ptr<const AppCoordinator> shared() const { return shared_from_this(); }

  const Singletons& singletons_;
  const PracticeViewModel::Services practiceServices_;
};

}  // namespace tarn
