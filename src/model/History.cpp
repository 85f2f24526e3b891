#include "model/History.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

#include "model/CalendarKeys.h"
#include "model/DataDump.h"
#include "model/DateFormats.h"
#include "model/HistoryEventsText.h"
#include "model/NameMatcher.h"
#include "model/StoredJson.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SaturatingArithmetic.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/TimeZone.h"
#include "platform/json/JsonText.h"

namespace tarn {
namespace {

constexpr std::int64_t kSecondsPerMinute = 60;
// The plausible dates, in seconds since 2001-01-01 00:00 UTC: 1900-01-01 00:00 UTC (36,890 days
// before) and 2201-01-01 00:00 UTC (73,048 days after).
constexpr double kFirstPlausibleDate = -36890.0 * 86400;
constexpr double kEndOfPlausibleDates = 73048.0 * 86400;

// The seconds of a date as the stored JSON writes them.
std::string dateText(Date date) {
  if (!std::isfinite(date.secondsSinceReferenceDate)) return "not finite";
  std::string text;
  appendShortestDouble(text, date.secondsSinceReferenceDate);
  return text;
}

void assertMainThread() {
  assert((!MainQueue::isInstalled() || mainQueue().isCurrent()) &&
         "History is used on the main thread only");
}

}  // namespace

History::History(DailyLog& dailyLog, std::shared_ptr<UserDefaults> userDefaults, const Clock& clock)
    : dailyLog_(dailyLog), userDefaults_(std::move(userDefaults)), clock_(clock) {
  assert(userDefaults_ && "History needs a user-defaults store");
  List loaded = loadEvents();
  logImplausible(loaded, "stored");
  makeCounted(loaded);
  events_.setWithoutPublishing(std::move(loaded));
  queue_ = std::make_unique<SerialQueue>(std::string(kQueueLabel));
}

History::~History() = default;

// Saving

History::List History::loadEvents() {
  std::optional<DefaultsValue> stored = userDefaults_->storedValue(kKey);
  if (!stored) return {};
  std::string* bytes = stored->dataBytes();
  if (bytes == nullptr) {
    unreadableStoredList_ = notDataProblem(*stored);
    return {};
  }
  JsonResult<std::vector<HistoryEvent>> events = decodeHistoryEvents(*bytes);
  if (!events) {
    unreadableStoredList_ = events.error().description();
    return {};
  }
  storedText_ = std::move(*bytes);  // The read's own copy.
  storedTextMatches_ = true;
  return std::move(events).value();
}

bool History::isPlausibleDate(Date date) {
  return date.secondsSinceReferenceDate >= kFirstPlausibleDate &&
         date.secondsSinceReferenceDate < kEndOfPlausibleDates;
}

void History::assignEvents(List events) {
  makeCounted(events);
  // The statistics of the old list are no longer current; screens that hold them keep them.
  statistics_.clear();
  events_.set(std::move(events));
}

void History::makeCounted(const List& events) {
  ++countedGeneration_;
  const bool hasImplausible = std::any_of(events.begin(), events.end(),
                                          [](const HistoryEvent& event) { return !isPlausibleDate(event.date); });
  if (!hasImplausible) {
    counted_ = events;
    return;
  }
  EventList::Picker plausible(events);
  for (std::size_t index = 0; index < events.size(); ++index) {
    if (isPlausibleDate(events[index].date)) plausible.add(index);
  }
  counted_ = plausible.take();
}

void History::logImplausible(const List& events, std::string_view source) {
  for (const HistoryEvent& event : events) {
    if (isPlausibleDate(event.date)) continue;
    log::console("History: the " + std::string(source) + " event " + event.id.string() + " (\"" +
                 event.exerciseName + "\", " + std::to_string(event.practiceTime) + " minutes) is dated " +
                 dateText(event.date) +
                 " s from 2001, outside the years 1900 to 2200; it stays stored and counts in no statistics");
  }
}

void History::setEvents(List events) {
  assertMainThread();
  assignEvents(std::move(events));
  ++generation_;
  storedTextMatches_ = false;
  save();
}

void History::insertAtFront(HistoryEvent event) {
  // The stored text of the new list is the event's text spliced in front of the stored array:
  // into its spaces in place when they hold it, else into a new text.
  std::optional<std::string> text;
  std::optional<SplicedBytes> inPlace;
  if (storedTextMatches_) inPlace = prependHistoryEventInPlace(event, storedText_);
  if (storedTextMatches_ && !inPlace) {
    JsonResult<std::string> spliced = prependHistoryEvent(event, storedText_);
    if (spliced) text = std::move(spliced).value();
    else storedTextMatches_ = false;
  }
  const List& old = events_.get();
  std::vector<HistoryEvent> events;
  events.reserve(old.size() + 1);
  events.push_back(std::move(event));
  events.insert(events.end(), old.begin(), old.end());
  const std::uint64_t before = generation_;
  assignEvents(std::move(events));
  ++generation_;
  // A subscriber that assigned the events again during the delivery has made the splice stale.
  if ((text || inPlace) && generation_ == before + 1) {
    if (text) storedText_ = std::move(*text);
    storedTextMatches_ = true;
  } else {
    storedTextMatches_ = false;
    inPlace.reset();
  }
  save(inPlace);
}

void History::save(std::optional<SplicedBytes> changed) {
  UserDefaults::Batch batch(*userDefaults_);  // The copy aside and its replacement together.
  if (unreadableStoredList_) {
    setAsideUnreadable(*userDefaults_, kKey, *unreadableStoredList_);
    unreadableStoredList_.reset();
  }
  if (!storedTextMatches_) {
    JsonResult<std::string> text = encodeHistoryEvents(events_.get());
    if (!text) {
      logUnencodable(kKey, text.error());  // The stored list stays as it was.
      return;
    }
    storedText_ = withLeadingReserve(*text);
    storedTextMatches_ = true;
    changed.reset();
  }
  // A splice in place changed only its own bytes of what was stored: the store may write those.
  if (changed) {
    userDefaults_->setDataChangingBytes(kKey, storedText_, changed->offset, changed->length);
  } else {
    userDefaults_->setData(kKey, storedText_);
  }
}

// Recording

void History::recordSession(const PracticeSession& session) {
  assertMainThread();
  // The daily log's session and the events it makes reach the disk together, in one
  // transaction: a crash keeps all of them or none, and the stored list is written once.
  UserDefaults::Batch batch(*userDefaults_);
  dailyLog_.appendSession(session);
  if (std::optional<HistoryEvent> event = HistoryEvent::fromSession(session)) {
    insertAtFront(std::move(*event));
  }
  reconcileToday(session.exercise);
}

void History::reconcileToday(const Exercise& item) {
  const Date now = clock_.now();
  CalendarKeys& keys = CalendarKeys::forCurrentThread();
  const Date today = keys.startOfDay(now);

  std::int64_t practisedSeconds = 0;
  for (const PracticeSession& session : dailyLog_.practiceSessions()) {
    if (session.exercise == item && keys.startOfDay(session.date) == today) {
      practisedSeconds = saturatingAdd(practisedSeconds, session.seconds);
    }
  }
  const std::int64_t practisedMinutes = practisedSeconds / kSecondsPerMinute;
  const std::int64_t recordedMinutes = tarn::totalPracticeTime(eventsInLastDays(1, item));
  const std::int64_t missingMinutes = saturatingSubtract(practisedMinutes, recordedMinutes);
  if (missingMinutes <= 0) return;

  std::optional<PracticeSession> correcting =
      PracticeSession::create(now, item, saturatingMultiply(missingMinutes, kSecondsPerMinute),
                              PracticeSession::SessionType::stopwatch);
  if (!correcting) return;
  std::optional<HistoryEvent> event = HistoryEvent::fromSession(*correcting);
  if (!event) return;
  insertAtFront(std::move(*event));
}

// Renaming

void History::renameExercise(const Exercise& item, const std::string& newName,
                             std::function<void()> completion) {
  assertMainThread();
  if (newName.empty()) {
    log::console("History.renameExercise: refused an empty new name for \"" + item.name + "\"");
    return;
  }
  std::weak_ptr<History> weak = weak_from_this();
  assert(!weak.expired() && "History::renameExercise needs the store held by a shared_ptr");
  // The job reaches only what it captures; the store and the daily log are touched again only
  // on the main queue.
  queue_->async([weak, item, newName, snapshot = events(), generation = generation_,
                 completion = std::move(completion)]() mutable {
    List renamed = renamedEvents(snapshot, item.name, newName);
    mainQueue().async([weak, generation, item, newName, renamed = std::move(renamed),
                       completion = std::move(completion)]() mutable {
      if (auto self = weak.lock()) {
        self->applyRename(generation, item, newName, std::move(renamed), std::move(completion));
      }
    });
  });
}

void History::applyRename(std::uint64_t generation, const Exercise& item, const std::string& newName,
                          List renamed, std::function<void()> completion) {
  {
    // The daily log's sessions first, then the events: one step on disk.
    UserDefaults::Batch batch(*userDefaults_);
    dailyLog_.renameSessions(item, newName);
    // Events changed since the snapshot (a session was recorded meanwhile): rename the current
    // list instead, so that nothing recorded in between is lost.
    if (generation != generation_) renamed = renamedEvents(events(), item.name, newName);
    setEvents(std::move(renamed));
  }
  if (completion) completion();
}

History::List History::renamedEvents(const List& events, std::string_view oldName,
                                     const std::string& newName) {
  NameMatcher matcher(oldName);
  std::vector<HistoryEvent> renamed;
  renamed.reserve(events.size());
  for (const HistoryEvent& event : events) {
    if (!matcher.matches(event.exerciseName)) {
      renamed.push_back(event);
      continue;
    }
    renamed.push_back(HistoryEvent{event.date, newName, event.practiceTime, event.thumbsUp,
                                   event.thumbsDown, Uuid::random()});
  }
  return renamed;
}

void History::replaceData(const DataDump& dump) {
  List imported(dump.allHistory);
  logImplausible(imported, "imported");
  setEvents(std::move(imported));
}

// Queries

History::List History::eventsInLastDays(std::int64_t days, const ItemFilter& item) const {
  return HistoryQueries::eventsInLastDays(countedEvents(), clock_.now(), days, item);
}

History::List History::eventsInLastMonths(std::int64_t months, const ItemFilter& item) const {
  return HistoryQueries::eventsInLastMonths(countedEvents(), clock_.now(), months, item);
}

History::List History::eventsInTimeRange(TimeRange range, const ItemFilter& item) const {
  return HistoryQueries::eventsInTimeRange(countedEvents(), clock_.now(), range, item);
}

History::List History::eventsForExercise(const ItemFilter& item) const {
  return HistoryQueries::eventsForExercise(countedEvents(), item);
}

std::optional<Date> History::firstEventDate(const ItemFilter& item) const {
  return HistoryQueries::firstEventDate(countedEvents(), item);
}

std::optional<Date> History::lastEventDate(const ItemFilter& item) const {
  return HistoryQueries::lastEventDate(countedEvents(), item);
}

std::int64_t History::totalPracticeTime() const {
  // The screens ask at every appearance; it changes only with the counted events.
  static_cast<void>(countedEvents());
  if (!totalMinutes_ || totalMinutes_->first != countedGeneration_) {
    totalMinutes_ = std::make_pair(countedGeneration_, tarn::totalPracticeTime(counted_));
  }
  return totalMinutes_->second;
}

PracticeDayCounts History::practiceDayCounts(const ItemFilter& item) const {
  return HistoryQueries::practiceDayCounts(countedEvents(), clock_.now(), item);
}

std::vector<DayOfEvents> History::dailyBuckets(std::int64_t days, const ItemFilter& item) const {
  return HistoryQueries::dailyBuckets(countedEvents(), clock_.now(), days, item);
}

std::vector<MonthOfEvents> History::monthlyBuckets(std::optional<std::int64_t> months,
                                                   const ItemFilter& item) const {
  return HistoryQueries::monthlyBuckets(countedEvents(), clock_.now(), months, item);
}

std::shared_ptr<HistoryStatistics> History::statistics(const ItemFilter& item) const {
  assertMainThread();
  const EventList& events = countedEvents();
  const Date now = clock_.now();
  const Date today = CalendarKeys::forCurrentThread().startOfDay(now);
  const std::uint64_t zone = TimeZone::defaultGeneration();
  std::optional<std::string> canonical;
  if (item) canonical = text::nfc(item->name);
  for (auto entry = statistics_.begin(); entry != statistics_.end(); ++entry) {
    if (entry->canonicalItem != canonical) continue;
    if (entry->statistics->isFor(events, today, zone)) {
      // The most recently asked for first, so that the oldest item's is the one dropped.
      std::rotate(statistics_.begin(), entry, entry + 1);
      return statistics_.front().statistics;
    }
    statistics_.erase(entry);
    break;
  }
  // All items' and the last few items' (the practice screen's history sheet asks for one).
  constexpr std::size_t kKept = 4;
  if (statistics_.size() >= kKept) statistics_.pop_back();
  statistics_.insert(statistics_.begin(),
                     StatisticsEntry{std::move(canonical), std::make_shared<HistoryStatistics>(events, now, item)});
  return statistics_.front().statistics;
}

}  // namespace tarn
