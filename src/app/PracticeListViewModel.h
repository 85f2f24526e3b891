// PracticeListViewModel: the state and every operation of the Practice tab's list screen: one row
// per active item with its practice time and last practice date, today's sessions, the size of
// the archive, the search text and the sort choice, from which it builds the three section models
// at every draw (dailyLogSection, exercisesSection, archiveSection). It adds an item through the
// add-item alert and opens it, archives from the items section or the daily log, unarchives and
// deletes archived items, reloads when the list is shown again, keeps the compact metronome row
// in line with the shared metronome, and decides when a rating prompt is due.
//
// Side effects of assignments (each published property announces every assignment, also of an
// equal value):
// - sortOrder: stores the value under "sortOrder".
// - sortOrderTimeRange: stores it as the preferred time range and re-runs the rows subscription.
// - addExerciseAlertIsPresented: a change from true to false (the alert closed) adds the item
//   named by the alert's text, unless that text is empty; it is not trimmed.
//
// Built by make() once per launch (the practice navigation stack's model) and kept for the
// app's life; logs "PracticeListViewModel.init" and "PracticeListViewModel.deinit". Row, menu and
// store callbacks hold it weakly and do nothing once it is gone. Main thread only; the reload,
// the opening of a new item and the daily-log clean-up after archiving from it are posted to the
// main queue. "Now" comes from the clock in Options.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/PracticeListArchiveSection.h"
#include "app/PracticeListDailyLogSection.h"
#include "app/PracticeListExercisesSection.h"
#include "app/PracticeListSortOrder.h"
#include "kit/ButtonModel.h"
#include "kit/ToolbarMenuViewModel.h"
#include "metronome/MetronomeViewModel.h"
#include "model/TimeRange.h"
#include "navigation/Destinations.h"
#include "platform/foundation/Clock.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "services/SingletonsAccessor.h"

namespace tarn {

class PracticeListViewModel final : public ObservableObject,
                                    public SingletonsAccessor,
                                    public std::enable_shared_from_this<PracticeListViewModel> {
 public:
  using SortOrder = PracticeListSortOrder;
  using DailyLogSection = PracticeListDailyLogSection;
  using ExercisesSection = PracticeListExercisesSection;
  using ArchiveSection = PracticeListArchiveSection;

  struct Options {
    /// "Now" for today's sessions, the daily-log title and the rating prompt. Requires: outlives
    /// the view model.
    const Clock* clock = &Clock::system();
    /// The launch switch "UI_TESTING": no rating prompt is ever due.
    bool isUITesting = false;
  };

  static constexpr std::string_view kDateOfLastReviewRequestKey = "dateOfLastReviewRequest";
  static constexpr std::string_view kNumberOfPromptsForReviewKey = "numberOfPromptsForReview";

  /// Creation in the documented order: the compact metronome model (its tempo and delegate are
  /// left alone), the archive-count binding, the stored sort order (stored back), the preferred
  /// time range (stored back), the daily-log and rows subscriptions.
  static std::shared_ptr<PracticeListViewModel> make(const Singletons& singletons, Options options);
  ~PracticeListViewModel() override;

  const Singletons& singletons() const override { return singletons_; }

  // ---- Published state ----
  const std::vector<ExercisesSection::Row>& unfilteredExerciseRows() const { return unfilteredExerciseRows_.get(); }
  const std::vector<PracticeSession>& unfilteredRecentPracticeSessions() const {
    return unfilteredRecentPracticeSessions_.get();
  }
  const std::shared_ptr<MetronomeViewModel>& metronomeViewModel() const { return metronomeViewModel_; }

  bool addExerciseAlertIsPresented() const { return addExerciseAlertIsPresented_.get(); }
  void setAddExerciseAlertIsPresented(bool isPresented) { addExerciseAlertIsPresented_.set(isPresented); }
  const Published<bool>& addExerciseAlertIsPresentedProperty() const { return addExerciseAlertIsPresented_; }

  const std::string& addExerciseAlertTextFieldText() const { return addExerciseAlertTextFieldText_.get(); }
  void setAddExerciseAlertTextFieldText(std::string text) { addExerciseAlertTextFieldText_.set(std::move(text)); }
  const Published<std::string>& addExerciseAlertTextFieldTextProperty() const { return addExerciseAlertTextFieldText_; }

  const std::optional<Destinations::FromPracticeList>& destinationForNewExercise() const {
    return destinationForNewExercise_.get();
  }
  void setDestinationForNewExercise(std::optional<Destinations::FromPracticeList> destination) {
    destinationForNewExercise_.set(std::move(destination));
  }

  bool requestToPresentAppStoreReview() const { return requestToPresentAppStoreReview_.get(); }
  void setRequestToPresentAppStoreReview(bool isRequested) { requestToPresentAppStoreReview_.set(isRequested); }

  std::int64_t archivedItemsCount() const { return archivedItemsCount_.get(); }

  const std::string& searchBarText() const { return searchBarText_.get(); }
  void setSearchBarText(std::string text) { searchBarText_.set(std::move(text)); }
  const Published<std::string>& searchBarTextProperty() const { return searchBarText_; }

  SortOrder sortOrder() const { return sortOrder_.get(); }
  void setSortOrder(SortOrder order) { sortOrder_.set(order); }

  TimeRange sortOrderTimeRange() const { return sortOrderTimeRange_.get(); }
  void setSortOrderTimeRange(TimeRange range) { sortOrderTimeRange_.set(range); }

  bool isFirstLaunch() const { return isFirstLaunch_; }

  // ---- Sections (built afresh at every read) ----
  std::optional<DailyLogSection> dailyLogSection() const;
  ExercisesSection exercisesSection() const;
  std::optional<ArchiveSection> archiveSection() const;

  // ---- Operations ----
  /// Each time the list is shown: from the second time on, a reload and maybe a rating request;
  /// every time, the compact metronome takes the metronome's tempo (truncated) and its delegate.
  void onAppear();
  /// Presents the add-item alert.
  void addItem();
  /// ("add item", addItem, docBadgePlus).
  ButtonModel addItemButton();
  /// Logs "PracticeListViewModel.asynchronouslyReloadData" and posts reloadSortPreferences().
  void asynchronouslyReloadData();
  /// Assigns the stored sort order and the preferred time range again (both stored back).
  void reloadSortPreferences();

  /// Moves the item to the archive; the rows and the count follow the store.
  void archiveExercise(const Exercise& exercise);
  /// Archives the session's item as the item store holds it now (found by id, so a rename since
  /// the session counts), then (posted) removes that item's sessions, by id, from the daily log
  /// and reloads.
  void archiveFromDailyLog(const PracticeSession& session);
  /// Appends the item to the active items, removes every equal archive entry, logs, reloads.
  void unarchiveExercise(const Exercise& exercise);
  /// Removes every equal archive entry and logs; history, settings and notes stay.
  void deleteArchivedExercise(const Exercise& exercise);

  // ---- Sort menu ----
  ToolbarMenuViewModel::Option sortMenuOption(SortOrder order);
  ToolbarMenuViewModel::Option::Suboption timeRangeSuboption(TimeRange range);
  /// Sort by practice time over `range`: sortOrder, then sortOrderTimeRange, then a reload.
  void selectPracticeTimeSort(TimeRange range);

  // ---- Rating prompt ----
  /// Never under UI_TESTING; first request above 180 minutes in all; the second from 601
  /// minutes when the first was made on a calendar day before the day of the moment 7 x 24
  /// hours ago; never a third.
  bool shouldRequestReview() const;
  /// Records a request (now, count + 1) and clears requestToPresentAppStoreReview.
  void didRequestReview();

 private:
  PracticeListViewModel(const Singletons& singletons, Options options);
  void subscribe();
  void rebuildExerciseRows();
  void alertPresentationDidChange(bool isPresented);
  /// The store's entry of `copy`'s id: an active one, else an archived one; `copy` when the
  /// store has neither.
  Exercise currentItem(const Exercise& copy) const;
  /// Today's rows of the daily log, each session's item as the store holds it now.
  std::vector<DailyLogSection::Row> todaysRows() const;
  template <class F>
  auto weakly(F action);

  const Singletons& singletons_;
  const Options options_;
  std::shared_ptr<MetronomeViewModel> metronomeViewModel_;
  bool isFirstLaunch_ = true;
  bool alertWasPresented_ = false;  // the alert flag's previous value, for its change rule

  Published<std::vector<ExercisesSection::Row>> unfilteredExerciseRows_{this};
  Published<std::vector<PracticeSession>> unfilteredRecentPracticeSessions_{this};
  Published<bool> addExerciseAlertIsPresented_{this, false};
  Published<std::string> addExerciseAlertTextFieldText_{this};
  Published<std::optional<Destinations::FromPracticeList>> destinationForNewExercise_{this};
  Published<bool> requestToPresentAppStoreReview_{this, false};
  Published<std::int64_t> archivedItemsCount_{this, 0};
  Published<std::string> searchBarText_{this};
  Published<SortOrder> sortOrder_{this, SortOrder::name};
  Published<TimeRange> sortOrderTimeRange_{this, TimeRange::last7Days};
  // Last, so the subscriptions end before the properties they feed go.
  Cancellable archivedItemsCountBinding_;
  std::vector<Cancellable> cancellables_;
};

}  // namespace tarn
