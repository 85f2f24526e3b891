/*
 * Draws the archive section from its own copy of the section model. Each model row becomes a link
 * with two swipe buttons, and a tap on the header flips the same flag that the section takes as
 * its expanded state.
 */
#include "app/ArchiveSectionView.h"

#include <utility>
#include <vector>

#include "app/PracticeListStyle.h"
#include "app/SwipeButton.h"
#include "kit/TappableSectionHeader.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Views.h"

namespace tarn {

ui::Node ArchiveSectionView::body() const {
  return ui::Component("ArchiveSection", [model = viewModel](ui::Scope& scope) {
    const PracticeListStyle& style = PracticeListStyle::shared();
    auto isExpanded = scope.state<bool>("isExpanded", false);
    std::vector<ui::Node> rows;
    for (const auto& row : model.rows()) {
      ui::Node label = ui::Text(row.name()).font(style.rowFont).padding(ui::Edges::Vertical, style.sectionRowPadding);
      // The identity is the row's own, not its index, so filtering or sorting does not hand one
      // item's identity to another.
      rows.push_back(ui::NavigationLink(row.destination(), std::move(label))
                         .identity(row.identity().string())
                         .swipeActions({SwipeButton{row.unarchiveButton(), style.unarchiveTint}.body(),
                                        SwipeButton{row.deleteButton(), style.deleteTint}.body()}));
    }
    // The flag is read when the tap happens, so the toggle works from the current value, not the
    // one last drawn.
    ui::Node header = TappableSectionHeader{model.title, [isExpanded] { isExpanded.set(!isExpanded.get()); }}.body();
    return ui::Section(std::move(header), std::move(rows), isExpanded);
  });
}

}  // namespace tarn
