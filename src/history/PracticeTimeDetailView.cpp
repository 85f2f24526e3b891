/*
 * Lays out the screen from two pieces of state: the model, which holds the range, and a view-local
 * flag for the average line. The picker writes the range through a binding and the toggle writes
 * the flag; the header, chart and row sections are then built from those values. The rows come
 * from the model for the current range, and both row sections share one helper.
 */
#include "history/PracticeTimeDetailView.h"

#include <cassert>
#include <string>
#include <utility>
#include <vector>

#include "history/PracticeTimeDetailChart.h"
#include "history/TimeRangePicker.h"
#include "model/DurationFormatters.h"
#include "platform/ui/PublishedBinding.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Views.h"

namespace tarn {
namespace {

ui::Node rowsSection(const std::string& header, const std::vector<PracticeTimeDetailViewModel::Row>& rows) {
  std::vector<ui::Node> links;
  links.reserve(rows.size());
  for (const auto& row : rows) {
    // The row's title names its day or month; its id is new at every call, which would make
    // each drawing's rows new nodes.
    links.push_back(ui::NavigationLink(row.route, ui::Text(row.title)).identity(row.title));
  }
  return ui::Section(ui::Text(header), std::move(links));
}

}  // namespace

ui::Node PracticeTimeDetailView::body() const {
  assert(viewModel && "the practice-time detail needs its model's constructor");
  return ui::Component("PracticeTimeDetailView", [factory = viewModel, initialLine = showAverageLine](ui::Scope& scope) {
    const auto model = scope.stateObject<PracticeTimeDetailViewModel>("viewModel", factory);
    // The initial value only seeds the state; after that the toggle owns it, and the chart reads
    // it at each build.
    const auto showAverage = scope.state<bool>("showAverageLine", initialLine);
    const TimeRange range = model->timeRange();

    const std::string total =
        DurationFormatters::hoursMinutesFullShared().string(static_cast<double>(model->totalMinutes()) * 60).value_or("");
    ui::Node header =
        ui::VStack(TimeRangePicker{ui::binding(model->timeRangeProperty()), model->greatestTimeRange()}.body()
                       .padding(ui::Edges::Bottom),
                   ui::Text(model->practiceDaysText()).font(ui::Font::callout()).foreground(ui::Color::secondary()),
                   ui::Text(total).font(ui::Font::title2().bold()).foreground(ui::Color::primary()),
                   PracticeTimeDetailChart{model, showAverage.get()}.body())
            .alignment(ui::Alignment::Leading)
            .listRowSeparatorHidden();

    // The 90-day range is in neither group, so both flags are false and the list ends after the
    // options.
    const bool isDayRange = range == TimeRange::last7Days || range == TimeRange::last30Days;
    const bool isMonthRange = range == TimeRange::last12Months || range == TimeRange::allMonths;
    return ui::List(std::move(header),
                    ui::Section(ui::Text("Options"),
                                {ui::Toggle("Show Average", showAverage).id("show_average").tint(ui::Color::accent())}),
                    ui::When(isDayRange, [&] { return rowsSection("Days", model->dayRows()); }),
                    ui::When(isMonthRange, [&] { return rowsSection("Months", model->monthRows()); }))
        .listStyle(ui::ListStyle::Plain)
        .navigationTitle("Total Practice Time")
        .navigationBarTitleDisplayMode(ui::TitleDisplayMode::Inline);
  });
}

}  // namespace tarn
