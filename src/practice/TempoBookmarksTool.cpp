/*
 * Derives the icon, texts and toggle from a snapshot of the bookmarks. Toggling edits a copy and
 * hands it to the callback, leaving the tool's own list as it was, so the change shows once a new
 * tool is built.
 */
#include "practice/TempoBookmarksTool.h"

#include <algorithm>
#include <cmath>

namespace tarn {

std::optional<std::string> PracticeViewModel::TempoBookmarksTool::percentText(std::int64_t tempo,
                                                                             std::int64_t goal) {
  // A saved tempo of 0 or less only comes from stored data; no percentage is meaningful then.
  if (goal <= 0) return std::nullopt;
  // The division is done in double, since integer division would give 0 for a tempo below the
  // goal. 100 against 120 is 83.33 and becomes "83%".
  const double percent = std::round(static_cast<double>(tempo) / static_cast<double>(goal) * 100.0);
  return std::to_string(static_cast<long long>(percent)) + "%";
}

void PracticeViewModel::TempoBookmarksTool::toggleCurrentTempo() const {
  std::vector<std::int64_t> list = bookmarks;
  if (isCurrentTempoBookmarked()) {
    // Drops duplicates together: 100 toggled in 80, 100, 100 leaves 80.
    std::erase(list, currentTempo);
  } else {
    list.push_back(currentTempo);
    // Keeps the list ascending: adding 100 to 80, 120 gives 80, 100, 120.
    std::sort(list.begin(), list.end());
  }
  if (onBookmarksChanged) onBookmarksChanged(std::move(list));
}

bool PracticeViewModel::TempoBookmarksTool::isCurrentTempoBookmarked() const {
  return std::find(bookmarks.begin(), bookmarks.end(), currentTempo) != bookmarks.end();
}

Assets::Image PracticeViewModel::TempoBookmarksTool::bookmarkSymbol() const {
  return isCurrentTempoBookmarked() ? Assets::Image::bookmarksFill : Assets::Image::bookmarksOutline;
}

std::optional<std::string> PracticeViewModel::TempoBookmarksTool::percentText() const {
  if (autoSavedTempo) return std::nullopt;
  return percentText(currentTempo, goalTempo);
}

std::string PracticeViewModel::TempoBookmarksTool::accessibilityLabel() const {
  return "saved tempo (" + percentText().value_or("") + "): " + (isCurrentTempoBookmarked() ? "on" : "off");
}

}  // namespace tarn
