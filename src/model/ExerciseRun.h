// ExerciseRun: the events of one item name, the element of History::groupedByExerciseRuns.
// A plain value; any thread.
#pragma once

#include <string>

#include "model/EventList.h"

namespace tarn {

struct ExerciseRun {
  std::string exerciseName;
  /// Never empty; in the order of the list that was grouped (a selection of it).
  EventList events;

  friend bool operator==(const ExerciseRun&, const ExerciseRun&) = default;
};

}  // namespace tarn
