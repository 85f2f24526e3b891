// PracticeHistorySheetProvider: how the practice screen gets its history sheet. The sheet (the
// item's practice time over the last 30 days, with its own navigation) belongs to the History
// screens, a layer beside this one that the practice screen does not include; the app, which
// knows both, installs a provider in the ui environment and the practice screen asks it for the
// sheet's content each time the sheet is presented:
//
//     PracticeHistorySheetProvider::install(host.environment(), [coordinator](const Exercise& item) {
//       return PracticeHistorySheet{[coordinator, item] {
//                return coordinator->makePracticeTimeDetailViewModel(item, TimeRange::last30Days);
//              }}.body();
//     });
//
// Without a provider the history sheet opens empty (and logs one line). Main thread.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "model/Exercise.h"
#include "platform/ui/Environment.h"
#include "platform/ui/Node.h"

namespace tarn {

struct PracticeHistorySheetProvider {
  /// Builds the sheet's content for the item (a component owning a fresh model).
  std::function<ui::Node(const Exercise& exercise)> makeSheet;

  static void install(ui::Environment& environment, std::function<ui::Node(const Exercise&)> makeSheet) {
    environment.set(std::make_shared<PracticeHistorySheetProvider>(PracticeHistorySheetProvider{std::move(makeSheet)}));
  }
};

}  // namespace tarn
