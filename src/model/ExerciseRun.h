// ExerciseRun: the events of one item name, the element of History::groupedByExerciseRuns.
// A plain value; any thread.
#pragma once

#include <string>
#include <vector>

#include "model/HistoryEvent.h"

namespace tarn {

struct ExerciseRun {
  std::string exerciseName;
  /// Never empty; in the order of the list that was grouped.
  std::vector<HistoryEvent> events;

  friend bool operator==(const ExerciseRun&, const ExerciseRun&) = default;
};

}  // namespace tarn
