// TabViewModel: the model of the app's three tabs (Practice 0, History 1, Thanks 2). It makes the
// models of all three at start-up and keeps them for the app's life, holds the selected tab
// (starting on Practice), decides once whether the Thanks tab is marked new, records that the
// letter was read, and prunes the daily log to today's sessions when the tabs come on screen.
//
// The Thanks mark: shown exactly when "hasReadThanksMessage" or "hasReadJul15Message" is true and
// "hasReadThanksMessageAug5" is false (missing flags read as false), so never on a fresh store.
// Every assignment of selectedTabIndex that selects the Thanks tab clears the mark, and every
// assignment of the mark (also an unchanged one) writes "hasReadThanksMessage" and
// "hasReadThanksMessageAug5" as true; "hasReadJul15Message" is never written.
// Main thread.
#pragma once

#include <memory>
#include <string>

#include "app/PracticeListViewModel.h"
#include "app/PracticeNavigationStackViewModel.h"
#include "app/ThanksViewModel.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "services/Singletons.h"

namespace tarn {

class HistoryViewModel;

class TabViewModel final : public ObservableObject {
 public:
  /// A tab's label: identifier, system symbol and title.
  struct TabItem {
    std::string accessibilityIdentifier;
    std::string systemImage;
    std::string title;
    friend bool operator==(const TabItem&, const TabItem&) = default;
  };

  static constexpr int kPracticeTag = 0;
  static constexpr int kHistoryTag = 1;
  static constexpr int kThanksTag = 2;
  static constexpr std::string_view kHasReadThanksMessageKey = "hasReadThanksMessage";
  static constexpr std::string_view kHasReadThanksMessageAug5Key = "hasReadThanksMessageAug5";
  static constexpr std::string_view kHasReadJul15MessageKey = "hasReadJul15Message";

  /// Makes the three tabs' models in order (practice stack and list, History, Thanks), then
  /// decides the Thanks mark from the stored flags.
  TabViewModel(const Singletons& singletons, PracticeListViewModel::Options options);
  ~TabViewModel() override;

  const Singletons& singletons() const { return singletons_; }

  int selectedTabIndex() const { return selectedTabIndex_.get(); }
  void setSelectedTabIndex(int tag) { selectedTabIndex_.set(tag); }
  const Published<int>& selectedTabIndexProperty() const { return selectedTabIndex_; }

  bool showUnreadVariantOfThanksTabItem() const { return showUnreadVariantOfThanksTabItem_.get(); }
  void setShowUnreadVariantOfThanksTabItem(bool isShown) { showUnreadVariantOfThanksTabItem_.set(isShown); }

  const std::shared_ptr<PracticeNavigationStackViewModel>& practiceNavigationStack() const {
    return practiceNavigationStack_;
  }
  const std::shared_ptr<HistoryViewModel>& historyViewModel() const { return historyViewModel_; }
  const std::shared_ptr<const ThanksViewModel>& thanksViewModel() const { return thanksViewModel_; }

  const TabItem& practiceTabItem() const { return practiceTabItem_; }
  const TabItem& historyTabItem() const { return historyTabItem_; }
  /// ("thanks_tab", "sparkles", "New!") while marked, else ("thanks_tab", "heart", "Thanks").
  TabItem thanksTabItem() const;

  /// Keeps only today's sessions in the daily log (stored even when nothing is dropped).
  void pruneDailyLog();
  /// Writes the two read flags as true.
  void markThanksMessageRead();

 private:
  bool thanksTabIsMarkedNew() const;

  const Singletons& singletons_;
  Published<int> selectedTabIndex_{this, kPracticeTag};
  const TabItem practiceTabItem_{"practice_tab", "metronome", "Practice"};
  const TabItem historyTabItem_{"history_tab", "text.book.closed", "History"};
  std::shared_ptr<PracticeNavigationStackViewModel> practiceNavigationStack_;
  std::shared_ptr<HistoryViewModel> historyViewModel_;
  std::shared_ptr<const ThanksViewModel> thanksViewModel_;
  Published<bool> showUnreadVariantOfThanksTabItem_{this, false};
};

}  // namespace tarn
