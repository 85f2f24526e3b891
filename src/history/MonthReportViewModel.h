// MonthReportViewModel: one calendar month of practice, day by day, newest day first, days
// without events left out. Two shapes: when every event carries one item name (exact text; letter
// case counts), one line per day ("03/15/24: 1h 5m", numericShortDate); otherwise one section per
// day headed by the locale's short date and the day's total ("3/15/24: 1h 30m"), with one row per
// item ("Scales, 45m"), most minutes first (equal minutes keep ascending name order), each
// leading to that item's breakdown of that day.
//
// Made by the Coordinator each time it builds a month destination, which then writes
// "MonthReportView.init"; this model writes "MonthReportViewModel.init" first. Everything is
// computed in the constructor; the model never changes afterwards. Main thread.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "model/DayOfEvents.h"
#include "model/History.h"
#include "model/HistoryEvent.h"
#include "model/MonthOfEvents.h"
#include "platform/foundation/Date.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace tarn {

class MonthReportViewModel final : public ObservableObject {
 public:
  struct MultipleExercisesRow {
    /// The section's day with this item's events of that day only.
    DayOfEvents dayOfEvents;
    std::string exerciseName;
    EventList events;

    /// The name, ", " and the item's practice time of the day ("Scales, 45m").
    std::string title() const;
    /// The same text as title().
    std::string id() const { return title(); }

    friend bool operator==(const MultipleExercisesRow&, const MultipleExercisesRow&) = default;
  };

  struct SingleExerciseRow {
    std::string title;
    std::string id;  // the same text as title

    friend bool operator==(const SingleExerciseRow&, const SingleExerciseRow&) = default;
  };

  struct Section {
    std::string sectionTitle;
    std::vector<MultipleExercisesRow> rows;

    friend bool operator==(const Section&, const Section&) = default;
  };

  struct MultipleExercises {
    std::vector<Section> sections;
    friend bool operator==(const MultipleExercises&, const MultipleExercises&) = default;
  };
  struct SingleExercise {
    std::vector<SingleExerciseRow> rows;
    friend bool operator==(const SingleExercise&, const SingleExercise&) = default;
  };
  using Mode = std::variant<MultipleExercises, SingleExercise>;

  /// Builds the whole report. Requires: `history` is not null (kept, read by nothing).
  MonthReportViewModel(std::shared_ptr<History> history, const MonthOfEvents& month);

  const Mode& mode() const { return mode_.get(); }
  const EventList& events() const { return events_; }
  Date startOfMonth() const { return startOfMonth_; }

  static std::vector<Section> makeSections(const std::vector<DayOfEvents>& days);
  static Section makeSection(const DayOfEvents& day);
  static SingleExerciseRow makeSingleExerciseRow(const DayOfEvents& day);

 private:
  const EventList events_;
  const std::shared_ptr<History> history_;
  const Date startOfMonth_;
  Published<Mode> mode_{this};
};

}  // namespace tarn
