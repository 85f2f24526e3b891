/*
 * Creates the model through the component's scope and draws one leading-aligned stack per row, in
 * the model's order. The component captures the factory by value, so it does not depend on this
 * view struct still existing when it is built.
 */
#include "history/PracticeDayBreakdownView.h"

#include <cassert>
#include <vector>

#include "platform/ui/Scope.h"
#include "platform/ui/Views.h"

namespace tarn {

ui::Node PracticeDayBreakdownView::body() const {
  assert(viewModel && "the day breakdown needs its model's constructor");
  return ui::Component("PracticeDayBreakdownView", [factory = viewModel](ui::Scope& scope) {
    const auto model = scope.stateObject<PracticeDayBreakdownViewModel>("viewModel", factory);
    std::vector<ui::Node> rows;
    rows.reserve(model->rows().size());
    for (const auto& row : model->rows()) {
      const std::optional<std::string> subtitle = row.subtitle();
      rows.push_back(ui::VStack(ui::Text(row.title()),
                                ui::When(subtitle.has_value(),
                                         [&] { return ui::Text(*subtitle).font(ui::Font::caption()).lineLimit(1); }))
                         .alignment(ui::Alignment::Leading)
                         .identity(row.id().string()));
    }
    return ui::List(std::move(rows));
  });
}

}  // namespace tarn
