// PracticeListExercisesSection: the model of the practice list's items section: one row per
// active item with its last practice date and its practice time within the sort time range,
// filtered by the search text (lower-cased on both sides), without the items practised today
// (those are listed in the daily log, also when the search hides their daily-log row), and
// sorted stably by the list's sort order. The section always exists. The practice list's view
// model builds a fresh one at every draw; the rows it starts from (unfilteredRows) are kept by
// the view model and rebuilt only when the items, the history or the time range change.
// A plain value; main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/PracticeListDailyLogSection.h"
#include "app/PracticeListSortOrder.h"
#include "kit/ButtonModel.h"
#include "kit/TappableSectionHeader.h"
#include "model/Exercise.h"
#include "model/History.h"
#include "model/TimeRange.h"
#include "navigation/Destinations.h"

namespace tarn {

struct PracticeListExercisesSection {
  using Title = TappableSectionHeader::ImageTitle;
  using ArchiveAction = std::function<void(const Exercise&)>;

  struct Row {
    Exercise exercise;
    /// The latest date among all of the item's history events, those of implausible dates left
    /// out as in every History query; none without events.
    std::optional<Date> lastPracticedDate;
    /// Minutes of the item's events within the sort time range (saturating).
    std::int64_t recentTotalPracticeTime = 0;
    /// lastPracticedDate as "MM/dd/yy"; none with it.
    std::optional<std::string> formattedLastPracticedDate;
    /// The practice-time text of the same events as recentTotalPracticeTime ("2h 5m").
    std::optional<std::string> formattedPracticeTime;

    const Uuid& identity() const { return exercise.id; }
    const std::string& name() const { return exercise.name; }
    /// The practice screen of the item, without a session.
    Destinations::FromPracticeList destination() const;
    /// The detail text for `sortOrder`: none for name, the last date for practiceRecency, the
    /// practice time for practiceTime.
    std::optional<std::string> subtitle(PracticeListSortOrder sortOrder) const;

    friend bool operator==(const Row&, const Row&) = default;
  };

  std::vector<PracticeListDailyLogSection::Row> dailyLogRows;  // before the search filter
  ArchiveAction onArchive;
  std::string searchBarText;
  PracticeListSortOrder sortOrder = PracticeListSortOrder::name;
  std::vector<Row> unfilteredRows;
  Title title{Assets::Image::musicNoteList, "Items"};

  /// Filtered, without today's items, sorted (see the header comment).
  std::vector<Row> rows() const;
  /// ("archive", onArchive with the row's item, archiveBox).
  ButtonModel archiveButton(const Row& row) const;

  /// Whether `a`'s name orders strictly before `b`'s: digit runs by numeric value, everything
  /// else by code point (so "Etude 2" < "Etude 10" and "Zeta" < "alpha").
  static bool nameOrderedBefore(const std::string& a, const std::string& b);
  /// The row order of `sortOrder`: name; practiceTime, more minutes first, then name;
  /// practiceRecency, later date first, never practised last, then name.
  static bool isOrderedBefore(const Row& a, const Row& b, PracticeListSortOrder sortOrder);

  /// The row of `exercise` from `history`: its events matched by name, the window of `range`.
  static Row makeExerciseRow(const Exercise& exercise, TimeRange range, const History& history);
  /// makeExerciseRow of every item, in order, from the history's statistics (its totals by name
  /// of all events and of the range's window, computed once per change of the history).
  static std::vector<Row> makeExerciseRows(const std::vector<Exercise>& items, TimeRange range,
                                           const History& history);
  /// The same from `statistics` (all items' statistics of a history).
  static std::vector<Row> makeExerciseRows(const std::vector<Exercise>& items, TimeRange range,
                                           HistoryStatistics& statistics);
};

}  // namespace tarn
