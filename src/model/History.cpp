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
#include "platform/json/JsonText.h"

namespace tarn {
namespace {

constexpr std::int64_t kSecondsPerMinute = 60;
// The plausible dates, in seconds since 2001-01-01 00:00 UTC: 1900-01-01 00:00 UTC (36,890 days
// before) and 2201-01-01 00:00 UTC (73,048 days after).
constexpr double kFirstPlausibleDate = -36890.0 * 86400;
constexpr double kEndOfPlausibleDates = 73048.0 * 86400;
// dailyBuckets answers at most this many days (a century); larger counts count as this.
constexpr std::int64_t kMaxBucketDays = 36600;

// The selection "for an item": every event when no item is given, else those with its name.
class ItemSelection {
 public:
  explicit ItemSelection(const History::ItemFilter& item) {
    if (item) matcher_.emplace(item->name);
  }
  bool selects(const HistoryEvent& event) {
    return !matcher_ || matcher_->matches(event.exerciseName);
  }

 private:
  std::optional<NameMatcher> matcher_;
};

// The group of each distinct spelling of a name, for grouping many events by name: an open
// addressing table hashed on the length and the first and last eight bytes, which for the few
// names of a history costs far less per event than a general hash map.
class SpellingTable {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  std::uint32_t find(std::string_view spelling) const {
    if (slots_.empty()) return kNone;
    for (std::size_t slot = hash(spelling) & mask();; slot = (slot + 1) & mask()) {
      const Slot& entry = slots_[slot];
      if (entry.group == kNone) return kNone;
      if (entry.spelling == spelling) return entry.group;
    }
  }
  /// Requires: `spelling` is not in the table and outlives it.
  void insert(std::string_view spelling, std::uint32_t group) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    place(spelling, group);
    ++count_;
  }

 private:
  struct Slot {
    std::string_view spelling;
    std::uint32_t group = kNone;
  };

  static std::size_t hash(std::string_view text) {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    std::memcpy(&head, text.data(), std::min<std::size_t>(text.size(), 8));
    if (text.size() > 8) {
      std::memcpy(&tail, text.data() + text.size() - std::min<std::size_t>(text.size() - 8, 8),
                  std::min<std::size_t>(text.size() - 8, 8));
    }
    std::uint64_t value = (head * 0x9E3779B97F4A7C15ULL) ^ (tail * 0xC2B2AE3D27D4EB4FULL) ^ text.size();
    return static_cast<std::size_t>(value ^ (value >> 29));
  }
  std::size_t mask() const { return slots_.size() - 1; }
  void place(std::string_view spelling, std::uint32_t group) {
    std::size_t slot = hash(spelling) & mask();
    while (slots_[slot].group != kNone) slot = (slot + 1) & mask();
    slots_[slot] = Slot{spelling, group};
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    for (const Slot& entry : old) {
      if (entry.group != kNone) place(entry.spelling, entry.group);
    }
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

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
  const std::string* bytes = stored->dataBytes();
  if (bytes == nullptr) {
    unreadableStoredList_ = notDataProblem(*stored);
    return {};
  }
  JsonResult<List> events = decodeHistoryEvents(*bytes);
  if (!events) {
    unreadableStoredList_ = events.error().description();
    return {};
  }
  storedText_ = *bytes;
  storedTextMatches_ = true;
  return std::move(events).value();
}

bool History::isPlausibleDate(Date date) {
  return date.secondsSinceReferenceDate >= kFirstPlausibleDate &&
         date.secondsSinceReferenceDate < kEndOfPlausibleDates;
}

void History::assignEvents(List events) {
  makeCounted(events);
  events_.set(std::move(events));
}

void History::makeCounted(const List& events) {
  hasImplausible_ = std::any_of(events.begin(), events.end(),
                                [](const HistoryEvent& event) { return !isPlausibleDate(event.date); });
  counted_.clear();
  if (hasImplausible_) {
    std::copy_if(events.begin(), events.end(), std::back_inserter(counted_),
                 [](const HistoryEvent& event) { return isPlausibleDate(event.date); });
  }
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
  // The stored text of the new list is the event's text spliced in front of the stored array.
  std::optional<std::string> text;
  if (storedTextMatches_) {
    JsonResult<std::string> spliced = prependHistoryEvent(event, storedText_);
    if (spliced) text = std::move(spliced).value();
  }
  List events = events_.get();
  events.insert(events.begin(), std::move(event));
  const std::uint64_t before = generation_;
  assignEvents(std::move(events));
  ++generation_;
  // A subscriber that assigned the events again during the delivery has made the splice stale.
  if (text && generation_ == before + 1) {
    storedText_ = std::move(*text);
    storedTextMatches_ = true;
  } else {
    storedTextMatches_ = false;
  }
  save();
}

void History::save() {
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
  }
  userDefaults_->setData(kKey, storedText_);
}

// Recording

void History::recordSession(const PracticeSession& session) {
  assertMainThread();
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
  List renamed;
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
  logImplausible(dump.allHistory, "imported");
  setEvents(dump.allHistory);
}

// Queries

History::List History::eventsInLastDays(std::int64_t days, const ItemFilter& item) const {
  const Date start = startOfDay(saturatingSubtract(std::max<std::int64_t>(days, 0), 1), clock_.now());
  ItemSelection selection(item);
  List selected;
  for (const HistoryEvent& event : countedEvents()) {
    if (event.date >= start && selection.selects(event)) selected.push_back(event);
  }
  return selected;
}

History::List History::eventsInLastMonths(std::int64_t months, const ItemFilter& item) const {
  const Date start =
      startOfMonth(saturatingSubtract(std::max<std::int64_t>(months, 0), 1), clock_.now());
  ItemSelection selection(item);
  List selected;
  for (const HistoryEvent& event : countedEvents()) {
    if (event.date >= start && selection.selects(event)) selected.push_back(event);
  }
  return selected;
}

History::List History::eventsInTimeRange(TimeRange range, const ItemFilter& item) const {
  switch (range) {
    case TimeRange::last7Days: return eventsInLastDays(7, item);
    case TimeRange::last30Days: return eventsInLastDays(30, item);
    case TimeRange::last90Days: return eventsInLastDays(90, item);
    case TimeRange::last12Months: return eventsInLastMonths(12, item);
    case TimeRange::allMonths: return eventsForExercise(item);
  }
  return eventsForExercise(item);
}

History::List History::eventsForExercise(const ItemFilter& item) const {
  if (!item) return countedEvents();
  ItemSelection selection(item);
  List selected;
  for (const HistoryEvent& event : countedEvents()) {
    if (selection.selects(event)) selected.push_back(event);
  }
  return selected;
}

std::optional<Date> History::firstEventDate(const ItemFilter& item) const {
  ItemSelection selection(item);
  std::optional<Date> first;
  for (const HistoryEvent& event : countedEvents()) {
    if (!selection.selects(event)) continue;
    if (!first || event.date < *first) first = event.date;
  }
  return first;
}

std::optional<Date> History::lastEventDate(const ItemFilter& item) const {
  ItemSelection selection(item);
  std::optional<Date> last;
  for (const HistoryEvent& event : countedEvents()) {
    if (!selection.selects(event)) continue;
    if (!last || event.date > *last) last = event.date;
  }
  return last;
}

std::int64_t History::totalPracticeTime() const { return tarn::totalPracticeTime(countedEvents()); }

PracticeDayCounts History::practiceDayCounts(const ItemFilter& item) const {
  const Date now = clock_.now();
  const Date start7 = startOfDay(6, now);
  const Date start30 = startOfDay(29, now);
  const Date start365 = startOfDay(364, now);
  CalendarKeys& keys = CalendarKeys::forCurrentThread();
  ItemSelection selection(item);
  std::unordered_set<double> days7, days30, days365, all;
  std::optional<double> lastDay;
  for (const HistoryEvent& event : countedEvents()) {
    if (!selection.selects(event)) continue;
    const double day = keys.startOfDay(event.date).secondsSinceReferenceDate;
    // Events recorded one after another mostly share their day, which is counted already (the
    // windows start at day boundaries, so a day is wholly in or out of each).
    if (lastDay && *lastDay == day) continue;
    lastDay = day;
    all.insert(day);
    if (event.date >= start365) days365.insert(day);
    if (event.date >= start30) days30.insert(day);
    if (event.date >= start7) days7.insert(day);
  }
  return PracticeDayCounts{static_cast<std::int64_t>(days7.size()),
                           static_cast<std::int64_t>(days30.size()),
                           static_cast<std::int64_t>(days365.size()),
                           static_cast<std::int64_t>(all.size())};
}

std::vector<DayOfEvents> History::dailyBuckets(std::int64_t days, const ItemFilter& item) const {
  const std::int64_t count = std::clamp<std::int64_t>(days, 0, kMaxBucketDays);
  const Date now = clock_.now();
  const Date start = startOfDay(count - 1, now);
  CalendarKeys& keys = CalendarKeys::forCurrentThread();
  ItemSelection selection(item);
  std::map<Date, List> byDay;
  for (const HistoryEvent& event : countedEvents()) {
    if (event.date >= start && selection.selects(event)) {
      byDay[keys.startOfDay(event.date)].push_back(event);
    }
  }
  for (std::int64_t daysAgo = 0; daysAgo < count; ++daysAgo) {
    byDay.try_emplace(startOfDay(daysAgo, now));
  }
  std::vector<DayOfEvents> buckets;
  buckets.reserve(byDay.size());
  for (auto entry = byDay.rbegin(); entry != byDay.rend(); ++entry) {
    buckets.push_back(DayOfEvents{entry->first, std::move(entry->second)});
  }
  return buckets;
}

std::vector<MonthOfEvents> History::monthlyBuckets(std::optional<std::int64_t> months,
                                                   const ItemFilter& item) const {
  const std::int64_t count = months ? std::clamp<std::int64_t>(*months, 0, kAllMonths) : kAllMonths;
  const Date now = clock_.now();
  const Date start = startOfMonth(count - 1, now);
  CalendarKeys& keys = CalendarKeys::forCurrentThread();
  ItemSelection selection(item);
  std::map<Date, List> byMonth;
  List* lastBucket = nullptr;
  std::optional<Date> lastMonth;
  for (const HistoryEvent& event : countedEvents()) {
    if (event.date < start || !selection.selects(event)) continue;
    const Date month = keys.startOfMonth(event.date);
    if (!lastMonth || *lastMonth != month) {
      lastBucket = &byMonth[month];
      lastMonth = month;
    }
    lastBucket->push_back(event);
  }
  if (byMonth.empty()) return {};
  const Date earliest = byMonth.begin()->first;
  for (std::int64_t monthsAgo = 0; monthsAgo < count; ++monthsAgo) {
    const Date month = startOfMonth(monthsAgo, now);
    if (months) {
      byMonth.try_emplace(month);
    } else if (month > earliest) {
      byMonth.try_emplace(month);
    } else {
      break;  // Every later step is earlier still.
    }
  }
  std::vector<MonthOfEvents> buckets;
  buckets.reserve(byMonth.size());
  for (auto entry = byMonth.rbegin(); entry != byMonth.rend(); ++entry) {
    buckets.push_back(MonthOfEvents{entry->first, std::move(entry->second)});
  }
  return buckets;
}

std::vector<ExerciseRun> History::groupedByExerciseRuns(const List& events) {
  return groupRuns(events, [&events](std::size_t index) { return events[index]; });
}

std::vector<ExerciseRun> History::groupedByExerciseRuns(List&& events) {
  return groupRuns(events, [&events](std::size_t index) { return std::move(events[index]); });
}

template <class Take>
std::vector<ExerciseRun> History::groupRuns(const List& events, Take take) {
  // A stable sort by name followed by folding equal names gives one run per name, in name
  // order, each holding its events in input order, named like its first event. The same result
  // is had by finding each event's name once, sorting the few names, and copying every event
  // straight into its run.
  struct Group {
    std::string canonical;
    std::string name;
    std::size_t size = 0;
  };
  std::vector<Group> groups;
  std::vector<std::uint32_t> groupOf(events.size());
  SpellingTable bySpelling;
  std::unordered_map<std::string, std::uint32_t> byCanonical;
  std::string_view lastSpelling;
  std::uint32_t lastGroup = 0;
  for (std::size_t index = 0; index < events.size(); ++index) {
    const std::string_view spelling = events[index].exerciseName;
    if (index == 0 || spelling != lastSpelling) {
      if (const std::uint32_t known = bySpelling.find(spelling); known != SpellingTable::kNone) {
        lastGroup = known;
      } else {
        std::string canonical = text::nfc(spelling);
        auto [entry, isNew] =
            byCanonical.try_emplace(canonical, static_cast<std::uint32_t>(groups.size()));
        if (isNew) groups.push_back(Group{std::move(canonical), std::string(spelling), 0});
        lastGroup = entry->second;
        bySpelling.insert(spelling, lastGroup);
      }
      lastSpelling = spelling;
    }
    groupOf[index] = lastGroup;
    ++groups[lastGroup].size;
  }
  // UTF-8 byte order is code point order, so the canonical forms sort by plain comparison.
  std::vector<std::uint32_t> order(groups.size());
  for (std::uint32_t group = 0; group < order.size(); ++group) order[group] = group;
  std::sort(order.begin(), order.end(), [&groups](std::uint32_t a, std::uint32_t b) {
    return groups[a].canonical < groups[b].canonical;
  });
  std::vector<ExerciseRun> runs(groups.size());
  std::vector<std::uint32_t> runOf(groups.size());
  for (std::uint32_t position = 0; position < order.size(); ++position) {
    Group& group = groups[order[position]];
    runOf[order[position]] = position;
    runs[position].exerciseName = std::move(group.name);
    runs[position].events.reserve(group.size);
  }
  for (std::size_t index = 0; index < events.size(); ++index) {
    // Every name was read above; `take` may move the event out now.
    runs[runOf[groupOf[index]]].events.push_back(take(index));
  }
  return runs;
}

}  // namespace tarn
