// ContentViewModel: the model of the window's root view: it keeps the process's container and
// makes the tab container's model over it, and it receives every URL opened into the app, which
// it only logs ("launching app, unhandled url: " and the URL). Made once, when the root view is
// first installed, and kept while the window lives. Publishes nothing. Main thread.
#pragma once

#include <memory>
#include <string>

#include "app/TabViewModel.h"
#include "services/Singletons.h"

namespace tarn {

class ContentViewModel {
 public:
  ContentViewModel(const Singletons& singletons, PracticeListViewModel::Options options);
  ContentViewModel(const ContentViewModel&) = delete;
  ContentViewModel& operator=(const ContentViewModel&) = delete;

  const std::shared_ptr<TabViewModel>& tabViewModel() const { return tabViewModel_; }
  const Singletons& singletons() const { return singletons_; }

  /// Logs the URL; nothing else happens.
  void handleOpenURL(const std::string& url);

 private:
  std::shared_ptr<TabViewModel> tabViewModel_;
  const Singletons& singletons_;
};

}  // namespace tarn
