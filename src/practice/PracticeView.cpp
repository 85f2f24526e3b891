/*
 * Builds the practice screen's node tree inside one component whose state holds the view model.
 * Each build reads plain values from the model: the metronome panel and the tools on top, the
 * sheet buttons below, and a toolbar item when there is a tempo to save. Code that runs later,
 * such as the sheet builders, flag bindings and appear handler, reaches the model through a weak
 * pointer, and the sheet flags go back through its setters.
 */
#include "practice/PracticeView.h"

#include <cassert>
#include <memory>
#include <utility>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/ui/Host.h"
#include "platform/ui/Scope.h"
#include "platform/ui/Views.h"
#include "practice/ExerciseSettingsSheet.h"
#include "practice/IdleTimer.h"
#include "practice/MetronomeView.h"
#include "practice/ModelBinding.h"
#include "practice/PracticeHistorySheetProvider.h"
#include "practice/PracticeNotesSheet.h"
#include "practice/PracticeScreenStyle.h"
#include "practice/SheetButtons.h"
#include "practice/ToolsGrid.h"

namespace tarn {
namespace {

const std::vector<ui::Detent> kSheetDetents = {ui::Detent::Medium, ui::Detent::Large};

}  // namespace

ui::Node PracticeView::body() const {
  assert(viewModel && "the practice screen is built with its view model's constructor");
  // The factory is copied into the closure, so the component can build after this PracticeView
  // value is gone.
  return ui::Component("PracticeView", [make = viewModel](ui::Scope& scope) {
    const auto model = scope.stateObject<PracticeViewModel>("viewModel", make);
    // Handlers kept in the node tree capture this pointer, so they don't extend the model's life.
    std::weak_ptr<PracticeViewModel> weak = model;
    const auto historySheets = scope.host().environment().get<PracticeHistorySheetProvider>();
    const PracticeScreenStyle& style = PracticeScreenStyle::shared();

    ui::Node content = ui::VStack(MetronomeView{model->metronomeViewModel()}
                                      .body()
                                      .padding(ui::Edges::Bottom)
                                      .padding(ui::Edges::Top, 10.0)
                                      .frame(ui::Frame::fullWidth()),
                                  ToolsGrid{model}.body().frame(ui::Frame::fullWidth()).padding(ui::Edges::Bottom))
                           .alignment(ui::Alignment::Center);
    // Unbounded height with top alignment keeps the panel and the grid at the top when they are
    // shorter than the space offered.
    ui::Frame fill;
    fill.maxHeight = ui::Frame::infinity;
    fill.alignment = ui::Alignment::Top;
    content.frame(fill).padding(ui::Edges::Horizontal);

    ui::Node buttons =
        SheetButtons{model->sheetButtons()}
            .body()
            .padding(ui::Edges::Bottom, 20.0)
            .sheet(
                modelBinding(weak, &PracticeViewModel::isShowingSettings, &PracticeViewModel::setShowingSettings),
                [weak] {
                  // The sheet gets a function instead of a model, so a settings model is created
                  // only when the function is called, and a null pointer comes back once the
                  // screen's model is gone.
                  return ExerciseSettingsSheet{[weak]() -> std::shared_ptr<ExerciseSettingsViewModel> {
                    auto owner = weak.lock();
                    return owner ? owner->exerciseSettingsViewModel() : nullptr;
                  }}.body();
                },
                kSheetDetents)
            .sheet(
                modelBinding(weak, &PracticeViewModel::isShowingHistory, &PracticeViewModel::setShowingHistory),
                [weak, historySheets] {
                  auto owner = weak.lock();
                  if (!owner) return ui::Group();
                  // Without a provider in the environment the sheet is an empty group and a line
                  // is logged.
                  if (!historySheets) {
                    log::console("PracticeView: no history sheet provider installed");
                    return ui::Group();
                  }
                  // The item is read when the sheet is built, so a rename made on the settings
                  // sheet is picked up here.
                  return historySheets->makeSheet(owner->exercise());
                },
                kSheetDetents)
            .sheet(
                modelBinding(weak, &PracticeViewModel::isShowingNotes, &PracticeViewModel::setShowingNotes),
                [weak] {
                  return PracticeNotesSheet{[weak]() -> std::shared_ptr<NotesViewModel> {
                    auto owner = weak.lock();
                    return owner ? owner->notesViewModel() : nullptr;
                  }}.body();
                },
                kSheetDetents);

    std::vector<ui::Node> toolbar;
    if (auto save = model->saveTempoAction()) {
      toolbar.push_back(ui::ToolbarItem(ui::ToolbarPlacement::Automatic, ui::Button(save->text, save->action)));
    }

    return ui::VStack(std::move(content), ui::Spacer(), std::move(buttons))
        .alignment(ui::Alignment::Center)
        .background(style.backgroundColor)
        .ignoresSafeArea()
        .navigationBarTitleDisplayMode(ui::TitleDisplayMode::Inline)
        .navigationTitle(model->exercise().name)
        .onAppear([weak] {
          // Only the metronome hand-over needs the model; the idle timer is shared and is set
          // either way.
          if (auto owner = weak.lock()) owner->attachMetronome();
          IdleTimer::shared().setIdleTimerDisabled(true);
        })
        .onDisappear([] { IdleTimer::shared().setIdleTimerDisabled(false); })
        // The renderer keeps the display awake while a displayed node says so (the page holds
        // a screen wake lock).
        .prop("idleTimerDisabled", IdleTimer::shared().isIdleTimerDisabled())
        .toolbar(std::move(toolbar));
  });
}

}  // namespace tarn
