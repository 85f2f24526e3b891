/*
 * Picks the tools grid's column count from how many optional tools are on and, for two, which
 * ones.
 */
#include "practice/PracticeToolsGrid.h"

namespace tarn {

int PracticeViewModel::PracticeToolsGrid::numberOfColumns() const {
  if (numberOfOptionalToolsEnabled <= 0) return 2;
  if (numberOfOptionalToolsEnabled == 1) return 3;
  if (numberOfOptionalToolsEnabled == 2) return thumbsUp && thumbsDown ? 2 : 4;
  return 4;
}

}  // namespace tarn
