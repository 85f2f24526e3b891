/*
 * Builds the daily-log section in two steps: body() owns the expanded flag and the header, and
 * row() turns one model row into a link without touching any view state.
 */
#include "app/DailyLogSectionView.h"

#include <string>
#include <utility>
#include <vector>

#include "app/PracticeListStyle.h"
#include "app/SwipeButton.h"
#include "kit/TappableSectionHeader.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Views.h"

namespace tarn {

ui::Node DailyLogSectionView::row(const PracticeListDailyLogSection::Row& row) {
  const PracticeListStyle& style = PracticeListStyle::shared();
  // The name takes the full width and so pushes the duration to the trailing edge; the duration is
  // held to one line.
  ui::Node label = ui::HStack(ui::Text(row.name()).font(style.rowFont).frame(ui::Frame::fullWidth(ui::Alignment::Leading)),
                              ui::Text(row.formattedDuration())
                                  .font(style.detailFont)
                                  .textAlignment(ui::Alignment::Trailing)
                                  .lineLimit(1))
                       .alignment(ui::Alignment::Center)
                       .padding(ui::Edges::Vertical, style.sectionRowPadding);
  // The identity comes from the row model, so a row is still recognised when others are added or
  // removed around it.
  return ui::NavigationLink(row.destination(), std::move(label))
      .identity(row.identity().text())
      .swipeActions({SwipeButton{row.archiveButton(), style.archiveTint}.body()});
}

ui::Node DailyLogSectionView::body() const {
  return ui::Component("DailyLogSection", [model = viewModel](ui::Scope& scope) {
    auto isExpanded = scope.state<bool>("isExpanded", true);
    std::vector<ui::Node> rows;
    for (const auto& each : model.rows) rows.push_back(row(each));
    // The closure holds the state handle, not a bool, so each tap inverts the value current at
    // that moment.
    ui::Node header = TappableSectionHeader{model.title, [isExpanded] { isExpanded.set(!isExpanded.get()); }}.body();
    return ui::Section(std::move(header), std::move(rows), isExpanded);
  });
}

}  // namespace tarn
