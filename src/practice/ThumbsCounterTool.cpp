/*
 * Serves either thumb with one type: the thumb field picks the images and the label, and the
 * counting is shared. New counts go out through the callbacks, while the tool's own count stays as
 * built.
 */
#include "practice/ThumbsCounterTool.h"

namespace tarn {

void PracticeViewModel::ThumbsCounterTool::increment() const {
  // The new count is reported before the other counter is cleared, and each callback may be empty.
  if (onCountChanged) onCountChanged(count + 1);
  if (onOtherCounterCleared) onOtherCounterCleared();
}

void PracticeViewModel::ThumbsCounterTool::reset() const {
  if (onCountChanged) onCountChanged(0);
}

Assets::Image PracticeViewModel::ThumbsCounterTool::image() const {
  switch (thumb) {
    case Thumb::up:
      return count != 0 ? Assets::Image::thumbsUpFill : Assets::Image::thumbsUpOutline;
    case Thumb::down:
      return count != 0 ? Assets::Image::thumbsDownFill : Assets::Image::thumbsDownOutline;
  }
  return Assets::Image::thumbsUpOutline;  // unreachable
}

std::optional<std::string> PracticeViewModel::ThumbsCounterTool::countText() const {
  // A count of 1 is told by the filled image alone; the number appears from 2.
  if (count < 2) return std::nullopt;
  return std::to_string(count);
}

std::string PracticeViewModel::ThumbsCounterTool::accessibilityLabel() const {
  const char* name = thumb == Thumb::up ? "thumbs up counter " : "thumbs down counter ";
  return name + (count >= 1 ? std::to_string(count) : std::string());
}

}  // namespace tarn
