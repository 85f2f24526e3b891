// PracticeNavigationStackViewModel: the model of the Practice tab's navigation stack. It owns the
// practice list's model and decides, once, when it is made at start-up, whether the tab opens a
// practice screen by itself: exactly when the user keeps one active item (archived items do not
// count), the launch value is that item's practice screen without a session. Items added or
// removed later never change it. Made by TabViewModel and kept for the app's life. Main thread.
#pragma once

#include <memory>
#include <optional>

#include "app/PracticeListViewModel.h"
#include "navigation/Destinations.h"
#include "services/Singletons.h"

namespace tarn {

class PracticeNavigationStackViewModel {
 public:
  /// Reads the active items, then makes the practice list's model.
  PracticeNavigationStackViewModel(const Singletons& singletons, PracticeListViewModel::Options options);
  PracticeNavigationStackViewModel(const PracticeNavigationStackViewModel&) = delete;
  PracticeNavigationStackViewModel& operator=(const PracticeNavigationStackViewModel&) = delete;

  const std::shared_ptr<PracticeListViewModel>& practiceList() const { return practiceList_; }

  /// The practice screen to push shortly after launch; none unless exactly one active item
  /// existed when the model was made.
  const std::optional<Destinations::FromPracticeList>& practiceViewToShowOnAppLaunch() const {
    return practiceViewToShowOnAppLaunch_;
  }
  void setPracticeViewToShowOnAppLaunch(std::optional<Destinations::FromPracticeList> destination) {
    practiceViewToShowOnAppLaunch_ = std::move(destination);
  }

 private:
  std::optional<Destinations::FromPracticeList> practiceViewToShowOnAppLaunch_;
  std::shared_ptr<PracticeListViewModel> practiceList_;
};

}  // namespace tarn
