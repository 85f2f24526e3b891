/*
 * Builds the item rows in two stages. makeExerciseRows() does the work that depends on the
 * history, giving each item its last date and its minutes in the time range; rows() then only
 * filters and sorts these ready rows, so a change of search text or sort order needs no history
 * query. Both date and minutes are stored raw for isOrderedBefore() and formatted for subtitle(),
 * and the two forms must be set together or the shown text would disagree with the order.
 */
#include "app/PracticeListExercisesSection.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "app/PracticeListSearch.h"
#include "model/DateFormats.h"
#include "model/DateFormatters.h"
#include "platform/foundation/Text.h"

namespace tarn {

Destinations::FromPracticeList PracticeListExercisesSection::Row::destination() const {
  return Destinations::FromPracticeList::practice(exercise);
}

std::optional<std::string> PracticeListExercisesSection::Row::subtitle(PracticeListSortOrder sortOrder) const {
  switch (sortOrder) {
    case PracticeListSortOrder::name: return std::nullopt;
    case PracticeListSortOrder::practiceRecency: return formattedLastPracticedDate;
    case PracticeListSortOrder::practiceTime: return formattedPracticeTime;
  }
  return std::nullopt;
}

std::vector<PracticeListExercisesSection::Row> PracticeListExercisesSection::rows() const {
  const PracticeListSearch search(searchBarText);
  std::vector<Row> result;
  for (const Row& row : unfilteredRows) {
    if (!search.matches(row.name())) continue;
    // Compares whole items, not just names, with the daily-log rows. Because those are the rows
    // before the search filter, an item practised today stays out of this section even while its
    // log row is hidden.
    const bool practisedToday = std::any_of(dailyLogRows.begin(), dailyLogRows.end(), [&](const auto& logRow) {
      return logRow.session.exercise == row.exercise;
    });
    if (practisedToday) continue;
    result.push_back(row);
  }
  // Stable, so rows that tie in both the sort value and the name keep the order of unfilteredRows.
  std::stable_sort(result.begin(), result.end(),
                   [order = sortOrder](const Row& a, const Row& b) { return isOrderedBefore(a, b, order); });
  return result;
}

ButtonModel PracticeListExercisesSection::archiveButton(const Row& row) const {
  return ButtonModel{"archive", [onArchive = onArchive, exercise = row.exercise] {
                       if (onArchive) onArchive(exercise);
                     },
                     Assets::Image::archiveBox};
}

bool PracticeListExercisesSection::nameOrderedBefore(const std::string& a, const std::string& b) {
  return text::compareNumerically(a, b) < 0;
}

// std::stable_sort needs a strict ordering, so equal rows must give false both ways round. Each
// order therefore falls back to the strict name comparison when its own values tie: with 30, 45
// and 30 minutes for "B", "C" and "A", practiceTime gives C, A, B.
bool PracticeListExercisesSection::isOrderedBefore(const Row& a, const Row& b, PracticeListSortOrder sortOrder) {
  switch (sortOrder) {
    case PracticeListSortOrder::name:
      return nameOrderedBefore(a.name(), b.name());
    case PracticeListSortOrder::practiceTime:
      if (a.recentTotalPracticeTime != b.recentTotalPracticeTime) {
        return a.recentTotalPracticeTime > b.recentTotalPracticeTime;
      }
      return nameOrderedBefore(a.name(), b.name());
    case PracticeListSortOrder::practiceRecency:
      // The missing dates are dealt with before any date is dereferenced. Two undated rows order
      // by name; a single undated row goes after the dated one, whichever side it is on.
      if (!a.lastPracticedDate && !b.lastPracticedDate) return nameOrderedBefore(a.name(), b.name());
      if (!a.lastPracticedDate) return false;
      if (!b.lastPracticedDate) return true;
      if (*a.lastPracticedDate == *b.lastPracticedDate) return nameOrderedBefore(a.name(), b.name());
      return *a.lastPracticedDate > *b.lastPracticedDate;
  }
  return false;
}

PracticeListExercisesSection::Row PracticeListExercisesSection::makeExerciseRow(const Exercise& exercise,
                                                                                TimeRange range,
                                                                                const History& history) {
  Row row;
  row.exercise = exercise;
  row.lastPracticedDate = history.lastEventDate(exercise);
  if (row.lastPracticedDate) {
    row.formattedLastPracticedDate = DateFormatters::numericShortDate().string(*row.lastPracticedDate);
  }
  // One window serves both the number and the text, so they describe the same events.
  const History::List window = history.eventsInTimeRange(range, exercise);
  row.recentTotalPracticeTime = totalPracticeTime(window);
  row.formattedPracticeTime = formattedPracticeTime(window);
  return row;
}

std::vector<PracticeListExercisesSection::Row> PracticeListExercisesSection::makeExerciseRows(
    const std::vector<Exercise>& items, TimeRange range, const History& history) {
  return makeExerciseRows(items, range, *history.statistics());
}

std::vector<PracticeListExercisesSection::Row> PracticeListExercisesSection::makeExerciseRows(
    const std::vector<Exercise>& items, TimeRange range, HistoryStatistics& statistics) {
  // The rows makeExerciseRow gives, item by item, from the totals by name (canonical
  // equivalence) of all events (the latest dates) and of the range's window (the minutes).
  struct Totals {
    std::optional<Date> last;
    std::int64_t minutes = 0;
  };
  // Keys are compared by canonical equivalence, so a composed and a decomposed "é" share one
  // entry. Building the totals once and looking each item up avoids a search of the history per
  // item.
  std::unordered_map<std::string, Totals, text::CanonicalHash, text::CanonicalEqual> byName;
  for (const HistoryQueries::NameTotal& total : statistics.totalsByName()) byName[total.name].last = total.latest;
  // The second pass fills in minutes beside the dates of the first. An item last practised before
  // the range keeps its date and has 0 minutes.
  for (const HistoryQueries::NameTotal& total : statistics.totalsByNameInTimeRange(range)) {
    byName[total.name].minutes = total.minutes;
  }

  // Stands in for items without any events: no date and 0 minutes. Being static, it can be bound
  // by reference below without a copy.
  static const Totals kNever;
  std::vector<Row> rows;
  rows.reserve(items.size());
  for (const Exercise& item : items) {
    // find() rather than operator[], so items without events add no entries. Totals go by name
    // alone, so two items of the same name show the same date and minutes.
    const auto found = byName.find(std::string_view(item.name));
    const Totals& totals = found != byName.end() ? found->second : kNever;
    Row row;
    row.exercise = item;
    row.lastPracticedDate = totals.last;
    if (totals.last) row.formattedLastPracticedDate = DateFormatters::numericShortDate().string(*totals.last);
    row.recentTotalPracticeTime = totals.minutes;
    row.formattedPracticeTime = formattedPracticeTime(totals.minutes);
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace tarn
