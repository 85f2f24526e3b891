/*
 * Builds the items section from copies of the section model and the sort order. The order does not
 * arrange the rows here: it only selects each row's detail text, while the sequence is the one
 * model.rows() returns.
 */
#include "app/ExercisesSectionView.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/PracticeListStyle.h"
#include "app/SwipeButton.h"
#include "kit/TappableSectionHeader.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Views.h"

namespace tarn {

ui::Node ExercisesSectionView::body() const {
  return ui::Component("ExercisesSection", [model = viewModel, order = sortOrder](ui::Scope& scope) {
    const PracticeListStyle& style = PracticeListStyle::shared();
    auto isExpanded = scope.state<bool>("isExpanded", true);
    std::vector<ui::Node> rows;
    for (const auto& row : model.rows()) {
      // A row may have no detail text for the current order; the name then stands alone, with no
      // gap left for the missing text.
      const std::optional<std::string> subtitle = row.subtitle(order);
      ui::Node label =
          ui::HStack(ui::Text(row.name()).font(style.rowFont).frame(ui::Frame::fullWidth(ui::Alignment::Leading)),
                     ui::When(subtitle.has_value(), [&] {
                       return ui::Text(*subtitle).font(style.detailFont).lineLimit(1).padding(ui::Edges::Leading);
                     }))
              .spacing(0)
              .alignment(ui::Alignment::Center)
              .id("ExerciseRow")
              .padding(ui::Edges::Vertical, style.sectionRowPadding);
      // The archive button is asked of the section model with the row as argument, unlike the
      // daily-log and archive sections, where the row supplies its own buttons.
      rows.push_back(ui::NavigationLink(row.destination(), std::move(label))
                         .identity(row.identity().string())
                         .swipeActions({SwipeButton{model.archiveButton(row), style.archiveTint}.body()}));
    }
    // Tapping the header writes the flag that the section below receives as its binding, so both
    // stay in step.
    ui::Node header = TappableSectionHeader{model.title, [isExpanded] { isExpanded.set(!isExpanded.get()); }}.body();
    return ui::Section(std::move(header), std::move(rows), isExpanded);
  });
}

}  // namespace tarn
