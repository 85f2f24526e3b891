/*
 * Assembles the tab container's node from TabViewModel, pairing each tab's label with a body built
 * over that tab's own model. The selection is bound to the model's property, so no selection is
 * kept here.
 */
#include "app/TabView.h"

#include <cassert>
#include <utility>
#include <vector>

#include "app/PracticeNavigationStack.h"
#include "app/ThanksView.h"
#include "history/HistoryNavigationStack.h"
#include "platform/ui/PublishedBinding.h"
#include "platform/ui/Views.h"

namespace tarn {

namespace {
ui::TabItem tab(int tag, const TabViewModel::TabItem& item, ui::Node content) {
  return ui::TabItem(tag, item.title, item.systemImage, item.accessibilityIdentifier, std::move(content),
                     ui::Color::accent());
}
}  // namespace

ui::Node TabView::body() const {
  assert(viewModel && "the tab container needs its model");
  TabViewModel& model = *viewModel;
  std::vector<ui::TabItem> tabs;
  // The tags must be the model's constants, because its selection hook compares the selected index
  // with kThanksTag.
  tabs.push_back(tab(TabViewModel::kPracticeTag, model.practiceTabItem(),
                     PracticeNavigationStack{model.practiceNavigationStack()}.body()));
  tabs.push_back(tab(TabViewModel::kHistoryTag, model.historyTabItem(),
                     HistoryNavigationStack{model.historyViewModel()}.body()));
  tabs.push_back(tab(TabViewModel::kThanksTag, model.thanksTabItem(), ThanksView{model.thanksViewModel()}.body()));
  std::weak_ptr<TabViewModel> weak = viewModel;
  // The handler holds the model weakly, so the node doesn't keep it alive; once the model is gone,
  // appearing does nothing.
  return ui::TabView(ui::binding(model.selectedTabIndexProperty()), std::move(tabs)).onAppear([weak] {
    if (auto self = weak.lock()) self->pruneDailyLog();
  });
}

}  // namespace tarn
