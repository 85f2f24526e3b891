// HistoryNavigationStack: the History tab's content: a navigation stack (keeping its own path)
// rooted at HistoryView over the tab's model, on which the environment's Coordinator resolves
// Destinations::FromHistoryView (historyDestination), FromMonthReport (monthReportDestination:
// the day breakdown of one item's day) and FromPracticeTimeDetailView
// (practiceTimeDetailDestination), registered in this order. The tab root builds it with the
// HistoryViewModel it made at start-up. Needs the Coordinator in the ui environment. Main thread.
#pragma once

#include <memory>

#include "history/HistoryViewModel.h"
#include "platform/ui/Node.h"

namespace tarn {

struct HistoryNavigationStack {
  std::shared_ptr<HistoryViewModel> historyViewModel;

  /// A component "HistoryNavigationStack".
  ui::Node body() const;
};

}  // namespace tarn
