/*
 * Derives the image and texts from a fixed count and sends changes out through callbacks, so a new
 * value must be built to show them.
 */
#include "practice/ThumbsUpTool.h"

namespace tarn {

void PracticeViewModel::ThumbsUpTool::increment() const {
  // With a count of 1 this reports 2, then clears thumbs down if that callback is set.
  if (onCountChanged) onCountChanged(count + 1);
  if (onThumbsDownCleared) onThumbsDownCleared();
}

void PracticeViewModel::ThumbsUpTool::reset() const {
  if (onCountChanged) onCountChanged(0);
}

Assets::Image PracticeViewModel::ThumbsUpTool::image() const {
  return count != 0 ? Assets::Image::thumbsUpFill : Assets::Image::thumbsUpOutline;
}

std::optional<std::string> PracticeViewModel::ThumbsUpTool::countText() const {
  if (count < 2) return std::nullopt;
  return std::to_string(count);
}

std::string PracticeViewModel::ThumbsUpTool::accessibilityLabel() const {
  return "thumbs up counter " + (count >= 1 ? std::to_string(count) : std::string());
}

}  // namespace tarn
