// PracticeList: the Practice tab's root screen: one list of the compact metronome row, the daily
// log (while it has rows), the items and the archive (while it holds items), with a search field,
// a toolbar of the "add item" button and the sort menu ("sort_order_menu"), and the add-item
// alert ("Add practice item", one text field). It lays out what PracticeListViewModel offers and
// forwards the user's actions; every decision is the view model's.
//
// It reacts to two requests of its model: when requestToPresentAppStoreReview turns true it
// calls the environment's RequestReviewAction one second later and then didRequestReview()
// (nothing cancels that work); when destinationForNewExercise gets a value it appends the value
// to `path` and sets it back to none. Each appearance calls onAppear().
// Needs a RequestReviewAction in the ui environment. Main thread.
#pragma once

#include <memory>

#include "app/PracticeListViewModel.h"
#include "platform/ui/Binding.h"
#include "platform/ui/NavigationPath.h"
#include "platform/ui/Node.h"

namespace tarn {

struct PracticeList {
  std::shared_ptr<PracticeListViewModel> viewModel;
  /// The practice navigation stack's path, through which the screen opens a new item.
  ui::Binding<ui::NavigationPath> path;

  /// A component "PracticeList". Requires: `viewModel` is set.
  ui::Node body() const;

  static constexpr double kReviewRequestDelaySeconds = 1.0;
};

}  // namespace tarn
