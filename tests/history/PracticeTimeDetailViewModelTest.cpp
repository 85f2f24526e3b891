/*
 * Checks the figures and rows of the practice time detail model: averages, totals, day and month
 * rows, practice day counts and the greatest range offered. The history is filled before the model
 * is made; setTimeRange then moves the same model to another range, and its results follow.
 * Reports run newest first and include days or months without practice. The average divides by
 * periodCount instead, which starts at the oldest practised period in the range and ends with the
 * current one.
 */
#include "history/PracticeTimeDetailViewModel.h"

#include <gtest/gtest.h>

#include "history/HistoryTestSupport.h"
#include "model/DurationFormatters.h"
#include "platform/foundation/Log.h"
#include "support/ScopedTimeZone.h"

namespace tarn {
namespace {

class PracticeTimeDetailTest : public testing::HistoryTest {
 protected:
  // Without an exercise the model takes in all items; with one, it counts the events that carry
  // its name.
  std::shared_ptr<PracticeTimeDetailViewModel> make(TimeRange range,
                                                    std::optional<Exercise> exercise = std::nullopt) {
    return std::make_shared<PracticeTimeDetailViewModel>(singletons(), std::move(exercise), range);
  }
  static std::vector<std::string> titles(const std::vector<PracticeTimeDetailViewModel::Row>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.title);
    return out;
  }
  static std::string abbreviated(double seconds) {
    return *DurationFormatters::hoursMinutesAbbreviatedShared().string(seconds);
  }
};

TEST_F(PracticeTimeDetailTest, AverageSpreadsOverThePeriodsSinceTheFirstPractisedOne) {
  struct Case {
    const char* name;
    std::vector<std::pair<Date, std::int64_t>> practice;
    std::int64_t periods;
    std::int64_t total;
    double average;
    const char* text;  // rounded half up to whole minutes
  };
  // The divisor counts the days from the first practised one to today, both included: 12 to 15
  // March makes 4, so 90 / 4 = 22.5. The seven days begin on 9 March, so an event on the 8th
  // leaves no period at all, and the average is then 0 instead of a division by zero.
  const Case cases[] = {
      {"three days ago and today", {{at(2024, 3, 15, 9), 60}, {at(2024, 3, 12, 9), 30}}, 4, 90, 22.5,
       "Average: 23m"},
      {"only today", {{at(2024, 3, 15, 9), 25}}, 1, 25, 25, "Average: 25m"},
      {"only six days ago", {{at(2024, 3, 9, 9), 70}}, 7, 70, 10, "Average: 10m"},
      {"two thirds up", {{at(2024, 3, 13, 9), 62}}, 3, 62, 62.0 / 3, "Average: 21m"},
      {"one third up", {{at(2024, 3, 13, 9), 61}}, 3, 61, 61.0 / 3, "Average: 20m"},
      {"a half into the next hour", {{at(2024, 3, 14, 9), 119}}, 2, 119, 59.5, "Average: 1h"},
      {"only outside the range", {{at(2024, 3, 8, 9), 70}}, 0, 0, 0, "Average: 0m"},
      {"a session of zero minutes still counts as a period", {{at(2024, 3, 10, 9), 0}}, 6, 0, 0, "Average: 0m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<HistoryEvent> events;
    for (const auto& [date, minutes] : c.practice) events.push_back(event(date, "Scales", minutes));
    setEvents(events);
    const auto model = make(TimeRange::last7Days);
    // The reports cover the whole range whatever the history, so their number is not the divisor.
    EXPECT_EQ(model->reports().size(), 7u);
    EXPECT_EQ(model->periodCount(), c.periods);
    EXPECT_EQ(model->totalMinutes(), c.total);
    EXPECT_DOUBLE_EQ(model->averageMinutes(), c.average) << "the average itself is not rounded";
    // Rounding comes before the split into hours: 59.5 becomes 60 minutes and reads 1h, not 60m.
    EXPECT_EQ(model->averageText(), c.text);
  }
}

TEST_F(PracticeTimeDetailTest, DayRowsListPractisedDaysNewestFirstOnlyForDayRanges) {
  setEvents({event(at(2024, 3, 15, 9), "Scales", 60), event(at(2024, 3, 15, 8), "Etude", 45),
             event(at(2024, 3, 13, 8), "Etude", 0), event(at(2024, 3, 3, 8), "Scales", 5)});
  LogCapture log;
  const auto model = make(TimeRange::last30Days);
  EXPECT_EQ(log.consoleLines(), std::vector<std::string>{"PracticeTimeDetailViewModel.init"});
  const auto rows = model->dayRows();
  EXPECT_EQ(titles(rows), (std::vector<std::string>{"03/15/24: 1h 45m", "03/03/24: 5m"})) << "a 0-minute day is left out";
  ASSERT_EQ(rows.size(), 2u);
  // The index numbers the rows that are left, not the days of the range, so 3 March follows 15
  // March directly as 1.
  EXPECT_EQ(rows[0].index, 0);
  EXPECT_EQ(rows[1].index, 1);
  // 3 March is 12 days before 15 March, which is entry 0, so the route has to carry entry 12 of
  // the newest-first days.
  EXPECT_EQ(rows[1].route, Destinations::FromPracticeTimeDetailView::day(model->last30DaysOfEvents()[12]));
  EXPECT_EQ(model->dayRows(), rows) << "computed once: a second read gives the same rows, ids included";
  EXPECT_TRUE(model->monthRows().empty());
  EXPECT_EQ(model->practiceDaysText(), "3 days") << "days with an event, whatever its minutes";

  model->setTimeRange(TimeRange::last12Months);
  EXPECT_TRUE(model->dayRows().empty());
  // The whole month adds up to 60 + 45 + 0 + 5 = 110 minutes. A month range fills the month rows
  // and leaves the day rows empty; a day range does the reverse.
  EXPECT_EQ(titles(model->monthRows()), std::vector<std::string>{"Mar 2024: 1h 50m"});
  EXPECT_EQ(model->monthRows().front().route,
            Destinations::FromPracticeTimeDetailView::month(model->twelveMonthsOfEvents().front()));
  EXPECT_EQ(model->reports().size(), 12u);
}

TEST_F(PracticeTimeDetailTest, MonthRowTitlesAndPracticeDayTexts) {
  setEvents({event(at(2024, 3, 15, 9), "Scales", 725), event(at(2023, 1, 5), "Scales", 1)});
  const auto model = make(TimeRange::allMonths);
  EXPECT_EQ(titles(model->monthRows()), (std::vector<std::string>{"Mar 2024: 12h 5m", "Jan 2023: 1m"}));
  // January 2023 to March 2024 makes 12 + 3 = 15 months, with a report for each, while the rows
  // list just the two that were practised.
  EXPECT_EQ(model->reports().size(), 15u);
  EXPECT_EQ(model->periodCount(), 15);
  struct Case {
    TimeRange range;
    const char* text;
  };
  // Twelve months reach back to April 2023, so the event of January 2023 counts under all months
  // alone.
  for (const Case& c : {Case{TimeRange::last7Days, "1 days"}, Case{TimeRange::last30Days, "1 days"},
                        Case{TimeRange::last90Days, "1 days"}, Case{TimeRange::last12Months, "1 days"},
                        Case{TimeRange::allMonths, "2 days"}}) {
    SCOPED_TRACE(rawValue(c.range));
    model->setTimeRange(c.range);
    EXPECT_EQ(model->practiceDaysText(), c.text);
  }
}

TEST_F(PracticeTimeDetailTest, NoHistory) {
  const auto model = make(TimeRange::last30Days);
  EXPECT_EQ(model->reports().size(), 30u);
  EXPECT_TRUE(model->dayRows().empty());
  EXPECT_EQ(model->totalMinutes(), 0);
  // There is no practised period to divide by, and the average is a plain 0.
  EXPECT_EQ(model->averageMinutes(), 0);
  EXPECT_EQ(model->practiceDaysText(), "0 days");
  EXPECT_EQ(model->greatestTimeRange(), TimeRange::last12Months);
  // All months takes its start from the oldest event, so an empty history gives no reports. The
  // ranges of fixed length keep their full number of entries.
  model->setTimeRange(TimeRange::allMonths);
  EXPECT_TRUE(model->reports().empty());
  EXPECT_TRUE(model->monthRows().empty());
  model->setTimeRange(TimeRange::last90Days);
  EXPECT_EQ(model->reports().size(), 90u);
}

TEST_F(PracticeTimeDetailTest, GreatestTimeRangeNeedsThirteenCalendarMonthsOrAScreenOpenedOnAllMonths) {
  struct Case {
    const char* name;
    std::vector<Date> dates;
    TimeRange opened;
    TimeRange want;
  };
  // Counting March 2024 as the first month, April 2023 is the twelfth and March 2023 the
  // thirteenth. One event in the last minute of March 2023 is enough for all months; one in the
  // first minute of April is not.
  const Case cases[] = {
      {"the 13th month back, counting this one as the first", {at(2023, 3, 31, 23, 59)}, TimeRange::last30Days,
       TimeRange::allMonths},
      {"the 12th month back", {at(2023, 4, 1, 0, 0)}, TimeRange::last30Days, TimeRange::last12Months},
      {"no history", {}, TimeRange::last30Days, TimeRange::last12Months},
      {"opened on all months over five months", {at(2023, 11, 2)}, TimeRange::allMonths, TimeRange::allMonths},
      {"opened on all months over no history", {}, TimeRange::allMonths, TimeRange::allMonths},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<HistoryEvent> events;
    for (Date date : c.dates) events.push_back(event(date));
    setEvents(events);
    const auto model = make(c.opened);
    EXPECT_EQ(model->greatestTimeRange(), c.want);
    // The model has to remember the range it was opened with. With five months of history, the
    // dates alone would give 12 months, and the user could not return to all months after choosing
    // another segment.
    model->setTimeRange(TimeRange::last7Days);
    EXPECT_EQ(model->greatestTimeRange(), c.want) << "another segment keeps the way back";
  }
}

TEST_F(PracticeTimeDetailTest, AModelForOneItemCountsOnlyItsEventsByName) {
  setEvents({event(at(2024, 3, 15, 9), "Scales", 10), event(at(2024, 3, 15, 8), "Etude", 40),
             event(at(2024, 3, 14, 8), "scales", 40)});
  // The exercise gets a fresh random id that no event refers to, so the match rests on the name.
  // Letter case counts: of the 90 minutes stored, the 40 of "scales" and the 40 of "Etude" stay
  // out.
  const auto model = make(TimeRange::last7Days, Exercise{"Scales", Uuid::random()});
  EXPECT_EQ(model->totalMinutes(), 10);
  EXPECT_EQ(model->practiceDaysText(), "1 days");
  EXPECT_EQ(titles(model->dayRows()), std::vector<std::string>{"03/15/24: 10m"});
}

TEST_F(PracticeTimeDetailTest, DaysFollowTheCalendarAcrossADaylightSavingChange) {
  testing::ScopedTimeZone zone("America/New_York");  // clocks went forward on 2024-03-10
  // The fixture set its clock in the zone that was in force before. The clock and the events have
  // to be set after the change, because at() reads wall-clock times in the current default zone.
  setNow(2024, 3, 15, 12, 0);
  setEvents({event(at(2024, 3, 10, 0, 30), "Scales", 30), event(at(2024, 3, 9, 23, 30), "Scales", 20),
             event(at(2024, 3, 10, 23, 30), "Scales", 5)});
  const auto model = make(TimeRange::last7Days);
  // 0:30 and 23:30 on 10 March fall on the same calendar day and add up to 35 minutes. 23:30 on 9
  // March is just an hour before the first of them, yet belongs to the day before.
  EXPECT_EQ(titles(model->dayRows()), (std::vector<std::string>{"03/10/24: 35m", "03/09/24: 20m"}));
  EXPECT_EQ(model->periodCount(), 7);
  EXPECT_EQ(model->reports()[5].date, at(2024, 3, 10));
  // Entry 4 is 11 March and entry 5 is 10 March, which lasted 23 hours: 23 * 3600 = 82800 seconds.
  // Stepping back by a fixed 86400 would miss midnight from here on.
  EXPECT_EQ(model->reports()[4].date - model->reports()[5].date, 82800.0) << "the short day";
  EXPECT_EQ(model->reports()[5].date - model->reports()[6].date, 86400.0);
}

}  // namespace
}  // namespace tarn
