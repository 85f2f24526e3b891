/*
 * Checks the rows of the practice list's three sections as plain values, with no host or driver.
 * For the daily log, todaysRows() first merges today's sessions into rows, and make() then filters
 * these by the search and totals them in a title. The items and archive sections are filled field
 * by field and filter and sort on each call of rows(). Practice times and last dates come from the
 * history, which exists only in the tests that call build() first. The clock is virtual, so all
 * dates are relative to a fixed noon.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ShellFixture.h"
#include "app/PracticeListArchiveSection.h"
#include "app/PracticeListDailyLogSection.h"
#include "app/PracticeListExercisesSection.h"

namespace tarn {
namespace {

using DailyLog = PracticeListDailyLogSection;
using Items = PracticeListExercisesSection;
using Archive = PracticeListArchiveSection;
using SortOrder = PracticeListSortOrder;

struct Sections : testing::ShellFixture {
  std::vector<std::string> names(const std::vector<Items::Row>& rows) {
    std::vector<std::string> result;
    for (const auto& row : rows) result.push_back(row.name());
    return result;
  }
  // Each call makes an item with a new random id, so two rows of the same name are still two
  // different items. Without a date the row counts as never practised.
  Items::Row row(const std::string& name, std::int64_t minutes = 0, std::optional<Date> last = std::nullopt) {
    Items::Row result;
    result.exercise = item(name);
    result.recentTotalPracticeTime = minutes;
    result.lastPracticedDate = last;
    return result;
  }
};

TEST_F(Sections, TodaysRowsMergeNeighbouringSessionsOfOneItemOnly) {
  const Exercise a = item("A");
  const Exercise b = item("B");
  const auto stopwatch = PracticeSession::SessionType::stopwatch;
  const std::vector<PracticeSession> sessions = {
      session(a, 50, 2 * kDay),  // an earlier day: not today's
      session(a, 300, 900, PracticeSession::SessionType::timer),
      session(a, 120, 500, stopwatch),
      session(b, 60, 400),
      session(a, 30, 300),
      session(a.renamed("A"), 40, 200),  // equal item (same name and id): merges
      session(Exercise{"A", Uuid::random()}, 10, 100),  // same name, other id: a row of its own
  };
  // Seven sessions give four rows: the one of two days ago drops out, A joins 300 + 120, B stands
  // alone and parts the two runs of A, the next run joins 30 + 40, and the A of another id keeps
  // its 10.
  const auto rows = DailyLog::todaysRows(sessions, loop.clock(), {});
  ASSERT_EQ(rows.size(), 4U);
  EXPECT_EQ(rows[0].session.seconds, 420);
  EXPECT_EQ(rows[0].session.type, PracticeSession::SessionType::timer) << "the earlier session's type stays";
  // The merged session starts 420 seconds ago, its own length, and not 900 seconds ago when its
  // first part started.
  EXPECT_EQ(rows[0].session.date, now() - 420.0) << "a merged run ends now";
  EXPECT_EQ(rows[1].name(), "B");
  EXPECT_EQ(rows[2].session.seconds, 70);
  EXPECT_EQ(rows[3].session.seconds, 10);
  EXPECT_EQ(rows[0].formattedDuration(), "07:00");
  // The row opens the practice screen with the merged session, not with one of its parts.
  EXPECT_EQ(rows[0].destination(), Destinations::FromPracticeList::practice(a, rows[0].session));
}

TEST_F(Sections, ImpossibleCombinationsStayTwoRows) {
  // Stored data may hold negative lengths; their sum under 3 seconds is no session.
  const Exercise a = item("A");
  // 5 + (-4) = 1 is below 3, so the two stay apart, and the negative length is passed on as it was
  // stored.
  const auto rows = DailyLog::todaysRows({session(a, 5, 900), session(a, -4, 300)}, loop.clock(), {});
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[1].session.seconds, -4);
}

TEST_F(Sections, SearchMatchesEverySectionAlikeAndNeverHidesAMatchingItemFromAll) {
  const Exercise scalesToday = item("Scales");
  const Exercise etude = item("Etude");
  const Exercise cafe = item("Cafe\xcc\x81 tune");  // "Café", e and a combining accent
  const auto today = DailyLog::todaysRows({session(scalesToday, 600), session(etude, 120), session(cafe, 60)},
                                          loop.clock(), {});

  // The names each section should show for one search, in order; the archive is given unsorted
  // below and expected sorted.
  struct Case {
    const char* search;
    std::vector<std::string> dailyLog;
    std::vector<std::string> items;
    std::vector<std::string> archive;
  };
  const std::vector<Case> cases = {
      {"", {"Scales", "Etude", "Cafe\xcc\x81 tune"}, {"Arpeggios", "Scales"}, {"Old scales", "Scales"}},
      {"scales", {"Scales"}, {"Scales"}, {"Old scales", "Scales"}},
      {"Scales", {"Scales"}, {"Scales"}, {"Old scales", "Scales"}},
      {"SCALES", {"Scales"}, {"Scales"}, {"Old scales", "Scales"}},
      {"CAF\xc3\x89", {"Cafe\xcc\x81 tune"}, {}, {}},  // "CAFÉ", É as one code point
      {"zzz", {}, {}, {}},
  };
  Items items;
  // All of today's rows, not only those the search leaves: the items practised today are withheld
  // from this section whatever is searched for, and a matching one shows in the log instead.
  items.dailyLogRows = today;
  items.unfilteredRows = {row("Scales"), row("Arpeggios")};
  items.unfilteredRows.push_back(row("Scales"));  // practised today: only in the daily log
  items.unfilteredRows.back().exercise = scalesToday;
  items.unfilteredRows.push_back(row("Etude"));
  items.unfilteredRows.back().exercise = etude;
  // An active item of the same name as the one practised today, but another id, stays listed.
  Archive archive;
  archive.items = {item("Scales"), item("Old scales")};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    const auto section = DailyLog::make(today, c.search, now());
    std::vector<std::string> logged;
    // When no row matches, as with "zzz", make() gives no section at all and the list of names
    // stays empty.
    if (section) {
      for (const auto& logRow : section->rows) logged.push_back(logRow.name());
    }
    EXPECT_EQ(logged, c.dailyLog);
    items.searchBarText = c.search;
    EXPECT_EQ(names(items.rows()), c.items);
    archive.searchBarText = c.search;
    std::vector<std::string> archived;
    for (const auto& archiveRow : archive.rows()) archived.push_back(archiveRow.name());
    EXPECT_EQ(archived, c.archive);
  }
}

TEST_F(Sections, ARowKeepsItsIdentityWhileTimePassesAndItsRunGrows) {
  const Exercise a = item("A");
  const Exercise b = item("B");
  std::vector<PracticeSession> sessions = {session(a, 300, 900), session(a, 120, 500), session(b, 60, 400)};
  const auto before = DailyLog::todaysRows(sessions, loop.clock(), {});
  ASSERT_EQ(before.size(), 2U);
  // Moves now by five seconds. The merged run of A, dated 420 seconds before now, moves with it,
  // while the stored sessions keep their dates.
  loop.advance(5);
  sessions.push_back(session(b, 30, 100));  // joins the last run
  const auto after = DailyLog::todaysRows(sessions, loop.clock(), {});
  ASSERT_EQ(after.size(), 2U);
  EXPECT_NE(after[0].session.date, before[0].session.date) << "a merged run ends now";
  // The identity has to stay the same both for A, whose date moved, and for B, whose single
  // session of 60 seconds has become a run of 90. A list that follows rows by identity would
  // otherwise take them for new ones.
  for (std::size_t index = 0; index < after.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(after[index].identity().text(), before[index].identity().text());
  }
  EXPECT_NE(after[0].identity().text(), after[1].identity().text());

  // Two runs of one item (A, B, A) and a search that hides a row keep the rows apart and in place.
  const auto three = DailyLog::todaysRows({session(a, 60, 300), session(b, 60, 200), session(a, 60, 100)},
                                          loop.clock(), {});
  ASSERT_EQ(three.size(), 3U);
  EXPECT_NE(three[0].identity().text(), three[2].identity().text());
  // The search works on rows already made and hides B between the two runs of A. The second run
  // moves from third to second place but keeps the identity it had.
  const auto searched = DailyLog::make(three, "a", now());
  ASSERT_TRUE(searched);
  ASSERT_EQ(searched->rows.size(), 2U);
  EXPECT_EQ(searched->rows[1].identity().text(), three[2].identity().text());
}

TEST_F(Sections, TheDailyLogTitleTotalsTheShownRows) {
  const auto today = DailyLog::todaysRows({session(item("Scales"), 3900), session(item("Etude"), 600)}, loop.clock(), {});
  const auto all = DailyLog::make(today, "", now());
  ASSERT_TRUE(all);
  // 3900 + 600 = 4500 seconds, which is 75 minutes. The search below leaves the 600 seconds of the
  // etude, so its title says 10m.
  EXPECT_EQ(all->title.text, "Jan 02 2024 1h 15m");
  EXPECT_EQ(all->title.image, Assets::Image::checkmark);
  const auto searched = DailyLog::make(today, "Etude", now());
  ASSERT_TRUE(searched);
  EXPECT_EQ(searched->title.text, "Jan 02 2024 10m");
  EXPECT_FALSE(DailyLog::make({}, "", now())) << "no session today, no section";
}

TEST_F(Sections, SortOrdersAreStableAndFallBackToTheNameOrder) {
  const Date monday = now() - 3 * kDay;
  struct Case {
    const char* name;
    SortOrder order;
    std::vector<Items::Row> rows;
    std::vector<std::string> want;
  };
  // Each case mixes its rows so that the input order is never the wanted one. Where the main key
  // ties, as with A and B at 20 minutes, the name decides.
  const std::vector<Case> cases = {
      {"numeric runs, capitals first", SortOrder::name,
       {row("alpha"), row("Etude 10"), row("Zeta"), row("Etude 2")},
       {"Etude 2", "Etude 10", "Zeta", "alpha"}},
      {"more minutes first, ties by name", SortOrder::practiceTime,
       {row("B", 20), row("C", 30), row("A", 20)},
       {"C", "A", "B"}},
      {"later first, never practised last by name, ties by name", SortOrder::practiceRecency,
       {row("Never B"), row("Old", 0, monday - kDay), row("Never A"), row("Y", 0, monday), row("X", 0, monday)},
       {"X", "Y", "Old", "Never A", "Never B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Items items;
    // No log rows and no search text are set, so only the sorting acts on the rows.
    items.sortOrder = c.order;
    items.unfilteredRows = c.rows;
    EXPECT_EQ(names(items.rows()), c.want);
  }

  // Equal rows by the order keep the items' order.
  Items twins;
  twins.sortOrder = SortOrder::practiceTime;
  // The same name and the same minutes leave nothing to sort by, and only the random ids differ. A
  // sort that is not stable could swap the two, and the list would change its order for no visible
  // reason.
  twins.unfilteredRows = {row("Same", 20), row("Same", 20)};
  const auto first = twins.unfilteredRows[0].exercise.id;
  EXPECT_EQ(twins.rows()[0].exercise.id, first);
}

TEST_F(Sections, RowsTakeTheirPracticeTimeFromTheWindowAndTheirLastDateFromAllEvents) {
  // Has to run before the history is used, as the singletons are reached through it.
  build();
  const Exercise scales = item("Scales");
  // The ages of 1 and 8 days stand on either side of the 7-day window: it counts 10 minutes, and
  // the longer ranges count 10 + 25 = 35. The event of today belongs to another item and must
  // change neither the time nor the date.
  singletons->history()->setEvents({event("Scales", 10, 1), event("Scales", 25, 8), event("Etude", 5, 0)});
  struct Case {
    TimeRange range;
    std::int64_t minutes;
    const char* text;
  };
  for (const Case& c : {Case{TimeRange::last7Days, 10, "10m"}, Case{TimeRange::last30Days, 35, "35m"},
                        Case{TimeRange::allMonths, 35, "35m"}}) {
    SCOPED_TRACE(rawValue(c.range));
    const Items::Row result = Items::makeExerciseRow(scales, c.range, *singletons->history());
    EXPECT_EQ(result.recentTotalPracticeTime, c.minutes);
    EXPECT_EQ(result.formattedPracticeTime, c.text);
    EXPECT_EQ(result.lastPracticedDate, now() - kDay);
    EXPECT_EQ(result.formattedLastPracticedDate, "01/01/24");
    // The sort order picks the detail text: none by name, the last date by recency, the total by
    // practice time.
    EXPECT_EQ(result.subtitle(SortOrder::name), std::nullopt);
    EXPECT_EQ(result.subtitle(SortOrder::practiceRecency), "01/01/24");
    EXPECT_EQ(result.subtitle(SortOrder::practiceTime), c.text);
  }
  const Items::Row never = Items::makeExerciseRow(item("Never"), TimeRange::last7Days, *singletons->history());
  EXPECT_EQ(never.lastPracticedDate, std::nullopt);
  // Without a practice there is no date to show, so the subtitle is absent, while the total still
  // reads "0m".
  EXPECT_EQ(never.subtitle(SortOrder::practiceRecency), std::nullopt);
  EXPECT_EQ(never.formattedPracticeTime, "0m");
}

TEST_F(Sections, TheRowsOfAllItemsAreTheRowsOfEachItem) {
  build();
  const std::string composed = "Caf\xc3\xa9";       // "Café", é as one code point
  const std::string decomposed = "Cafe\xcc\x81";    // "Café", e and a combining accent
  // The events are chosen to pull the two ways of making rows apart: two spellings of one name,
  // names that differ only in case, a negative time, an item that is not listed, and a total past
  // the limit, since -5 + INT64_MAX + 7 does not fit in 64 bits.
  singletons->history()->setEvents({event(composed, 10, 1), event(decomposed, 20, 40), event("Scales", -5, 2),
                                    event("Scales", INT64_MAX, 3), event("Scales", 7, 100), event("scales", 9, 0),
                                    event("Unlisted", 50, 0), event("Scales", 30, -1e9)});
  // The last event is dated 1e9 days ahead: like every query, the rows count no such event.
  const std::vector<Exercise> items = {item(decomposed), item("Scales"), item("Scales"), item("Never"), item("scales")};
  for (TimeRange range : {TimeRange::last7Days, TimeRange::last30Days, TimeRange::last90Days, TimeRange::last12Months,
                          TimeRange::allMonths}) {
    SCOPED_TRACE(rawValue(range));
    const auto rows = Items::makeExerciseRows(items, range, *singletons->history());
    ASSERT_EQ(rows.size(), items.size());
    for (std::size_t index = 0; index < items.size(); ++index) {
      SCOPED_TRACE(items[index].name);
      // The row made for a single item is the reference, and the rows made together must equal it
      // in each range and in the order of the items.
      EXPECT_EQ(rows[index], Items::makeExerciseRow(items[index], range, *singletons->history()));
    }
  }
  // The item has the decomposed spelling and the event of 10 minutes the composed one. The 20
  // minutes under the item's own spelling are 40 days old and lie outside this range.
  EXPECT_EQ(Items::makeExerciseRows(items, TimeRange::last7Days, *singletons->history())[0].recentTotalPracticeTime, 10)
      << "canonically equal names share their history";
  EXPECT_EQ(Items::makeExerciseRows(items, TimeRange::last7Days, *singletons->history())[1].lastPracticedDate,
            singletons->history()->lastEventDate(items[1]))
      << "an implausible date is never the last practice";
}

TEST_F(Sections, ArchiveRowsAreNumberedAfterFilteringAndSorting) {
  std::vector<Exercise> deleted;
  Archive archive;
  archive.items = {item("Zeta"), item("Etude 10"), item("Etude 2"), item("Bach")};
  archive.onDelete = [&](const Exercise& exercise) { deleted.push_back(exercise); };
  // The search ignores case, so the capital E also finds the small one in "Zeta"; only "Bach"
  // drops out.
  archive.searchBarText = "E";
  const auto rows = archive.rows();
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[0].name(), "Etude 2");
  EXPECT_EQ(rows[2].name(), "Zeta");
  // "Zeta" is first among the items but gets index 2, its place among the rows shown.
  EXPECT_EQ(rows[2].index, 2);
  EXPECT_EQ(rows[1].destination(), Destinations::FromPracticeList::practice(rows[1].exercise));
  EXPECT_EQ(rows[0].deleteButton().accessibilityLabel, "delete");
  EXPECT_EQ(rows[0].unarchiveButton().image, Assets::Image::musicNoteList);
  // The button hands the row's own exercise to the callback, so the name recorded is that of the
  // sorted first row, not of the first item.
  rows[0].deleteButton().action();
  rows[0].unarchiveButton().action();  // no unarchive callback: nothing happens
  ASSERT_EQ(deleted.size(), 1U);
  EXPECT_EQ(deleted[0].name, "Etude 2");
}

}  // namespace
}  // namespace tarn
