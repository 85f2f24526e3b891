// Destinations: the navigation values of the app, grouped by the screen they lead from. A view
// pushes one of these onto its navigation stack's path (ui::NavigationPath); the stack has a
// destination registered for the value's type that turns it into a screen, usually through the
// Coordinator (navigation/Coordinator.h).
//
// Each nested type is one "enum with payloads": a std::variant of its cases, a named factory per
// case (`Destinations::FromHistoryView::practiceTime(item, range)`), and `==` and std::hash over
// the case and every payload field, so values can sit in a path and be compared. Callers take
// them apart with std::visit or std::get_if on `value`.
//
//   FromPracticeList            practice(exercise, optional session)     - the practice list
//   FromPracticeView            history(exercise), notes(exercise)       - the practice screen;
//                                                                          no stack registers it
//   FromHistoryView             exercises(timeRange),                    - the History tab
//                               practiceTime(optional exercise, timeRange)
//   FromPracticeTimeDetailView  day(DayOfEvents), month(MonthOfEvents)   - practice-time detail
//   FromMonthReport             dayBreakdown(DayOfEvents)                - the month report
//
// Plain values; any thread (views use them on the main thread).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <variant>

#include "model/DayOfEvents.h"
#include "model/Exercise.h"
#include "model/MonthOfEvents.h"
#include "model/PracticeSession.h"
#include "model/TimeRange.h"

namespace tarn {

/// The namespace of the navigation values; it has no values of its own.
struct Destinations {
  Destinations() = delete;

  /// From the practice list (its rows, and a newly added item): open a practice screen.
  struct FromPracticeList {
    struct Practice {
      Exercise exercise;
      /// Carried along but never used by the practice screen.
      std::optional<PracticeSession> session;
      friend bool operator==(const Practice&, const Practice&) = default;
    };

    std::variant<Practice> value;

    static FromPracticeList practice(Exercise exercise,
                                     std::optional<PracticeSession> session = std::nullopt) {
      return FromPracticeList{Practice{std::move(exercise), std::move(session)}};
    }
    /// The one case's payload.
    const Practice& asPractice() const { return std::get<Practice>(value); }

    /// Equal when the items are equal (name and id) and the sessions are both absent or both
    /// present and equal.
    friend bool operator==(const FromPracticeList&, const FromPracticeList&) = default;
  };

  /// From the practice screen. Declared for completeness: no navigation stack registers a
  /// destination for it and the Coordinator builds nothing for it.
  struct FromPracticeView {
    struct History {
      Exercise exercise;
      friend bool operator==(const History&, const History&) = default;
    };
    struct Notes {
      Exercise exercise;
      friend bool operator==(const Notes&, const Notes&) = default;
    };

    std::variant<History, Notes> value;

    static FromPracticeView history(Exercise exercise) { return FromPracticeView{History{std::move(exercise)}}; }
    static FromPracticeView notes(Exercise exercise) { return FromPracticeView{Notes{std::move(exercise)}}; }

    friend bool operator==(const FromPracticeView&, const FromPracticeView&) = default;
  };

  /// From the History tab: the top-items detail or the practice-time detail.
  struct FromHistoryView {
    struct Exercises {
      TimeRange timeRange = TimeRange::last7Days;
      friend bool operator==(const Exercises&, const Exercises&) = default;
    };
    struct PracticeTime {
      /// None means all items.
      std::optional<Exercise> exercise;
      TimeRange timeRange = TimeRange::last7Days;
      friend bool operator==(const PracticeTime&, const PracticeTime&) = default;
    };

    std::variant<Exercises, PracticeTime> value;

    static FromHistoryView exercises(TimeRange timeRange) { return FromHistoryView{Exercises{timeRange}}; }
    static FromHistoryView practiceTime(std::optional<Exercise> exercise, TimeRange timeRange) {
      return FromHistoryView{PracticeTime{std::move(exercise), timeRange}};
    }

    friend bool operator==(const FromHistoryView&, const FromHistoryView&) = default;
  };

  /// From the practice-time detail screen (and the practice screen's history sheet): one day's
  /// breakdown or one month's report.
  struct FromPracticeTimeDetailView {
    struct Day {
      DayOfEvents dayOfEvents;
      friend bool operator==(const Day&, const Day&) = default;
    };
    struct Month {
      MonthOfEvents monthOfEvents;
      friend bool operator==(const Month&, const Month&) = default;
    };

    std::variant<Day, Month> value;

    static FromPracticeTimeDetailView day(DayOfEvents dayOfEvents) {
      return FromPracticeTimeDetailView{Day{std::move(dayOfEvents)}};
    }
    static FromPracticeTimeDetailView month(MonthOfEvents monthOfEvents) {
      return FromPracticeTimeDetailView{Month{std::move(monthOfEvents)}};
    }

    friend bool operator==(const FromPracticeTimeDetailView&, const FromPracticeTimeDetailView&) = default;
  };

  /// From a month report: one day's breakdown.
  struct FromMonthReport {
    struct DayBreakdown {
      DayOfEvents dayOfEvents;
      friend bool operator==(const DayBreakdown&, const DayBreakdown&) = default;
    };

    std::variant<DayBreakdown> value;

    static FromMonthReport dayBreakdown(DayOfEvents dayOfEvents) {
      return FromMonthReport{DayBreakdown{std::move(dayOfEvents)}};
    }
    const DayBreakdown& asDayBreakdown() const { return std::get<DayBreakdown>(value); }

    friend bool operator==(const FromMonthReport&, const FromMonthReport&) = default;
  };
};

}  // namespace tarn

// Hashing feeds the case index first, then every payload field in order (an optional adds a
// presence flag before its value), so values that differ only by case never collide by design.
template <>
struct std::hash<tarn::Destinations::FromPracticeList> {
  std::size_t operator()(const tarn::Destinations::FromPracticeList& value) const noexcept;
};
template <>
struct std::hash<tarn::Destinations::FromPracticeView> {
  std::size_t operator()(const tarn::Destinations::FromPracticeView& value) const noexcept;
};
template <>
struct std::hash<tarn::Destinations::FromHistoryView> {
  std::size_t operator()(const tarn::Destinations::FromHistoryView& value) const noexcept;
};
template <>
struct std::hash<tarn::Destinations::FromPracticeTimeDetailView> {
  std::size_t operator()(const tarn::Destinations::FromPracticeTimeDetailView& value) const noexcept;
};
template <>
struct std::hash<tarn::Destinations::FromMonthReport> {
  std::size_t operator()(const tarn::Destinations::FromMonthReport& value) const noexcept;
};
