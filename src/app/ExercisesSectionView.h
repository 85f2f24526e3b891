// ExercisesSectionView: the practice list's items section: a collapsible section (starting
// expanded) under the tappable "Items" header, one row per model row in the model's order, each
// a link to the item's practice screen (no session) labelled by the item's name and the detail
// text of the list's sort order, with the accessibility identifier "ExerciseRow" and one
// trailing swipe action, "archive". The expanded flag is view state of this section. Main thread.
#pragma once

#include "app/PracticeListExercisesSection.h"
#include "app/PracticeListSortOrder.h"
#include "platform/ui/Node.h"

namespace tarn {

struct ExercisesSectionView {
  PracticeListExercisesSection viewModel;
  PracticeListSortOrder sortOrder = PracticeListSortOrder::name;

  /// A component "ExercisesSection".
  ui::Node body() const;
};

}  // namespace tarn
