// PracticeListArchiveSection: the model of the practice list's archive section: the archived
// items whose lower-cased name contains the lower-cased search text, sorted stably by name and
// numbered from 0 in that order. The practice list's view model builds a fresh one at every draw
// while the archive holds an item; a search that matches none still gives a section, with no
// rows. An archived item can be opened and practised without unarchiving it. A plain value; its
// callbacks hold the view model weakly. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ButtonModel.h"
#include "kit/TappableSectionHeader.h"
#include "model/Exercise.h"
#include "model/Exercises.h"
#include "navigation/Destinations.h"

namespace tarn {

struct PracticeListArchiveSection {
  using Title = TappableSectionHeader::ImageTitle;
  using ItemAction = std::function<void(const Exercise&)>;

  struct Row {
    /// Position in the filtered and sorted archive, from 0.
    std::int64_t index = 0;
    Exercise exercise;
    ItemAction onDelete;
    ItemAction onUnarchive;

    const Uuid& identity() const { return exercise.id; }
    const std::string& name() const { return exercise.name; }
    /// The practice screen of the archived item, without a session.
    Destinations::FromPracticeList destination() const;
    /// ("unarchive", onUnarchive with the item, musicNoteList).
    ButtonModel unarchiveButton() const;
    /// ("delete", onDelete with the item, delete).
    ButtonModel deleteButton() const;
  };

  Title title{Assets::Image::archiveBox, "Archive"};
  /// The archive when the section was built, in the store's order.
  std::vector<Exercise> items;
  /// The store the section was built from.
  std::shared_ptr<Exercises> exercises;
  ItemAction onDelete;
  ItemAction onUnarchive;
  std::string searchBarText;

  std::vector<Row> rows() const;

  /// The items whose lower-cased name contains the lower-cased `searchBarText` (all for "").
  static std::vector<Exercise> filterExercises(const std::vector<Exercise>& items, const std::string& searchBarText);
  /// A stable sort by the name order of the items section.
  static std::vector<Exercise> sortExercisesByName(std::vector<Exercise> items);
};

}  // namespace tarn
