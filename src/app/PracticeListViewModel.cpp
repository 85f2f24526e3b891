/*
 * Keeps the practice list's state in published properties and turns store changes and user actions
 * into new values for them. Items, history events and the time range meet in one subscription that
 * rebuilds the rows, while the section models are put together from the current properties and
 * stores at each read. Operations on items write to the stores, with follow-up work posted to the
 * main queue. Subscribing needs a model that is already shared, so creation goes through make(),
 * which does it after the constructor.
 */
#include "app/PracticeListViewModel.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <tuple>
#include <utility>

#include "history/PreferredTimeRange.h"
#include "model/DateFormats.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SaturatingArithmetic.h"
#include "platform/reactive/CombineLatest.h"

namespace tarn {

namespace {

// The total is in whole minutes and the two limits are compared differently: 180 is not yet enough
// for the first prompt and 181 is, while 601 is already enough for the second.
constexpr std::int64_t kFirstPromptMinutes = 180;   // a first request above this total
constexpr std::int64_t kSecondPromptMinutes = 601;  // a second one from this total on
constexpr double kSecondPromptWaitSeconds = 604800;  // 7 days of 24 hours

std::vector<Exercise> without(const std::vector<Exercise>& items, const Exercise& item) {
  std::vector<Exercise> kept;
  for (const Exercise& candidate : items) {
    if (!(candidate == item)) kept.push_back(candidate);
  }
  return kept;
}

}  // namespace

// Wraps a member call so that it runs only while the view model is alive.
template <class F>
auto PracticeListViewModel::weakly(F action) {
  // The callable holds only a weak reference, so a row or menu that keeps it does not keep the
  // model alive. While the action runs, self is a strong reference, so the model cannot be
  // destroyed halfway through the call.
  return [weak = weak_from_this(), action = std::move(action)](const auto&... arguments) {
    if (auto self = weak.lock()) action(*self, arguments...);
  };
}

PracticeListViewModel::PracticeListViewModel(const Singletons& singletons, Options options)
    : singletons_(singletons), options_(options) {
  assert(options_.clock != nullptr && "the practice list needs a clock");
  log::console("PracticeListViewModel.init");
  metronomeViewModel_ =
      MetronomeViewModel::make(MetronomeViewModel::Display::Compact, std::nullopt, singletons_.metronome());
  // The handlers are not installed yet, so this assignment fills the property without writing the
  // range back; subscribe() assigns it again with the handler in place.
  sortOrderTimeRange_.setWithoutPublishing(PreferredTimeRange::read(*userDefaults()));

  sortOrder_.setDidSet([this](const SortOrder& order) { saveSortOrder(order, *userDefaults()); });
  sortOrderTimeRange_.setDidSet(
      [this](const TimeRange& range) { PreferredTimeRange::write(*userDefaults(), range); });
  addExerciseAlertIsPresented_.setDidSet([this](const bool& isPresented) { alertPresentationDidChange(isPresented); });
}

std::shared_ptr<PracticeListViewModel> PracticeListViewModel::make(const Singletons& singletons, Options options) {
  std::shared_ptr<PracticeListViewModel> model(new PracticeListViewModel(singletons, options));
  // Must wait until the shared_ptr owns the model: before that weak_from_this() is empty, and the
  // rows subscription would find no model and build nothing.
  model->subscribe();
  return model;
}

PracticeListViewModel::~PracticeListViewModel() { log::console("PracticeListViewModel.deinit"); }

void PracticeListViewModel::subscribe() {
  archivedItemsCountBinding_ =
      exercises()
          ->archivedItemsPublisher()
          .map([](const Exercises::List& archive) { return static_cast<std::int64_t>(archive.size()); })
          .assign(archivedItemsCount_);

  sortOrder_.set(loadSortOrder(*userDefaults()));
  sortOrderTimeRange_.set(PreferredTimeRange::read(*userDefaults()));

  dailyLog()->practiceSessionsPublisher().assign(unfilteredRecentPracticeSessions_).store(cancellables_);

  combineLatest(exercises()->itemsPublisher(), history()->eventsPublisher(), sortOrderTimeRange_.publisher())
      .sink([weak = weak_from_this()](const std::tuple<Exercises::List, History::List, TimeRange>& input) {
        auto self = weak.lock();
        if (!self) return;
        const auto& [items, events, range] = input;
        // The rows come from the history queries, which read the store's events. While the
        // store announces new events it still holds the old ones, so rows built now would lag
        // one change behind: build them once the change has landed, on the next turn.
        if (!events.isSameListAs(self->history()->events())) {
          // The posted call reads items, range and events afresh instead of keeping this input, so
          // changes that arrive before it runs are included too.
          mainQueue().async([weak] {
            if (auto model = weak.lock()) model->rebuildExerciseRows();
          });
          return;
        }
        self->unfilteredExerciseRows_.set(ExercisesSection::makeExerciseRows(items, range, *self->history()));
      })
      .store(cancellables_);
}

void PracticeListViewModel::rebuildExerciseRows() {
  unfilteredExerciseRows_.set(
      ExercisesSection::makeExerciseRows(exercises()->items(), sortOrderTimeRange(), *history()));
}

// ---- Sections ----

Exercise PracticeListViewModel::currentItem(const Exercise& copy) const {
  // Matching by id alone finds an item whose name has changed since the copy was taken. The active
  // list is searched first, so an item present in both lists resolves to its active entry.
  const auto hasId = [&copy](const Exercise& candidate) { return candidate.id == copy.id; };
  const std::vector<Exercise>& active = exercises()->items();
  if (const auto found = std::find_if(active.begin(), active.end(), hasId); found != active.end()) return *found;
  const std::vector<Exercise>& archived = exercises()->archivedItems();
  if (const auto found = std::find_if(archived.begin(), archived.end(), hasId); found != archived.end()) return *found;
  return copy;
}

std::vector<PracticeListViewModel::DailyLogSection::Row> PracticeListViewModel::todaysRows() const {
  // weakly() is a non-const member and the row callbacks change the model, hence the cast.
  // shared_from_this() throws std::bad_weak_ptr when no shared_ptr owns the model, a condition
  // that make() meets.
  auto self = std::const_pointer_cast<PracticeListViewModel>(shared_from_this());
  // A session carries a copy of its item. A rename reaches the item store at once and the daily
  // log a little later (after the history's renaming job), so the rows take each item as the
  // store holds it now: the item shows once, under its new name, and its row opens the item
  // that is renamed.
  std::vector<PracticeSession> sessions = unfilteredRecentPracticeSessions();
  for (PracticeSession& session : sessions) session.exercise = currentItem(session.exercise);
  return DailyLogSection::todaysRows(sessions, *options_.clock,
                                     self->weakly([](PracticeListViewModel& model, const PracticeSession& session) {
                                       model.archiveFromDailyLog(session);
                                     }));
}

std::optional<PracticeListViewModel::DailyLogSection> PracticeListViewModel::dailyLogSection() const {
  return DailyLogSection::make(todaysRows(), searchBarText(), options_.clock->now());
}

PracticeListViewModel::ExercisesSection PracticeListViewModel::exercisesSection() const {
  auto self = std::const_pointer_cast<PracticeListViewModel>(shared_from_this());
  ExercisesSection section;
  section.dailyLogRows = todaysRows();
  section.onArchive = self->weakly([](PracticeListViewModel& model, const Exercise& item) { model.archiveExercise(item); });
  section.searchBarText = searchBarText();
  section.sortOrder = sortOrder();
  section.unfilteredRows = unfilteredExerciseRows();
  return section;
}

std::optional<PracticeListViewModel::ArchiveSection> PracticeListViewModel::archiveSection() const {
  if (exercises()->archivedItems().empty()) return std::nullopt;
  auto self = std::const_pointer_cast<PracticeListViewModel>(shared_from_this());
  ArchiveSection section;
  section.items = exercises()->archivedItems();
  section.exercises = exercises();
  section.onDelete =
      self->weakly([](PracticeListViewModel& model, const Exercise& item) { model.deleteArchivedExercise(item); });
  section.onUnarchive =
      self->weakly([](PracticeListViewModel& model, const Exercise& item) { model.unarchiveExercise(item); });
  section.searchBarText = searchBarText();
  return section;
}

// ---- Appearing and reloading ----

void PracticeListViewModel::onAppear() {
  // make() has already loaded the sort choice and subscribed to the rows, so the first appearance
  // needs no reload, and it makes no rating request.
  if (isFirstLaunch_) {
    isFirstLaunch_ = false;
  } else {
    asynchronouslyReloadData();
    if (shouldRequestReview()) requestToPresentAppStoreReview_.set(true);
  }
  // Truncation drops the fraction, so 92.7 gives 92 and not 93, and saturation keeps a value
  // beyond the integer range from overflowing the conversion.
  metronomeViewModel_->setTempo(saturatingInt64(std::trunc(metronome()->tempoBPM())));
  metronomeViewModel_->attachToMetronome();
}

void PracticeListViewModel::asynchronouslyReloadData() {
  log::console("PracticeListViewModel.asynchronouslyReloadData");
  mainQueue().async(weakly([](PracticeListViewModel& model) { model.reloadSortPreferences(); }));
}

// This is also how the rows are refreshed: assigning the range announces it even when it is
// unchanged, and the rows subscription then runs again with the current items and events.
void PracticeListViewModel::reloadSortPreferences() {
  sortOrder_.set(loadSortOrder(*userDefaults()));
  sortOrderTimeRange_.set(PreferredTimeRange::read(*userDefaults()));
}

// ---- Adding ----

void PracticeListViewModel::addItem() { addExerciseAlertIsPresented_.set(true); }

ButtonModel PracticeListViewModel::addItemButton() {
  return ButtonModel{"add item", weakly([](PracticeListViewModel& model) { model.addItem(); }),
                     Assets::Image::docBadgePlus};
}

void PracticeListViewModel::alertPresentationDidChange(bool isPresented) {
  // The new value is recorded before any return, so the next call compares with the right one.
  // True then false passes the check below; false then false, or true then true, returns without
  // adding.
  const bool wasPresented = std::exchange(alertWasPresented_, isPresented);
  if (!wasPresented || isPresented) return;  // only the alert's closing adds
  const std::string name = addExerciseAlertTextFieldText_.get();
  if (name.empty()) return;
  const Exercise item{name, Uuid::random()};
  Exercises::List items = exercises()->items();
  items.push_back(item);
  exercises()->setItems(std::move(items));
  // Runs after this handler and the alert flag's assignment have returned. The lambda carries its
  // own copy of the item, so the screen that opens is for the same id that was just stored.
  mainQueue().async(weakly([item](PracticeListViewModel& model) {
    model.addExerciseAlertTextFieldText_.set(std::string());
    model.asynchronouslyReloadData();
    model.destinationForNewExercise_.set(Destinations::FromPracticeList::practice(item));
  }));
}

// ---- Archive ----

void PracticeListViewModel::archiveExercise(const Exercise& exercise) { exercises()->archive(exercise); }

void PracticeListViewModel::archiveFromDailyLog(const PracticeSession& session) {
  // The session carries a copy of its item, which a rename may have overtaken: the item is
  // the store's entry of that id, and today's sessions go by that id too.
  exercises()->archive(currentItem(session.exercise), [weak = weak_from_this()](const Exercise& archived) {
    // Only a check that the model still exists; the strong reference is dropped at once, so the
    // posted block has to lock again.
    if (!weak.lock()) return;
    mainQueue().async([weak, id = archived.id] {
      auto self = weak.lock();
      if (!self) return;
      // The log is read when the block runs, not when archiving began, so sessions logged in
      // between are not overwritten by an older copy.
      std::vector<PracticeSession> kept = self->dailyLog()->practiceSessions();
      std::erase_if(kept, [&id](const PracticeSession& logged) { return logged.exercise.id == id; });
      self->dailyLog()->setPracticeSessions(std::move(kept));
      self->asynchronouslyReloadData();
    });
  });
}

void PracticeListViewModel::unarchiveExercise(const Exercise& exercise) {
  exercises()->unarchive(exercise);
  log::console("unarchived exercise: " + exercise.name);
  asynchronouslyReloadData();
}

void PracticeListViewModel::deleteArchivedExercise(const Exercise& exercise) {
  // No reload follows: the archive's publisher updates the count, and the active rows are not
  // built from archived items.
  exercises()->setArchivedItems(without(exercises()->archivedItems(), exercise));
  log::console("deleted archived exercise: " + exercise.name);
}

// ---- Sort menu ----

ToolbarMenuViewModel::Option PracticeListViewModel::sortMenuOption(SortOrder order) {
  using Option = ToolbarMenuViewModel::Option;
  switch (order) {
    case SortOrder::name:
      return Option{"sort_by_name", Assets::Image::alphabet,
                    Option::Button{weakly([](PracticeListViewModel& model) { model.setSortOrder(SortOrder::name); })},
                    "Name"};
    case SortOrder::practiceRecency:
      return Option{"sort_by_recency", Assets::Image::recency,
                    Option::Button{weakly(
                        [](PracticeListViewModel& model) { model.setSortOrder(SortOrder::practiceRecency); })},
                    "Most Recent"};
    case SortOrder::practiceTime: {
      Option::Submenu submenu;
      for (TimeRange range : timeRangeAllCases()) submenu.options.push_back(timeRangeSuboption(range));
      return Option{"sort_by_practice_time", Assets::Image::timer, std::move(submenu), "Most Practiced"};
    }
  }
  // Reached only by a value outside the cases above; the repeated call takes the name case, so it
  // goes one level deep.
  return sortMenuOption(SortOrder::name);
}

ToolbarMenuViewModel::Option::Suboption PracticeListViewModel::timeRangeSuboption(TimeRange range) {
  const auto [identifier, title] = [range]() -> std::pair<const char*, const char*> {
    switch (range) {
      case TimeRange::last7Days: return {"sort_practiceTime_last7Days", "Last 7 days"};
      case TimeRange::last30Days: return {"sort_practiceTime_last30Days", "Last 30 days"};
      case TimeRange::last90Days: return {"sort_practiceTime_last90Days", "Last 90 days"};
      case TimeRange::last12Months: return {"sort_practiceTime_last12Months", "Last 12 months"};
      case TimeRange::allMonths: return {"sort_practiceTime_allMonths", "All time"};
    }
    return {"sort_practiceTime_last7Days", "Last 7 days"};
  }();
  return ToolbarMenuViewModel::Option::Suboption{
      identifier, std::nullopt, title,
      weakly([range](PracticeListViewModel& model) { model.selectPracticeTimeSort(range); })};
}

void PracticeListViewModel::selectPracticeTimeSort(TimeRange range) {
  // Both assignments store their value, so the reload posted afterwards reads back this choice and
  // not the earlier one. Assigning the range also rebuilds the rows, by then with the new order in
  // place.
  sortOrder_.set(SortOrder::practiceTime);
  sortOrderTimeRange_.set(range);
  asynchronouslyReloadData();
}

// ---- Rating prompt ----

bool PracticeListViewModel::shouldRequestReview() const {
  if (options_.isUITesting) return false;
  const Date last = Date::fromSecondsSince1970(userDefaults()->doubleForKey(kDateOfLastReviewRequestKey));
  const std::int64_t prompts = userDefaults()->integerForKey(kNumberOfPromptsForReviewKey);
  const std::int64_t total = history()->totalPracticeTime();
  if (prompts == 0) return total > kFirstPromptMinutes;
  if (prompts == 1) {
    if (total < kSecondPromptMinutes) return false;
    // Compares calendar days, not exact seconds. With now at 15 June 10:00 the limit day is 8
    // June: a first prompt on 7 June at 23:00 allows the second, while one on 8 June at 00:30 does
    // not until 16 June.
    return startOfDay(last) < startOfDay(options_.clock->now() - kSecondPromptWaitSeconds);
  }
  return false;
}

void PracticeListViewModel::didRequestReview() {
  // Until this has run the count is unchanged, so a prompt that is due stays due at later
  // appearances. The saturating add holds the count at its maximum instead of wrapping.
  userDefaults()->setDouble(kDateOfLastReviewRequestKey, options_.clock->now().secondsSince1970());
  const std::int64_t prompts = userDefaults()->integerForKey(kNumberOfPromptsForReviewKey);
  userDefaults()->setInteger(kNumberOfPromptsForReviewKey, saturatingAdd(prompts, 1));
  requestToPresentAppStoreReview_.set(false);
}

}  // namespace tarn
