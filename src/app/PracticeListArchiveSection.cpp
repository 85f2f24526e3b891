/*
 * Turns the archived items into the rows of the archive section. rows() drops the names that the
 * search does not match, sorts the rest with the name comparison of the items section, so both
 * lists order names alike, and numbers the result. Each row gets its own copies of the item and of
 * both callbacks, and its buttons copy them again, so a button's action does not depend on the row
 * or the section still existing.
 */
#include "app/PracticeListArchiveSection.h"

#include <algorithm>
#include <utility>

#include "app/PracticeListExercisesSection.h"
#include "app/PracticeListSearch.h"

namespace tarn {

Destinations::FromPracticeList PracticeListArchiveSection::Row::destination() const {
  return Destinations::FromPracticeList::practice(exercise);
}

ButtonModel PracticeListArchiveSection::Row::unarchiveButton() const {
  return ButtonModel{"unarchive", [action = onUnarchive, exercise = exercise] {
                       if (action) action(exercise);
                     },
                     Assets::Image::musicNoteList};
}

ButtonModel PracticeListArchiveSection::Row::deleteButton() const {
  return ButtonModel{"delete", [action = onDelete, exercise = exercise] {
                       if (action) action(exercise);
                     },
                     Assets::Image::delete_};
}

std::vector<PracticeListArchiveSection::Row> PracticeListArchiveSection::rows() const {
  const std::vector<Exercise> sorted = sortExercisesByName(filterExercises(items, searchBarText));
  std::vector<Row> result;
  result.reserve(sorted.size());
  // Numbered after filtering and sorting: "Etude 10" and "Etude 2", stored in that order, become
  // rows 1 and 0.
  for (std::size_t index = 0; index < sorted.size(); ++index) {
    result.push_back(Row{static_cast<std::int64_t>(index), sorted[index], onDelete, onUnarchive});
  }
  return result;
}

std::vector<Exercise> PracticeListArchiveSection::filterExercises(const std::vector<Exercise>& items,
                                                                  const std::string& searchBarText) {
  const PracticeListSearch search(searchBarText);
  if (search.isEmpty()) return items;
  std::vector<Exercise> kept;
  for (const Exercise& item : items) {
    if (search.matches(item.name)) kept.push_back(item);
  }
  return kept;
}

std::vector<Exercise> PracticeListArchiveSection::sortExercisesByName(std::vector<Exercise> items) {
  // Stable, so items of equal names keep their stored order.
  std::stable_sort(items.begin(), items.end(), [](const Exercise& a, const Exercise& b) {
    return PracticeListExercisesSection::nameOrderedBefore(a.name, b.name);
  });
  return items;
}

}  // namespace tarn
