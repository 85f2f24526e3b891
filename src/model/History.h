// History: the store of all practice history, one list of HistoryEvent newest recorded first
// (every new event goes to the front; the list is never sorted), stored under "history.events".
// It is also where a finished session is recorded (recordSession): into the daily log, into the
// history, and then topped up so that today's minutes of an item in the history are never fewer
// than the whole minutes the daily log holds for it. The queries cut the list into windows, days
// and months for the statistics screens; they read the list and change nothing.
//
// Saving: every assignment of the published events stores the whole list once the subscribers
// have seen it. Recording an event is the common change and the history only grows, so the
// store keeps the stored text of the list and splices the new event's text in front of it
// instead of encoding every event again, into spaces reserved after the "[" so that the stored
// value keeps its size and the SQLite store rewrites only the pages that changed (see
// HistoryEventsText.h). An unreadable stored list reads as empty and is kept
// aside under "history.events.unreadable" before the first save replaces it (see StoredJson.h).
//
// Queries: days and months are calendar days and months of the default time zone, "now" is the
// clock's; a window has a start and no end (future-dated events are in every window); a negative
// day or month count counts as 0; "for an item" selects events by the item's name (canonical
// equivalence, the id plays no part), none means every item. Each query scans the list once and
// gets the day and month of each event from CalendarKeys, so its result is the one the calendar
// gives event by event (HistoryQueries.h). The list is an EventList: the events are kept once,
// and every copy of the list and every query's answer shares them instead of copying them.
//
// Statistics: statistics() hands out the memo of what the statistics screens show
// (HistoryStatistics.h) for the current events, day and zone; the same object until one of
// those changes, so every screen reading it shares one computation of each value.
//
// Implausible dates: an event dated outside the years 1900 to 2200 (UTC) cannot be a real
// practice; it would make thousands of empty monthly bars (a year 1304) or count in every window
// as a future event (1e300 s). Such events stay stored exactly as they were (the list, a rename
// and the export keep them), but every query reads countedEvents(), which leaves them out, so
// they count in no window, bucket, total or ranking. Each is logged once when the list is
// loaded (from the store or an imported dump).
//
// Threads: main thread only, except that renameExercise computes on the store's serial "History"
// queue. Hold the store in a shared_ptr (queued work holds it weakly); the daily log must outlive
// it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/DailyLog.h"
#include "model/DataReplacing.h"
#include "model/DayOfEvents.h"
#include "model/EventList.h"
#include "model/Exercise.h"
#include "model/ExerciseRun.h"
#include "model/HistoryEvent.h"
#include "model/HistoryEventsText.h"
#include "model/HistoryQueries.h"
#include "model/HistoryStatistics.h"
#include "model/MonthOfEvents.h"
#include "model/PracticeDayCounts.h"
#include "model/PracticeSession.h"
#include "model/TimeRange.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/foundation/Clock.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace tarn {

class History final : public ObservableObject,
                      public DataReplacing,
                      public std::enable_shared_from_this<History> {
 public:
  using List = EventList;
  /// An optional item: none selects the events of every item.
  using ItemFilter = HistoryQueries::ItemFilter;

  static constexpr std::string_view kKey = "history.events";
  static constexpr std::string_view kQueueLabel = "History";
  /// The month count that stands for "all months".
  static constexpr std::int64_t kAllMonths = HistoryQueries::kAllMonths;

  /// Loads the stored events and makes the "History" queue (virtual when a VirtualMainLoop is
  /// alive). Requires: `userDefaults` is not null; `dailyLog` and `clock` outlive the store.
  History(DailyLog& dailyLog, std::shared_ptr<UserDefaults> userDefaults, const Clock& clock);
  ~History() override;

  History(const History&) = delete;
  History& operator=(const History&) = delete;

  /// Every stored event, implausible dates included.
  const List& events() const { return events_.get(); }
  /// The events the queries read: events() without those of implausible dates, in its order
  /// (events() itself when every date is plausible). During the delivery of a new list, already
  /// the new list's.
  const List& countedEvents() const {
    static_cast<void>(events_.get());  // A view that reads the counted events depends on the list.
    return counted_;
  }
  /// Whether a date can be that of a real practice: from 1900-01-01 00:00 UTC up to, not
  /// including, 2201-01-01 00:00 UTC. Not a number is not plausible.
  static bool isPlausibleDate(Date date);
  /// The whole history: the current list at once, then every assigned list.
  Publisher<List> eventsPublisher() const { return events_.publisher(); }
  /// Publishes `events`, then stores them.
  void setEvents(List events);

  /// Records a finished session: appends it to the daily log, puts its event (whole minutes;
  /// none under 60 seconds) at the front of the events, then tops up today's minutes of the
  /// session's item (see the header comment; a second event). All of it is stored in one
  /// transaction of the user-defaults store, when the call returns.
  void recordSession(const PracticeSession& session);

  /// Renames `item` to `newName` in the daily log and in the history, and returns at once. On
  /// the "History" queue it computes the renamed events from the events as they were when the
  /// rename was asked for; back on the main queue, in one job and one step on disk, the daily log
  /// renames today's sessions of `item`'s id, and then that list replaces the events if no event
  /// changed meanwhile, else the rename is applied to the current events, so an event recorded in
  /// between is kept. Events named like `item` (canonical equivalence) take the new name, keep
  /// their date, minutes and thumbs counts, and get a fresh id. Then, on the main queue after the
  /// save, `completion` runs. An empty `newName` is refused: nothing changes and `completion`
  /// does not run. If the store is gone before the work is done, nothing more happens.
  /// Requires: the store is held by a shared_ptr. Main thread.
  void renameExercise(const Exercise& item, const std::string& newName,
                      std::function<void()> completion);

  /// The events of `events` with `oldName` renamed to `newName` (see renameExercise).
  static List renamedEvents(const List& events, std::string_view oldName, const std::string& newName);

  /// The statistics of the counted events for the clock's day and the default zone, for all
  /// items or for `item`: the same object while the events, the day and the zone stay (so its
  /// values are computed once for every reader), a new one after a change. The last few items'
  /// are kept. Main thread.
  std::shared_ptr<HistoryStatistics> statistics(const ItemFilter& item = std::nullopt) const;

  // Queries. Main thread.

  /// Events dated at or after the start of the calendar day n - 1 days before today: 1 gives
  /// today's, 7 today's and the six days before, 0 only events dated after today.
  List eventsInLastDays(std::int64_t days, const ItemFilter& item = std::nullopt) const;
  /// Events dated at or after the start of the month n - 1 months before this one.
  List eventsInLastMonths(std::int64_t months, const ItemFilter& item = std::nullopt) const;
  /// last7Days, last30Days, last90Days: the days; last12Months: 12 months; allMonths: all.
  List eventsInTimeRange(TimeRange range, const ItemFilter& item = std::nullopt) const;
  /// Every event, or the item's.
  List eventsForExercise(const ItemFilter& item = std::nullopt) const;
  /// The earliest date of the matching events; none when there is none.
  std::optional<Date> firstEventDate(const ItemFilter& item = std::nullopt) const;
  /// The latest date of the matching events; none when there is none.
  std::optional<Date> lastEventDate(const ItemFilter& item = std::nullopt) const;
  /// The sum of every event's minutes (saturating).
  std::int64_t totalPracticeTime() const;
  /// Distinct calendar days with a matching event in the last 7, 30 and 365 days and in all.
  PracticeDayCounts practiceDayCounts(const ItemFilter& item = std::nullopt) const;
  /// One entry per calendar day from today back n - 1 days, latest first, empty days included,
  /// plus one for each later day that holds a future-dated event. Counts above 36,600 days (a
  /// century) count as 36,600.
  std::vector<DayOfEvents> dailyBuckets(std::int64_t days, const ItemFilter& item = std::nullopt) const;
  /// One entry per calendar month, latest first. With a count: this month and the n - 1 before
  /// it, empty months included, or nothing when that window holds no matching event. Without
  /// (all months): every month from the earliest matching event's to this one. Future-dated
  /// events add their months. Counts above kAllMonths count as kAllMonths.
  std::vector<MonthOfEvents> monthlyBuckets(std::optional<std::int64_t> months,
                                            const ItemFilter& item = std::nullopt) const;

  /// The events grouped into runs of one name, names ascending by code point of their
  /// canonical form (so "B" before "a"); within a run the input order is kept (each run a
  /// selection of `events`). An empty input gives no runs.
  static std::vector<ExerciseRun> groupedByExerciseRuns(const List& events) {
    return HistoryQueries::groupedByExerciseRuns(events);
  }

  /// Takes the dump's history (DataReplacing).
  void replaceData(const DataDump& dump) override;

 private:
  List loadEvents();
  /// Assigns the events (publishing them), with countedEvents() made for them first, so that
  /// subscribers querying during the delivery see the new list.
  void assignEvents(List events);
  void makeCounted(const List& events);
  /// Logs each event of `events` with an implausible date, once.
  static void logImplausible(const List& events, std::string_view source);
  void insertAtFront(HistoryEvent event);
  /// Stores the events' text; `changed`: the bytes a splice in place replaced, when only those
  /// differ from the text stored last.
  void save(std::optional<SplicedBytes> changed = std::nullopt);
  void reconcileToday(const Exercise& item);
  void applyRename(std::uint64_t generation, const Exercise& item, const std::string& newName,
                   List renamed, std::function<void()> completion);

  DailyLog& dailyLog_;
  std::shared_ptr<UserDefaults> userDefaults_;
  const Clock& clock_;
  // The stored text of events_, when known: the JSON array exactly as it is stored.
  std::string storedText_;
  bool storedTextMatches_ = false;
  // Set when the stored list could not be read, until it is kept aside at the first save.
  std::optional<std::string> unreadableStoredList_;
  // Counts every change of events_, so a rename can tell whether its snapshot is current.
  std::uint64_t generation_ = 0;
  Published<List> events_{this};
  // countedEvents(): events_ without its implausible dates, made before each delivery.
  List counted_;
  // Counts every making of counted_; totalPracticeTime() is kept for one of them.
  std::uint64_t countedGeneration_ = 0;
  mutable std::optional<std::pair<std::uint64_t, std::int64_t>> totalMinutes_;
  // The memo of statistics(), for all items and the last few items asked for.
  struct StatisticsEntry {
    std::optional<std::string> canonicalItem;  // none: all items
    std::shared_ptr<HistoryStatistics> statistics;
  };
  mutable std::vector<StatisticsEntry> statistics_;
  // Last, so that it is destroyed first: its thread stops before the members it reads go.
  std::unique_ptr<SerialQueue> queue_;
};

}  // namespace tarn
