/*
 * Builds the tabs' models and chains two property hooks that turn a visit to the Thanks tab into
 * stored flags. The constructor reads the flags once; from then on the label follows the property,
 * not the store. The Singletons are kept by reference and must outlive this object.
 */
#include "app/TabViewModel.h"

#include "history/HistoryViewModel.h"

namespace tarn {

TabViewModel::TabViewModel(const Singletons& singletons, PracticeListViewModel::Options options)
    : singletons_(singletons) {
  practiceNavigationStack_ = std::make_shared<PracticeNavigationStackViewModel>(singletons_, options);
  historyViewModel_ = std::make_shared<HistoryViewModel>(singletons_, *options.clock);
  thanksViewModel_ = std::make_shared<const ThanksViewModel>();
  // Seeded before the hooks below exist, so starting up can't itself record the letter as read.
  showUnreadVariantOfThanksTabItem_.setWithoutPublishing(thanksTabIsMarkedNew());

  // Selecting tag 2 sets the mark to false, which runs the second hook and writes both flags.
  selectedTabIndex_.setDidSet([this](const int& tag) {
    if (tag == kThanksTag) showUnreadVariantOfThanksTabItem_.set(false);
  });
  showUnreadVariantOfThanksTabItem_.setDidSet([this](const bool&) { markThanksMessageRead(); });
}

TabViewModel::~TabViewModel() = default;

bool TabViewModel::thanksTabIsMarkedNew() const {
  const UserDefaults& defaults = *singletons_.userDefaults();
  if (!defaults.boolForKey(kHasReadThanksMessageKey) && !defaults.boolForKey(kHasReadJul15MessageKey)) return false;
  return !defaults.boolForKey(kHasReadThanksMessageAug5Key);
}

TabViewModel::TabItem TabViewModel::thanksTabItem() const {
  if (showUnreadVariantOfThanksTabItem()) return TabItem{"thanks_tab", "sparkles", "New!"};
  return TabItem{"thanks_tab", "heart", "Thanks"};
}

void TabViewModel::pruneDailyLog() { singletons_.dailyLog()->pruneToToday(); }

void TabViewModel::markThanksMessageRead() {
  UserDefaults& defaults = *singletons_.userDefaults();
  defaults.setBool(kHasReadThanksMessageKey, true);
  defaults.setBool(kHasReadThanksMessageAug5Key, true);
}

}  // namespace tarn
