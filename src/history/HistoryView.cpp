/*
 * Each build asks the model afresh for the card values, the optional second card and the menu, and
 * assembles them into one list; nothing is kept between builds. Control flows back through the
 * menu actions and the appearance handler, both of which end in the model's range.
 */
#include "history/HistoryView.h"

#include <utility>
#include <vector>

#include "history/PracticeTimeOverviewView.h"
#include "history/TopExercisesOverviewView.h"
#include "platform/ui/Views.h"

namespace tarn {

ui::Node HistoryView::body() const {
  auto [practiceValue, practiceModel] = viewModel->practiceTimeOverview();
  auto top = viewModel->topExercisesDestination();

  HistoryViewModel::TimeRangeMenu menu = viewModel->timeRangeMenu();
  std::vector<ui::Node> entries;
  for (auto& option : menu.options) entries.push_back(ui::MenuButton(option.text, std::move(option.action)));

  // Held weakly so that the handler stored in the node tree does not keep the model alive.
  std::weak_ptr<HistoryViewModel> weak = viewModel;
  return ui::List(
             ui::Section(std::nullopt, {ui::NavigationLink(practiceValue, PracticeTimeOverviewView{practiceModel}.body())}),
             ui::When(top.has_value(),
                      [&] {
                        // The pair is dereferenced only inside this builder, behind the
                        // has_value() condition.
                        return ui::Section(std::nullopt,
                                           {ui::NavigationLink(top->first, TopExercisesOverviewView{top->second}.body())});
                      }))
      .navigationTitle("History")
      .onAppear([weak] {
        if (auto model = weak.lock()) model->reloadTimeRange();
      })
      .toolbar({ui::ToolbarItem(ui::ToolbarPlacement::TopBarTrailing,
                                ui::Menu(ui::Text(menu.title), std::move(entries)))});
}

}  // namespace tarn
