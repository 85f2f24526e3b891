// PracticeViewModel::ThumbsCounterTool: one of the two counters' cells of the tools grid, thumbs
// up or thumbs down. A tap counts one up (and clears the other counter when the item's rule says
// so), a long press resets it. Built by the practice screen model at every read; the actions hold
// it weakly. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "kit/Assets.h"
#include "practice/PracticeViewModel.h"

namespace tarn {

struct PracticeViewModel::ThumbsCounterTool {
  enum class Thumb { up, down };

  Thumb thumb = Thumb::up;
  std::int64_t count = 0;
  std::function<void(std::int64_t count)> onCountChanged;
  /// Present when a tap here clears the other counter.
  std::function<void()> onOtherCounterCleared;

  /// count + 1, then the other counter's clearing.
  void increment() const;
  /// Back to 0; the other counter stays.
  void reset() const;
  /// The thumb's fill image from a count of 1 on, else its outline.
  Assets::Image image() const;
  /// The count from 2 on; none below.
  std::optional<std::string> countText() const;
  /// "thumbs up counter " or "thumbs down counter " followed by the count from 1 on, else by
  /// nothing.
  std::string accessibilityLabel() const;
};

}  // namespace tarn
