/*
 * Turns the finished report into a list by looking at which alternative its mode holds: plain
 * lines in one untitled section, or one section per day with links. Rows are identified by the ids
 * the model gives them and day sections by their titles.
 */
#include "history/MonthReportView.h"

#include <optional>
#include <variant>
#include <vector>

#include "navigation/Destinations.h"
#include "platform/ui/Views.h"

namespace tarn {

ui::Node MonthReportView::body() const {
  const MonthReportViewModel::Mode& mode = viewModel->mode();
  if (const auto* single = std::get_if<MonthReportViewModel::SingleExercise>(&mode)) {
    std::vector<ui::Node> lines;
    for (const auto& row : single->rows) lines.push_back(ui::Text(row.title).identity(row.id));
    return ui::List(ui::Section(std::nullopt, std::move(lines)));
  }
  // The early return above has dealt with the other alternative, so this access finds the one it
  // names.
  const auto& several = std::get<MonthReportViewModel::MultipleExercises>(mode);
  std::vector<ui::Node> sections;
  for (const auto& section : several.sections) {
    std::vector<ui::Node> links;
    for (const auto& row : section.rows) {
      links.push_back(ui::NavigationLink(Destinations::FromMonthReport::dayBreakdown(row.dayOfEvents),
                                         ui::Text(row.title()))
                          .identity(row.id()));
    }
    sections.push_back(ui::Section(ui::Text(section.sectionTitle), std::move(links)).identity(section.sectionTitle));
  }
  return ui::List(std::move(sections));
}

}  // namespace tarn
