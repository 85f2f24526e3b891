// HistoryViewModel: the model of the History tab: the chosen statistics window (timeRange), kept
// in step with the preferred time range of the user-defaults store (PreferredTimeRange), the
// range menu of the tab's toolbar, and the models and navigation values of the tab's two cards.
//
// timeRange starts as the stored preference (not written back); every assignment publishes and
// then stores the range, also an unchanged one. reloadTimeRange() reads the preference again and
// assigns it when it differs from the current range (the list runs it each time it comes on
// screen), so a range chosen in the practice list's sort reaches the tab there; the same range
// publishes nothing and is written back only when its stored text is not the one a write gives. The menu offers last7Days, last30Days, last12Months and,
// only when the oldest event lies strictly before the start of the month twelve months back,
// allMonths; its title is the current range's text even when that range is not offered.
//
// Made once at start-up by the tab root and kept for the life of the process; it holds no
// subscription and writes nothing to the console. Main thread. Hold it in a shared_ptr: the menu's
// actions hold it weakly (a released model makes them do nothing).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "history/PracticeTimeOverviewViewModel.h"
#include "history/ShareFeature.h"
#include "history/TopExercisesOverviewViewModel.h"
#include "model/TimeRange.h"
#include "navigation/Destinations.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "services/SingletonsAccessor.h"

namespace tarn {

class HistoryViewModel final : public ObservableObject,
                               public SingletonsAccessor,
                               public std::enable_shared_from_this<HistoryViewModel> {
 public:
  struct MenuOption {
    std::string text;
    std::function<void()> action;
  };
  struct TimeRangeMenu {
    std::string title;
    std::vector<MenuOption> options;
  };

  /// `clock` gives "now" for the menu's twelve-month rule (the main queue's clock by default,
  /// the one the stores read). Requires: `clock` outlives the model.
  explicit HistoryViewModel(const Singletons& singletons, const Clock& clock = mainQueue().clock());

  const Singletons& singletons() const override { return singletons_; }
  const ShareFeature& shareFeature() const { return shareFeature_; }

  TimeRange timeRange() const { return timeRange_.get(); }
  /// Publishes `range`, then stores it as the preferred time range.
  void setTimeRange(TimeRange range);
  Publisher<TimeRange> timeRangePublisher() const { return timeRange_.publisher(); }

  /// Assigns the stored preferred time range through setTimeRange when it is not the current
  /// one; else only writes it back when the stored text differs from what a write stores.
  void reloadTimeRange();

  /// The toolbar menu: the current range's text and one option per offered range.
  TimeRangeMenu timeRangeMenu();
  /// "7 days", "30 days", "90 days", "12 months", "All months".
  static std::string text(TimeRange range);
  /// Every range but allMonths; allMonths only when `oldestEventDate` is strictly earlier than
  /// the start of the month twelve months before the month of `now`.
  static bool isTimeRangeOffered(TimeRange range, std::optional<Date> oldestEventDate, Date now);

  /// The practice-time card: the value of all items' practice-time detail for the current range,
  /// and a new card model over the history and that range.
  std::pair<Destinations::FromHistoryView, std::shared_ptr<PracticeTimeOverviewViewModel>> practiceTimeOverview() const;
  /// The top-items card: the value of the top-items detail for the current range and a new card
  /// model; none when the range's window holds no event.
  std::optional<std::pair<Destinations::FromHistoryView, std::shared_ptr<TopExercisesOverviewViewModel>>>
  topExercisesDestination() const;

 private:
  const Singletons& singletons_;
  const Clock& clock_;
  const ShareFeature shareFeature_;
  Published<TimeRange> timeRange_;
};

}  // namespace tarn
