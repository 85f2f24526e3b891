/*
 * Pins down what History and its statistics answer about stored practice events: day and month
 * windows, buckets, distinct-day counts, runs by name and totals. The fixture fixes the clock at
 * noon on 15 March 2024, and the first tests check hand-worked answers around window edges, future
 * events, negative counts, name spelling, clock changes and implausible dates. The last two tests
 * fill the history with thousands of pseudo-random events in several zones. They compare its
 * answers with slow ones computed straight from the calendar, the final test through PlainQueries.
 * Dates are built in whatever zone is current, so a test that changes the zone does so before
 * building any.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <tuple>

#include "model/DateFormats.h"
#include "model/GroupedByDay.h"
#include "model/History.h"
#include "model/StoreTestSupport.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Text.h"
#include "support/ScopedTimeZone.h"

namespace tarn {
namespace {

class HistoryQueries : public testing::StoreTest {
 protected:
  // Windows are counted back from this moment, so the literal dates in the tests hold only while
  // it stays put. The DailyLog is created first because the History constructor takes a reference
  // to it.
  HistoryQueries() {
    clock().set(at(2024, 3, 15, 12, 0));
    dailyLog_ = std::make_shared<DailyLog>(defaults_, clock());
    history_ = std::make_shared<History>(*dailyLog_, defaults_, clock());
  }

  /// The instant of a wall-clock time in the default zone.
  static Date at(int year, int month, int day, int hour = 0, int minute = 0) {
    // The optional is dereferenced unchecked, so the arguments must name a time the calendar can
    // resolve. The calendar is fetched on each call, so the same arguments give another instant
    // once a ScopedTimeZone is in force.
    return *Calendar::current().date(DateComponents{year, month, day, hour, minute, 0.0, 0});
  }
  static HistoryEvent event(Date date, std::string name = "Scales", std::int64_t minutes = 1) {
    // Each event draws a fresh Uuid, so a test that needs the same event on both sides of a
    // comparison must keep it in a variable.
    return HistoryEvent{date, std::move(name), minutes, std::nullopt, std::nullopt, Uuid::random()};
  }
  static std::vector<Date> days(const std::vector<DayOfEvents>& buckets) {
    std::vector<Date> result;
    for (const DayOfEvents& bucket : buckets) result.push_back(bucket.day);
    return result;
  }
  static std::vector<Date> months(const std::vector<MonthOfEvents>& buckets) {
    std::vector<Date> result;
    for (const MonthOfEvents& bucket : buckets) result.push_back(bucket.month);
    return result;
  }

  // Declared before history_, so it is destroyed after it; the history is built from a reference
  // to this object.
  std::shared_ptr<DailyLog> dailyLog_;
  std::shared_ptr<History> history_;
};

TEST_F(HistoryQueries, AnEmptyHistory) {
  // Seven days include today, so the window runs from the 15th back to the 9th, newest first. Days
  // without events still get a bucket.
  EXPECT_EQ(days(history_->dailyBuckets(7)),
            (std::vector<Date>{at(2024, 3, 15), at(2024, 3, 14), at(2024, 3, 13), at(2024, 3, 12),
                               at(2024, 3, 11), at(2024, 3, 10), at(2024, 3, 9)}));
  for (const DayOfEvents& day : history_->dailyBuckets(7)) {
    EXPECT_TRUE(day.events.empty());
  }
  // Unlike days, months yield nothing at all when no event falls in the window, rather than a row
  // of empty buckets.
  EXPECT_TRUE(history_->monthlyBuckets(12).empty());
  EXPECT_TRUE(history_->monthlyBuckets(std::nullopt).empty());
  EXPECT_FALSE(history_->firstEventDate().has_value());
  EXPECT_EQ(history_->practiceDayCounts(), PracticeDayCounts{});
}

// The window opens at 00:00 on 9 March, not 168 hours before now. Counting hours back from noon on
// the 15th would reach noon on the 8th and wrongly let in the event of 23:59 that day.
TEST_F(HistoryQueries, DayWindowsStartAtTheStartOfTheFirstDay) {
  const HistoryEvent inside = event(at(2024, 3, 9, 23, 59));
  const HistoryEvent outside = event(at(2024, 3, 8, 23, 59));
  history_->setEvents({inside, outside});
  EXPECT_EQ(history_->eventsInLastDays(7), History::List{inside});
  const std::vector<DayOfEvents> buckets = history_->dailyBuckets(7);
  ASSERT_EQ(buckets.size(), 7u);
  EXPECT_EQ(buckets.back(), (DayOfEvents{at(2024, 3, 9), {inside}}));
  // A count of 1 means today alone, and neither event is from the 15th.
  EXPECT_EQ(history_->eventsInLastDays(1), History::List{});
}

TEST_F(HistoryQueries, EventsOfOneDayShareItsBucketInHistoryOrderAndCountOnce) {
  const HistoryEvent earlier = event(at(2024, 3, 14, 9, 0));
  const HistoryEvent later = event(at(2024, 3, 14, 18, 0));
  history_->setEvents({later, earlier});
  // Bucket 0 is today's empty one, so the events of the 14th are at index 1. The later event stays
  // first because it was first in the list; buckets do not sort by time.
  EXPECT_EQ(history_->dailyBuckets(2)[1], (DayOfEvents{at(2024, 3, 14), {later, earlier}}));
  EXPECT_EQ(history_->practiceDayCounts(), (PracticeDayCounts{1, 1, 1, 1}));
}

TEST_F(HistoryQueries, PracticeDayCountsCountDistinctDaysPerWindow) {
  // Five distinct days: 15, 10 and 1 March 2024, 1 June 2023 and 1 January 2020. The 7-day window
  // opens on 9 March and holds two of them, the 30-day one on 15 February and holds three, the
  // 365-day one on 17 March 2023 and holds four.
  history_->setEvents({event(at(2024, 3, 15, 8)), event(at(2024, 3, 15, 7)), event(at(2024, 3, 10)),
                       event(at(2024, 3, 1)), event(at(2023, 6, 1)), event(at(2020, 1, 1)),
                       event(at(2024, 3, 10, 22), "Etude")});
  EXPECT_EQ(history_->practiceDayCounts(), (PracticeDayCounts{2, 3, 4, 5}));
  // The exercise has a random Uuid that no event carries, so it can only be matched by name.
  EXPECT_EQ(history_->practiceDayCounts(Exercise{"Etude", Uuid::random()}),
            (PracticeDayCounts{1, 1, 1, 1}));
}

TEST_F(HistoryQueries, MonthWindowsAndBuckets) {
  const HistoryEvent thirteenMonthsAgo = event(at(2023, 2, 10));
  history_->setEvents({thirteenMonthsAgo});
  // The 12-month window opens on 1 April 2023, so the February event lies outside it and no bucket
  // is made.
  EXPECT_TRUE(history_->monthlyBuckets(12).empty());
  const std::vector<MonthOfEvents> all = history_->monthlyBuckets(std::nullopt);
  // With no limit the buckets run from the current month back to that of the earliest event: March
  // 2024 to February 2023 is 14 months, the empty ones included.
  ASSERT_EQ(all.size(), 14u);
  EXPECT_EQ(all.front().month, at(2024, 3, 1));
  EXPECT_EQ(all.back(), (MonthOfEvents{at(2023, 2, 1), {thirteenMonthsAgo}}));
  // Stops one short of the end because the last bucket is the one that holds the event.
  for (std::size_t index = 0; index + 1 < all.size(); ++index) {
    EXPECT_TRUE(all[index].events.empty());
  }

  // These two events lie a minute apart on either side of the 12-month window's start.
  const HistoryEvent firstOfElevenBack = event(at(2023, 4, 1));
  const HistoryEvent lastOfTwelveBack = event(at(2023, 3, 31, 23, 59));
  history_->setEvents({firstOfElevenBack, lastOfTwelveBack});
  EXPECT_EQ(history_->eventsInLastMonths(12), History::List{firstOfElevenBack});
  const std::vector<MonthOfEvents> year = history_->monthlyBuckets(12);
  // One event in the window is enough for all 12 months to get a bucket.
  ASSERT_EQ(year.size(), 12u);
  EXPECT_EQ(months(year).back(), at(2023, 4, 1));
}

// Windows have a start but no end. A count of 0 starts at midnight tomorrow, which leaves only
// events after today.
TEST_F(HistoryQueries, FutureEventsAreInEveryWindowAndAddTheirDays) {
  const HistoryEvent tomorrow = event(at(2024, 3, 16, 10));
  const HistoryEvent today = event(at(2024, 3, 15, 10));
  history_->setEvents({tomorrow, today});
  EXPECT_EQ(history_->eventsInLastDays(0), History::List{tomorrow});
  EXPECT_EQ(history_->eventsInLastDays(1), (History::List{tomorrow, today}));
  EXPECT_EQ(history_->eventsInLastMonths(1), (History::List{tomorrow, today}));
  // Two days were asked for and three buckets come back: a future day that has events is added on
  // top of the counted ones.
  EXPECT_EQ(days(history_->dailyBuckets(2)),
            (std::vector<Date>{at(2024, 3, 16), at(2024, 3, 15), at(2024, 3, 14)}));
  EXPECT_EQ(days(history_->dailyBuckets(0)), std::vector<Date>{at(2024, 3, 16)});
  EXPECT_EQ(history_->lastEventDate(), tomorrow.date);
}

TEST_F(HistoryQueries, NegativeCountsCountAsZero) {
  const HistoryEvent tomorrow = event(at(2024, 3, 16, 10));
  const HistoryEvent nextMonth = event(at(2024, 4, 2, 10));
  history_->setEvents({nextMonth, tomorrow, event(at(2024, 3, 15, 10))});
  // The smallest 64-bit value matters because a window reaches back count minus one days, and that
  // subtraction would overflow if the count were not first raised to zero.
  for (std::int64_t count : {std::int64_t{-1}, std::int64_t{-7}, kInt64Min}) {
    SCOPED_TRACE(count);
    EXPECT_EQ(history_->eventsInLastDays(count), (History::List{nextMonth, tomorrow}));
    EXPECT_EQ(history_->dailyBuckets(count), history_->dailyBuckets(0));
    // Zero months start on 1 April, so tomorrow, 16 March, drops out although the day window keeps
    // it.
    EXPECT_EQ(history_->eventsInLastMonths(count), History::List{nextMonth});
    EXPECT_EQ(history_->monthlyBuckets(count), history_->monthlyBuckets(0));
  }
}

TEST_F(HistoryQueries, ItemsAreSelectedByCanonicalName) {
  const HistoryEvent composed = event(at(2024, 3, 15, 9), "Etude in \xC3\xA9");
  const HistoryEvent decomposed = event(at(2024, 3, 14, 9), "Etude in e\xCC\x81");
  const HistoryEvent other = event(at(2024, 3, 13, 9), "Scales");
  history_->setEvents({composed, decomposed, other});
  const Exercise etude{"Etude in \xC3\xA9", Uuid::random()};
  // Differs from etude in both bytes and Uuid, yet must select the same events, since the two
  // spellings are canonically equal.
  const Exercise namesake{"Etude in e\xCC\x81", Uuid::random()};
  EXPECT_EQ(history_->eventsForExercise(etude), (History::List{composed, decomposed}));
  EXPECT_EQ(history_->eventsForExercise(namesake), history_->eventsForExercise(etude));
  EXPECT_EQ(history_->firstEventDate(etude), decomposed.date);
  EXPECT_EQ(history_->firstEventDate(), other.date);
  EXPECT_EQ(history_->eventsInTimeRange(TimeRange::last7Days, etude).size(), 2u);
  EXPECT_EQ(history_->eventsForExercise(Exercise{"etude in \xC3\xA9", Uuid::random()}).size(), 0u)
      << "case matters";
}

// Upper case sorts before lower case by code point, so Zeta comes before a. The decomposed
// spelling stands before the composed one in the input, so it gives their shared run its name. The
// grouping is static and ignores dates, which need not be in order here.
TEST_F(HistoryQueries, GroupedByExerciseRunsSortsNamesByCodePointAndKeepsInputOrder) {
  const HistoryEvent b1 = event(Date{1}, "b");
  const HistoryEvent a1 = event(Date{2}, "a");
  const HistoryEvent b2 = event(Date{3}, "b");
  const HistoryEvent capitalZ = event(Date{4}, "Zeta");
  const HistoryEvent composed = event(Date{5}, "\xC3\xA9tude");
  const HistoryEvent decomposed = event(Date{6}, "e\xCC\x81tude");
  const std::vector<ExerciseRun> runs =
      History::groupedByExerciseRuns({b1, decomposed, a1, b2, capitalZ, composed});
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0], (ExerciseRun{"Zeta", {capitalZ}}));
  EXPECT_EQ(runs[1], (ExerciseRun{"a", {a1}}));
  EXPECT_EQ(runs[2], (ExerciseRun{"b", {b1, b2}}));
  EXPECT_EQ(runs[3].exerciseName, "e\xCC\x81tude") << "named like the run's first event";
  EXPECT_EQ(runs[3].events, (History::List{decomposed, composed}));
  EXPECT_TRUE(History::groupedByExerciseRuns({}).empty());
}

TEST_F(HistoryQueries, DaysAreNeverSkippedOrRepeatedAcrossDaylightSavingChanges) {
  // Must come before the table below, whose dates are built in the zone then current.
  testing::ScopedTimeZone zone("America/New_York");
  // Half past midnight after the spring change (a 23-hour day) and after the autumn one (25 h).
  for (const auto& [now, want] :
       {std::pair{at(2024, 3, 11, 0, 30), std::vector<Date>{at(2024, 3, 11), at(2024, 3, 10), at(2024, 3, 9)}},
        std::pair{at(2024, 11, 4, 23, 30), std::vector<Date>{at(2024, 11, 4), at(2024, 11, 3), at(2024, 11, 2)}}}) {
    // Stepping back in 24-hour units would fail both cases. From 00:30 on 11 March it lands at
    // 23:30 on the 9th and skips the 10th; from 23:30 on 4 November it lands on the 3rd twice, at
    // 23:30 and at 00:30.
    clock().set(now);
    EXPECT_EQ(days(history_->dailyBuckets(3)), want);
  }
}

// A stored date outside the years 1900 to 2200 (UTC) is no real practice: every query answers
// as if the event were not there, while the list keeps it.
TEST_F(HistoryQueries, EventsOfImplausibleDatesCountInNoQuery) {
  // The plausible range is bounded in UTC, so the zone must be UTC for the cases to fall exactly a
  // second either side of its edges.
  testing::ScopedTimeZone zone("UTC");
  const HistoryEvent today = event(at(2024, 3, 15, 9), "Scales", 30);
  const HistoryEvent lastYear = event(at(2023, 1, 10, 9), "Etude", 20);
  struct Case {
    const char* name;
    Date date;
    // What isPlausibleDate must return for the date; it also decides which half of the loop's
    // checks applies.
    bool counts;
  };
  const Case cases[] = {
      {"the year 1304", at(1304, 6, 1), false},
      {"1e300 s, after every window's start", Date{1e300}, false},
      {"-1e300 s", Date{-1e300}, false},
      {"a second before 1900", at(1900, 1, 1) - 1, false},
      {"the first second of 1900", at(1900, 1, 1), true},
      {"the last second of 2200", at(2201, 1, 1) - 1, true},
      {"the first second of 2201", at(2201, 1, 1), false},
  };
  // What every query answers without the odd event.
  history_->setEvents({today, lastYear});
  // Reads the history at the moment it is called, so the same lambda gives both the baseline and
  // the answers for each case.
  const auto answers = [this] {
    return std::make_tuple(history_->eventsInLastDays(7), history_->eventsInLastMonths(12),
                           history_->eventsInTimeRange(TimeRange::allMonths), history_->eventsForExercise(),
                           history_->firstEventDate(), history_->lastEventDate(), history_->totalPracticeTime(),
                           history_->practiceDayCounts(), history_->dailyBuckets(30),
                           history_->monthlyBuckets(12), history_->monthlyBuckets(std::nullopt));
  };
  // Must be taken while the list holds only today and lastYear; the loop below replaces the
  // events.
  const auto without = answers();
  EXPECT_FALSE(History::isPlausibleDate(Date{std::nan("")})) << "stored JSON holds no such date";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(History::isPlausibleDate(c.date), c.counts);
    const HistoryEvent odd = event(c.date, "Scales", 45);
    history_->setEvents({today, odd, lastYear});
    EXPECT_EQ(history_->events(), (History::List{today, odd, lastYear})) << "the list keeps every event";
    if (c.counts) {
      EXPECT_EQ(history_->eventsForExercise(), history_->events());
      // 30 + 45 + 20 minutes: the odd event is counted with the other two.
      EXPECT_EQ(history_->totalPracticeTime(), 95);
      continue;
    }
    EXPECT_EQ(history_->countedEvents(), (History::List{today, lastYear}));
    // A failure shows the case through the trace but not which query differed; compare the tuple's
    // elements one by one to find it.
    EXPECT_TRUE(answers() == without);
    // If the event of 1304 were counted, filling the months back to it would give more than eight
    // thousand buckets.
    EXPECT_EQ(history_->monthlyBuckets(std::nullopt).size(), 15u) << "January 2023 to March 2024";
  }
}

// The queries keep day and month keys of many events; their answers must be those of the
// calendar asked event by event, whatever the order of the events and the zone.
TEST_F(HistoryQueries, AgreeWithTheCalendarEventByEvent) {
  for (const char* zoneName : {"UTC", "Europe/Berlin", "America/New_York", "Pacific/Apia"}) {
    SCOPED_TRACE(zoneName);
    testing::ScopedTimeZone zone(zoneName);
    // Reseeded for each zone, so all of them start from the same engine sequence. The numbers a
    // distribution makes of it may differ between standard libraries, so the expected answers are
    // computed from the events and not written down.
    std::mt19937_64 random(42);
    // Offsets in seconds, from three 365-day years before now to 30 days after. All are plausible
    // dates, so the expected maps need no filter.
    std::uniform_real_distribution<double> spread(-3.0 * 365 * 86400, 30.0 * 86400);
    const Date now = clock().now();
    std::vector<HistoryEvent> events;
    for (int index = 0; index < 3000; ++index) {
      events.push_back(event(now + spread(random), index % 3 == 0 ? "Etude" : "Scales"));
    }
    history_->setEvents(events);

    std::map<Date, std::vector<HistoryEvent>> wantDays;
    std::map<Date, std::vector<HistoryEvent>> wantMonths;
    for (const HistoryEvent& e : events) {
      wantMonths[startOfMonth(e.date)].push_back(e);
      // The day 29 days back is the first of a 30-day window. There is no upper limit, so future
      // events belong in the map too.
      if (e.date >= startOfDay(29, now)) wantDays[startOfDay(e.date)].push_back(e);
    }
    std::set<Date> allDays;
    for (const HistoryEvent& e : events) allDays.insert(startOfDay(e.date));

    const std::vector<DayOfEvents> buckets = history_->dailyBuckets(30);
    std::size_t nonEmpty = 0;
    for (const DayOfEvents& bucket : buckets) {
      if (bucket.events.empty()) continue;
      ++nonEmpty;
      // The lookup creates an empty entry for an unexpected day, and the comparison with the
      // non-empty bucket then fails.
      EXPECT_EQ(bucket.events, wantDays[bucket.day]);
    }
    // The loop checks only the buckets that came back; this count catches days the query left out.
    EXPECT_EQ(nonEmpty, wantDays.size());
    const std::vector<MonthOfEvents> monthBuckets = history_->monthlyBuckets(std::nullopt);
    for (const MonthOfEvents& bucket : monthBuckets) {
      if (!bucket.events.empty()) {
        EXPECT_EQ(bucket.events, wantMonths[bucket.month]);
      }
    }
    EXPECT_EQ(history_->practiceDayCounts().allTime, static_cast<std::int64_t>(allDays.size()));
    // The events are in random order, so a day's events are scattered through the list and must
    // still end up in one group.
    EXPECT_EQ(groupedByDay(events).size(), allDays.size());
  }
}

// The answers of the queries, written the plain way: each event copied out, its day and month
// asked of the calendar, names compared canonically one by one. The queries read the events in
// place and remember calendar intervals; they must answer exactly this.
struct PlainQueries {
  std::vector<HistoryEvent> events;  // counted events only
  // Has to be the same instant as the history's clock, or the windows will not line up.
  Date now;

  static bool named(const HistoryEvent& event, const History::ItemFilter& item) {
    // An absent filter accepts every event; otherwise only the name counts and the exercise's id
    // is ignored.
    return !item || text::canonicallyEqual(event.exerciseName, item->name);
  }
  std::vector<HistoryEvent> from(Date start, const History::ItemFilter& item) const {
    std::vector<HistoryEvent> selected;
    // Keeps the order of the list and sets no upper limit, so events after now pass.
    for (const HistoryEvent& e : events) {
      if (e.date >= start && named(e, item)) selected.push_back(e);
    }
    return selected;
  }
  std::vector<HistoryEvent> lastDays(std::int64_t days, const History::ItemFilter& item) const {
    // Today is one of the days, hence the minus one: 7 goes back six days, and 0 goes back minus
    // one, to the start of tomorrow. Raising negatives to zero first also keeps the subtraction
    // from overflowing.
    return from(startOfDay(std::max<std::int64_t>(days, 0) - 1, now), item);
  }
  std::vector<HistoryEvent> lastMonths(std::int64_t months, const History::ItemFilter& item) const {
    // The same rule for months: 12 goes back eleven, from March 2024 to 1 April 2023.
    return from(startOfMonth(std::max<std::int64_t>(months, 0) - 1, now), item);
  }
  std::vector<std::pair<Date, std::vector<HistoryEvent>>> dailyBuckets(std::int64_t days,
                                                                        const History::ItemFilter& item) const {
    std::map<Date, std::vector<HistoryEvent>> byDay;
    for (const HistoryEvent& e : lastDays(days, item)) byDay[startOfDay(e.date)].push_back(e);
    // Indexing the map adds an empty entry for a day without events and leaves existing ones
    // alone. With zero or fewer days the loop does not run, so only days that have events remain.
    for (std::int64_t back = 0; back < days; ++back) byDay[startOfDay(back, now)];
    // The map is ordered oldest first; reading it backwards gives newest first.
    return {byDay.rbegin(), byDay.rend()};
  }
  std::vector<std::pair<Date, std::vector<HistoryEvent>>> monthlyBuckets(std::optional<std::int64_t> months,
                                                                          const History::ItemFilter& item) const {
    std::map<Date, std::vector<HistoryEvent>> byMonth;
    for (const HistoryEvent& e : lastMonths(months.value_or(History::kAllMonths), item)) {
      byMonth[startOfMonth(e.date)].push_back(e);
    }
    // Without this return, begin() would be dereferenced on an empty map. It is also why a window
    // without events has no month buckets.
    if (byMonth.empty()) return {};
    const Date earliest = byMonth.begin()->first;
    for (std::int64_t back = 0; back < months.value_or(History::kAllMonths); ++back) {
      // Without a limit, filling stops at the earliest month with events, which already has its
      // entry. If that month lies after the current one, it stops at once and the current month is
      // not added. With a limit, every month of the window is filled, even those before the first
      // event.
      if (!months && startOfMonth(back, now) <= earliest) break;
      byMonth[startOfMonth(back, now)];
    }
    return {byMonth.rbegin(), byMonth.rend()};
  }
  PracticeDayCounts dayCounts(const History::ItemFilter& item) const {
    std::set<Date> d7, d30, d365, all;
    // The start lies before every plausible date, so all counted events pass and only the item
    // selects.
    for (const HistoryEvent& e : from(Date{-1e300}, item)) {
      all.insert(startOfDay(e.date));
      // Windows of 365, 30 and 7 days start 364, 29 and 6 days back because today counts. The sets
      // hold starts of days, so several events on one day count once.
      if (e.date >= startOfDay(364, now)) d365.insert(startOfDay(e.date));
      if (e.date >= startOfDay(29, now)) d30.insert(startOfDay(e.date));
      if (e.date >= startOfDay(6, now)) d7.insert(startOfDay(e.date));
    }
    return {std::ssize(d7), std::ssize(d30), std::ssize(d365), std::ssize(all)};
  }
  // A stable sort by canonical name, folded into runs named like their first event.
  static std::vector<std::pair<std::string, std::vector<HistoryEvent>>> runs(std::vector<HistoryEvent> list) {
    // Stability keeps events of one name in input order, which also decides whose spelling names
    // the run. Sorting puts equal names side by side, as the fold below needs: it looks only at
    // the last run.
    std::stable_sort(list.begin(), list.end(), [](const HistoryEvent& a, const HistoryEvent& b) {
      return text::compareCodePoints(a.exerciseName, b.exerciseName) < 0;
    });
    std::vector<std::pair<std::string, std::vector<HistoryEvent>>> grouped;
    for (const HistoryEvent& e : list) {
      // The emptiness check must come first, since back() on an empty vector is undefined.
      if (grouped.empty() || !text::canonicallyEqual(grouped.back().first, e.exerciseName)) {
        grouped.emplace_back(e.exerciseName, std::vector<HistoryEvent>{});
      }
      grouped.back().second.push_back(e);
    }
    return grouped;
  }
};

// Brings day and month buckets into the pair shape that PlainQueries returns, so that the two
// sides can be compared directly.
template <class Buckets>
std::vector<std::pair<Date, std::vector<HistoryEvent>>> plain(const Buckets& buckets) {
  std::vector<std::pair<Date, std::vector<HistoryEvent>>> result;
  for (const auto& bucket : buckets) {
    // The choice has to be made at compile time: the two bucket types name their date differently,
    // and a plain if would have to compile both branches for each type.
    if constexpr (std::is_same_v<typename Buckets::value_type, DayOfEvents>) {
      result.emplace_back(bucket.day, bucket.events.toVector());
    } else {
      result.emplace_back(bucket.month, bucket.events.toVector());
    }
  }
  return result;
}

// Each plain bucket's minutes, summed event by event.
std::vector<std::int64_t> minutesOf(const std::vector<std::pair<Date, std::vector<HistoryEvent>>>& buckets) {
  std::vector<std::int64_t> minutes;
  // Empty buckets get an entry too, so a position in the minutes matches the same position in the
  // buckets.
  for (const auto& bucket : buckets) minutes.push_back(totalPracticeTime(bucket.second));
  return minutes;
}

// A history as users have it, and the odd things stored ones hold: names spelled composed and
// decomposed, events after today, dates outside the plausible years, events out of date order,
// in zones with daylight saving and with a skipped day.
TEST_F(HistoryQueries, AnswerWhatThePlainQueriesAnswerEventForEvent) {
  // The two spellings of the étude are one item, while Scales and scales are two because case
  // matters.
  const std::vector<std::string> names = {"Scales", "\xC3\x89tude No. 3", "E\xCC\x81tude No. 3", "Bach \xE2\x80\x93 Invention 8",
                                          "scales", "Tr\xC3\xA4umerei", "Long tones"};
  for (const char* zoneName : {"UTC", "America/New_York", "Pacific/Apia"}) {
    SCOPED_TRACE(zoneName);
    testing::ScopedTimeZone zone(zoneName);
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> spread(-4.0 * 365 * 86400, 20.0 * 86400);
    const Date now = clock().now();
    std::vector<HistoryEvent> events;
    for (int index = 0; index < 4000; ++index) {
      // Minutes run from -5 to 84, so zero and negative durations occur. The order in which the
      // arguments draw from the engine is up to the compiler; that does no harm, as both sides
      // work from the same finished list.
      HistoryEvent e = event(now + spread(random), names[random() % names.size()],
                             static_cast<std::int64_t>(random() % 90) - 5);
      if (index % 7 == 0) e.thumbsUp = static_cast<std::int64_t>(random() % 4);
      events.push_back(std::move(e));
    }
    // Only the first 3000 events are put newest first; the other 1000 keep their random order, so
    // the queries cannot rely on a sorted list.
    std::sort(events.begin(), events.begin() + 3000, [](const HistoryEvent& a, const HistoryEvent& b) { return a.date > b.date; });
    events.push_back(event(Date{-1e300}, "Scales", 30));
    // Inserted after the sort so that it stays at index 10, an implausible date in the middle of
    // the ordered part; the other implausible one ends the list.
    events.insert(events.begin() + 10, event(at(2300, 1, 1), "Scales", 30));
    history_->setEvents(events);

    PlainQueries want{{}, now};
    for (const HistoryEvent& e : events) {
      if (History::isPlausibleDate(e.date)) want.events.push_back(e);
    }
    // No filter, an item stored under two spellings, and a name that no event has, which tests the
    // empty answers.
    for (const History::ItemFilter& item :
         {History::ItemFilter{}, History::ItemFilter{Exercise{"\xC3\x89tude No. 3", Uuid::random()}},
          History::ItemFilter{Exercise{"Nothing", Uuid::random()}}}) {
      SCOPED_TRACE(item ? item->name : "all items");
      // One statistics object answers all the counts below, so nothing it keeps from one count may
      // change its answer to the next.
      const std::shared_ptr<HistoryStatistics> statistics = history_->statistics(item);
      for (const std::int64_t count : {0, 1, 7, 30, 90, 365}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(history_->eventsInLastDays(count, item), want.lastDays(count, item));
        EXPECT_EQ(statistics->eventsInLastDays(count), want.lastDays(count, item));
        EXPECT_EQ(history_->eventsInLastMonths(count, item), want.lastMonths(count, item));
        EXPECT_EQ(statistics->eventsInLastMonths(count), want.lastMonths(count, item));
        EXPECT_EQ(plain(history_->dailyBuckets(count, item)), want.dailyBuckets(count, item));
        EXPECT_EQ(plain(statistics->dailyBuckets(count)), want.dailyBuckets(count, item));
        EXPECT_EQ(statistics->dailyMinutes(count), minutesOf(want.dailyBuckets(count, item)));
      }
      // The last element is an empty optional, which asks for all months.
      for (const std::optional<std::int64_t> count : {std::optional<std::int64_t>{1}, {12}, {60}, {}}) {
        EXPECT_EQ(plain(history_->monthlyBuckets(count, item)), want.monthlyBuckets(count, item));
        EXPECT_EQ(plain(statistics->monthlyBuckets(count)), want.monthlyBuckets(count, item));
        EXPECT_EQ(statistics->monthlyMinutes(count), minutesOf(want.monthlyBuckets(count, item)));
      }
      EXPECT_EQ(history_->eventsForExercise(item), want.from(Date{-1e300}, item));
      EXPECT_EQ(history_->practiceDayCounts(item), want.dayCounts(item));
      EXPECT_EQ(statistics->practiceDayCounts(), want.dayCounts(item));
      const std::vector<HistoryEvent> all = want.from(Date{-1e300}, item);
      // For an empty list both iterators equal end(), so the checks below test for emptiness
      // before dereferencing them.
      const auto [first, last] = std::minmax_element(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
      EXPECT_EQ(history_->firstEventDate(item), all.empty() ? std::nullopt : std::optional<Date>(first->date));
      EXPECT_EQ(statistics->lastEventDate(), all.empty() ? std::nullopt : std::optional<Date>(last->date));
    }

    std::vector<std::pair<std::string, std::vector<HistoryEvent>>> runs;
    for (const ExerciseRun& run : History::groupedByExerciseRuns(history_->eventsInLastMonths(24))) {
      runs.emplace_back(run.exerciseName, run.events.toVector());
    }
    EXPECT_EQ(runs, PlainQueries::runs(want.lastMonths(24, std::nullopt)));
    HistoryStatistics::NameTotals totals;
    for (const auto& [name, list] : PlainQueries::runs(want.events)) {
      // Runs follow list order, not date order, so the latest date has to be searched for. The
      // result can be dereferenced because a run is created only when there is an event to put in
      // it.
      const auto latest = std::max_element(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
      totals.push_back({name, totalPracticeTime(list), latest->date});
    }
    // The order is compared as well: totals are expected by code point, each under the spelling of
    // the first event of its name.
    EXPECT_EQ(history_->statistics()->totalsByName(), totals);
    EXPECT_EQ(groupedByDay(history_->countedEvents()).size(), groupedByDay(want.events).size());
  }
}

}  // namespace
}  // namespace tarn
