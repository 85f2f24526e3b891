/*
 * Checks how history events become chart rows: daily buckets turn into one report per day with its
 * sessions, and a flat event list turns into one ranked row per item with its minutes summed. The
 * first path needs setEvents() before dailyBuckets(); the ranking takes its events directly. The
 * last test fixes which ranges are drawn by day and which by month.
 */
#include "history/ChartData.h"

#include <gtest/gtest.h>

#include "history/HistoryTestSupport.h"
#include "model/History.h"

namespace tarn {
namespace {

using Session = ChartData::Session;

class ChartDataTest : public testing::HistoryTest {};

TEST_F(ChartDataTest, PracticeTimeRowsKeepOnePairPerEventAndEmptyDays) {
  const HistoryEvent morning = event(at(2024, 3, 15, 9), "Scales", 20);
  const HistoryEvent evening = event(at(2024, 3, 15, 18), "Scales", 25);
  const HistoryEvent etude = event(at(2024, 3, 13, 8), "Etude", 10);
  // Handed over newest first, and the pairs expected below keep that order: 25 before 20.
  setEvents({evening, morning, etude});

  // Three buckets counted back from 15 March cover the 15th, 14th and 13th. The 14th has no events
  // but must keep its row, or the chart would lose a day.
  const auto reports = ChartData::sessionsReports(history().dailyBuckets(3));
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].date, at(2024, 3, 15));
  EXPECT_EQ(reports[0].sessions(), (std::vector<Session>{{"Scales", 25}, {"Scales", 20}})) << "not merged";
  EXPECT_EQ(reports[0].minutes(), 45);
  EXPECT_TRUE(reports[1].sessions().empty());
  EXPECT_EQ(reports[1].minutes(), 0);
  EXPECT_EQ(reports[2].sessions(), (std::vector<Session>{{"Etude", 10}}));
  EXPECT_EQ(ChartData::totalMinutes(reports), 55);

  // The same history converted a second time: rows correspond by index but not by id, so an id
  // cannot find a row again after a rebuild.
  const auto again = ChartData::sessionsReports(history().dailyBuckets(3));
  for (std::size_t index = 0; index < reports.size(); ++index) {
    EXPECT_NE(reports[index].id, again[index].id) << "every made row has a fresh id";
  }
}

TEST_F(ChartDataTest, RankingSumsByNameMostMinutesFirstTiesInAscendingNameOrder) {
  // The two events of "a" add up to 10 and so tie with "b" and "B", which differ in case and stay
  // separate rows.
  const std::vector<HistoryEvent> events{event(now(), "b", 10), event(now(), "a", 5), event(now(), "B", 10),
                                         event(now(), "a", 5), event(now(), "c", 30)};
  const auto reports = ChartData::rankedExerciseReports(events);
  std::vector<std::pair<std::string, std::int64_t>> got;
  for (const auto& report : reports) got.emplace_back(report.exercise, report.minutes);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::int64_t>>{{"c", 30}, {"B", 10}, {"a", 10}, {"b", 10}}))
      << "code-point order: capitals first";
  EXPECT_NE(reports[1].id, reports[2].id);
  EXPECT_TRUE(ChartData::rankedExerciseReports(EventList{}).empty());
}

TEST_F(ChartDataTest, RankingGroupsNamesAsTheHistoryGroupsThem) {
  // "Étude" composed and decomposed are one item; the row takes the first event's spelling.
  const std::string composed = "\u00C9tude";
  const std::string decomposed = "E\u0301tude";
  // The two spellings add up to 5 + 4 = 9 minutes, level with Alpha and alpha.
  const std::vector<HistoryEvent> events{event(now(), decomposed, 5), event(now(), "Zed", 7),
                                         event(now(), composed, 4), event(now(), "Alpha", 9),
                                         event(now(), "alpha", 9)};
  const auto reports = ChartData::rankedExerciseReports(events);
  std::vector<std::pair<std::string, std::int64_t>> got;
  for (const auto& report : reports) got.emplace_back(report.exercise, report.minutes);
  std::vector<std::pair<std::string, std::int64_t>> runs;
  for (const ExerciseRun& run : History::groupedByExerciseRuns(events)) {
    runs.emplace_back(run.exerciseName, totalPracticeTime(run.events));
  }
  // Compares minutes only; being stable, it leaves runs of equal length in the order the history
  // gave them, which the ranking has to match.
  std::stable_sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  EXPECT_EQ(got, runs);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::int64_t>>{
                     {"Alpha", 9}, {"alpha", 9}, {decomposed, 9}, {"Zed", 7}}));
}

TEST_F(ChartDataTest, TheUnitOfARange) {
  EXPECT_EQ(ChartData::unitOf(TimeRange::last7Days), ChartData::Unit::day);
  EXPECT_EQ(ChartData::unitOf(TimeRange::last30Days), ChartData::Unit::day);
  EXPECT_EQ(ChartData::unitOf(TimeRange::last90Days), ChartData::Unit::day);
  EXPECT_EQ(ChartData::unitOf(TimeRange::last12Months), ChartData::Unit::month);
  EXPECT_EQ(ChartData::unitOf(TimeRange::allMonths), ChartData::Unit::month);
}

}  // namespace
}  // namespace tarn
