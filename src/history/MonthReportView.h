// MonthReportView: one month's report, a list in the default style. A one-item report is one
// section of plain lines ("03/15/24: 1h 5m"), not tappable; a several-item report has one section
// per day headed by its title, each row a link pushing Destinations::FromMonthReport::dayBreakdown
// with that item's events of the day (the History tab's stack registers it). No title, toolbar or
// identifier. The view observes a model it does not own: whoever builds it makes the model (the
// Coordinator, anew at each build); the report never changes, so the view only reads it while
// it is built. Main thread.
#pragma once

#include <memory>

#include "history/MonthReportViewModel.h"
#include "platform/ui/Node.h"

namespace tarn {

struct MonthReportView {
  std::shared_ptr<MonthReportViewModel> viewModel;

  ui::Node body() const;
};

}  // namespace tarn
