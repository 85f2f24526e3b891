/*
 * Checks the list behind one practised day: events sorted by time, oldest first, and a title with
 * an optional thumbs subtitle made from each event. The tests hand over a day or a single event
 * directly, so no stored history is involved.
 */
#include "history/PracticeDayBreakdownViewModel.h"

#include <gtest/gtest.h>

#include "history/HistoryTestSupport.h"

namespace tarn {
namespace {

class PracticeDayBreakdownTest : public testing::HistoryTest {};

TEST_F(PracticeDayBreakdownTest, RowsAreOldestFirstAndEqualDatesKeepTheirOrder) {
  const HistoryEvent evening = event(at(2024, 3, 15, 18), "A");
  const HistoryEvent morning = event(at(2024, 3, 15, 9), "B");
  const HistoryEvent noon = event(at(2024, 3, 15, 12, 30), "C");
  const HistoryEvent noonToo = event(at(2024, 3, 15, 12, 30), "D");
  // C and D share 12:30 and C is handed over first, so the sort has to be stable to keep C before
  // D.
  const PracticeDayBreakdownViewModel model(DayOfEvents{at(2024, 3, 15), {evening, noon, morning, noonToo}});
  std::vector<std::string> names;
  for (const auto& row : model.rows()) names.push_back(row.event.exerciseName);
  EXPECT_EQ(names, (std::vector<std::string>{"B", "C", "D", "A"}));
  EXPECT_EQ(model.rows().front().id(), morning.id);
  EXPECT_TRUE(PracticeDayBreakdownViewModel(DayOfEvents{at(2024, 3, 15), {}}).rows().empty());
}

TEST_F(PracticeDayBreakdownTest, TitlesAndThumbsSubtitles) {
  struct Case {
    const char* name;
    std::int64_t minutes;
    std::optional<std::int64_t> up;
    std::optional<std::int64_t> down;
    const char* title;
    std::optional<std::string> subtitle;
  };
  // Zeros in both counts read like absent ones: the subtitle is nullopt, not an empty string. In
  // the titles, 120 minutes drop the minutes part and 0 minutes still read 0m.
  const Case cases[] = {
      {"both counts", 75, 3, 1, "Scales, 1h 15m", "\U0001F44D 3 \U0001F44E 1"},
      {"thumbs up only", 45, 2, std::nullopt, "Scales, 45m", "\U0001F44D 2"},
      {"thumbs down only", 120, std::nullopt, 4, "Scales, 2h", "\U0001F44E 4"},
      {"zeros", 65, 0, 0, "Scales, 1h 5m", std::nullopt},
      {"absent", 0, std::nullopt, std::nullopt, "Scales, 0m", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PracticeDayBreakdownViewModel::Row row{event(now(), "Scales", c.minutes, c.up, c.down)};
    EXPECT_EQ(row.title(), c.title);
    EXPECT_EQ(row.subtitle(), c.subtitle);
  }
}

}  // namespace
}  // namespace tarn
