// PracticeViewModel::ThumbsUpTool: the thumbs-up counter's cell of the tools grid. A tap counts
// one up (and clears the thumbs-down counter when the item's rule says so), a long press resets
// it. Built by the practice screen model at every read; the actions hold it weakly. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "kit/Assets.h"
#include "practice/PracticeViewModel.h"

namespace tarn {

struct PracticeViewModel::ThumbsUpTool {
  std::int64_t count = 0;
  std::function<void(std::int64_t count)> onCountChanged;
  /// Present when a tap here clears the thumbs-down counter.
  std::function<void()> onThumbsDownCleared;

  /// count + 1, then the other counter's clearing.
  void increment() const;
  /// Back to 0; the other counter stays.
  void reset() const;
  /// thumbsUpFill from a count of 1 on, else thumbsUpOutline.
  Assets::Image image() const;
  /// The count from 2 on; none below.
  std::optional<std::string> countText() const;
  /// "thumbs up counter " followed by the count from 1 on, else by nothing.
  std::string accessibilityLabel() const;
};

}  // namespace tarn
