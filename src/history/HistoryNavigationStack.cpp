/*
 * Hosts the History screen in a navigation stack and hands each of three destination value types
 * to the matching Coordinator method, so the choice of screen is made there and not here.
 */
#include "history/HistoryNavigationStack.h"

#include "history/HistoryView.h"
#include "navigation/Coordinator.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Views.h"

namespace tarn {

ui::Node HistoryNavigationStack::body() const {
  return ui::Component("HistoryNavigationStack", [model = historyViewModel](ui::Scope& scope) {
    // The coordinator is looked up inside the component because the lookup needs its scope. Each
    // handler copies the shared pointer, keeping the coordinator alive as long as the handler, and
    // calls through it directly, so the lookup must find one.
    const std::shared_ptr<Coordinator> coordinator = Coordinator::from(scope);
    return ui::NavigationStack(HistoryView{model}.body())
        .navigationDestination<Destinations::FromHistoryView>(
            [coordinator](const Destinations::FromHistoryView& value) { return coordinator->historyDestination(value); })
        .navigationDestination<Destinations::FromMonthReport>(
            [coordinator](const Destinations::FromMonthReport& value) {
              return coordinator->monthReportDestination(value);
            })
        .navigationDestination<Destinations::FromPracticeTimeDetailView>(
            [coordinator](const Destinations::FromPracticeTimeDetailView& value) {
              return coordinator->practiceTimeDetailDestination(value);
            });
  });
}

}  // namespace tarn
