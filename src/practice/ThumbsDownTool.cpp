/*
 * Reports new counts through callbacks and leaves its own count as built, so two increment() calls
 * on one value holding 3 both report 4.
 */
#include "practice/ThumbsDownTool.h"

namespace tarn {

void PracticeViewModel::ThumbsDownTool::increment() const {
  if (onCountChanged) onCountChanged(count + 1);
  if (onThumbsUpCleared) onThumbsUpCleared();
}

void PracticeViewModel::ThumbsDownTool::reset() const {
  if (onCountChanged) onCountChanged(0);
}

Assets::Image PracticeViewModel::ThumbsDownTool::image() const {
  return count != 0 ? Assets::Image::thumbsDownFill : Assets::Image::thumbsDownOutline;
}

std::optional<std::string> PracticeViewModel::ThumbsDownTool::countText() const {
  // At 1 the filled image is the only visible sign, though accessibilityLabel() already speaks the
  // number.
  if (count < 2) return std::nullopt;
  return std::to_string(count);
}

std::string PracticeViewModel::ThumbsDownTool::accessibilityLabel() const {
  return "thumbs down counter " + (count >= 1 ? std::to_string(count) : std::string());
}

}  // namespace tarn
