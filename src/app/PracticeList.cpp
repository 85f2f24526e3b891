/*
 * Assembles the practice list screen and links its view model to the platform. User input reaches
 * the model through bindings and button models. In the other direction the model raises requests,
 * for a store review or a newly added item's screen, which change handlers here carry out and then
 * report back as done. The list model and the metronome model are each held as view state, so
 * redraws keep them.
 */
#include "app/PracticeList.h"

#include <cassert>
#include <optional>
#include <utility>
#include <vector>

#include "app/ArchiveSectionView.h"
#include "app/CompactMetronomeView.h"
#include "app/DailyLogSectionView.h"
#include "app/ExercisesSectionView.h"
#include "app/PracticeListStyle.h"
#include "kit/ToolbarButton.h"
#include "kit/ToolbarMenu.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/store/RequestReviewAction.h"
#include "platform/ui/PublishedBinding.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Views.h"

namespace tarn {

namespace {

// Being a component of its own gives the row a place to hold its model. The separator and
// background settings are applied outside it, to the component as a whole.
ui::Node metronomeRow(const std::shared_ptr<MetronomeViewModel>& model) {
  // The row takes the model when it is first built and keeps it from then on.
  return ui::Component("CompactMetronomeRow", [model](ui::Scope& scope) {
    const PracticeListStyle& style = PracticeListStyle::shared();
    auto owned = scope.stateObject<MetronomeViewModel>("viewModel", [&] { return model; });
    ui::Frame frame;
    frame.maxHeight = style.metronomeRowMaxHeight;
    frame.alignment = ui::Alignment::Center;
    return CompactMetronomeView{owned, style.metronomeControlFace}.body().frame(frame);
  })
      .listRowSeparatorHidden()
      .listRowBackground(PracticeListStyle::shared().metronomeRowBackground);
}

// The options follow the order of practiceListSortOrderAllCases(), so a sort order added there
// appears in the menu without a change here.
ToolbarMenuViewModel sortMenu(PracticeListViewModel& model) {
  ToolbarMenuViewModel menu;
  menu.accessibilityIdentifier = "sort_order_menu";
  menu.image = Assets::Image::sortOrder;
  for (PracticeListSortOrder order : practiceListSortOrderAllCases()) menu.options.push_back(model.sortMenuOption(order));
  return menu;
}

}  // namespace

ui::Node PracticeList::body() const {
  assert(viewModel && "the practice list needs its view model");
  return ui::Component("PracticeList", [initial = viewModel, path = path](ui::Scope& scope) {
    const PracticeListStyle& style = PracticeListStyle::shared();
    // Keeps the model of the first build; a different `viewModel` passed on a later build does not
    // replace it.
    auto model = scope.stateObject<PracticeListViewModel>("viewModel", [&] { return initial; });
    auto requestReview = scope.environmentObject<RequestReviewAction>();
    // For handlers that should not keep the model alive: they lock it when they run and do nothing
    // to it once it has gone.
    std::weak_ptr<PracticeListViewModel> weak = model;

    // The section models are built afresh at every draw; the two optional ones keep their
    // position while absent, so a returning section is a new identity with fresh view state.
    const auto dailyLog = model->dailyLogSection();
    const auto archive = model->archiveSection();
    // The metronome and items rows are always present; the daily log and the archive appear only
    // when the model returns a section for them.
    ui::Node list = ui::List(
        metronomeRow(model->metronomeViewModel()),
        ui::When(dailyLog.has_value(),
                 [&] { return DailyLogSectionView{*dailyLog}.body().listRowBackground(style.sectionRowBackground); }),
        ExercisesSectionView{model->exercisesSection(), model->sortOrder()}.body().listRowBackground(
            style.sectionRowBackground),
        ui::When(archive.has_value(),
                 [&] { return ArchiveSectionView{*archive}.body().listRowBackground(style.sectionRowBackground); }));

    return std::move(list)
        .alert(style.alertTitle, ui::binding(model->addExerciseAlertIsPresentedProperty()),
               {ui::TextField(style.alertPlaceholder, ui::binding(model->addExerciseAlertTextFieldTextProperty()))})
        .background(style.screenBackground)
        .ignoresSafeArea()
        .foreground(style.textColor)
        .listStyle(ui::ListStyle::Sidebar)
        .onAppear([weak] {
          if (auto self = weak.lock()) self->onAppear();
        })
        .onChange<bool>(model->requestToPresentAppStoreReview(),
                        [model, requestReview](const bool&, const bool& isRequested) {
                          // The handler runs on changes in both directions; only a change to true
                          // starts a request, and the flag dropping back is ignored.
                          if (!isRequested) return;
                          // Holds the model and the action: nothing cancels the request.
                          mainQueue().asyncAfter(PracticeList::kReviewRequestDelaySeconds, [model, requestReview] {
                            // The environment may hold no review action. The model is told either
                            // way, so its request does not stay pending.
                            if (requestReview) (*requestReview)();
                            model->didRequestReview();
                          });
                        })
        .onChange<std::optional<Destinations::FromPracticeList>>(
            model->destinationForNewExercise(),
            [weak, path](const auto&, const std::optional<Destinations::FromPracticeList>& destination) {
              if (!destination) return;
              // The path is copied, extended and written back whole through the binding, so
              // screens already on the stack stay beneath: a path of one entry becomes two.
              ui::NavigationPath pushed = path.get();
              pushed.append(*destination);
              path.set(std::move(pushed));
              // Cleared after the push so that the next new item registers as a change again.
              // Clearing is itself a change, and the check for an empty destination above stops
              // that second run before it pushes anything.
              if (auto self = weak.lock()) self->setDestinationForNewExercise(std::nullopt);
            })
        .scrollContentBackgroundHidden()
        .searchable(ui::binding(model->searchBarTextProperty()))
        .shadow(style.listShadow.color, style.listShadow.radius)
        .toolbar({ui::ToolbarItem(ui::ToolbarPlacement::Automatic, ToolbarButton{model->addItemButton()}.body()),
                  ui::ToolbarItem(ui::ToolbarPlacement::Automatic, ToolbarMenu{sortMenu(*model)}.body())});
  });
}

}  // namespace tarn
