/*
 * One constructor fills both members: a single active item gives its practice screen as launch
 * value, zero or two leave it empty, and the list's model is made either way.
 */
#include "app/PracticeNavigationStackViewModel.h"

namespace tarn {

PracticeNavigationStackViewModel::PracticeNavigationStackViewModel(const Singletons& singletons,
                                                                   PracticeListViewModel::Options options) {
  const auto& items = singletons.exercises()->items();
  if (items.size() == 1) practiceViewToShowOnAppLaunch_ = Destinations::FromPracticeList::practice(items.front());
  practiceList_ = PracticeListViewModel::make(singletons, options);
}

}  // namespace tarn
