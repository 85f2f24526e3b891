/*
 * Hands the container and options to a new tab model and keeps the container by reference, so the
 * container must outlive this object.
 */
#include "app/ContentViewModel.h"

#include "platform/foundation/Log.h"

namespace tarn {

ContentViewModel::ContentViewModel(const Singletons& singletons, PracticeListViewModel::Options options)
    : tabViewModel_(std::make_shared<TabViewModel>(singletons, options)), singletons_(singletons) {}

void ContentViewModel::handleOpenURL(const std::string& url) {
  log::console("launching app, unhandled url: " + url);
}

}  // namespace tarn
