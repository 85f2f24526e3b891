// PracticeViewModel::ThumbsDownTool: the thumbs-down counter's cell of the tools grid. A tap counts
// one up (and clears the thumbs-up counter when the item's rule says so), a long press resets
// it. Built by the practice screen model at every read; the actions hold it weakly. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "kit/Assets.h"
#include "practice/PracticeViewModel.h"

namespace tarn {

struct PracticeViewModel::ThumbsDownTool {
  std::int64_t count = 0;
  std::function<void(std::int64_t count)> onCountChanged;
  /// Present when a tap here clears the thumbs-up counter.
  std::function<void()> onThumbsUpCleared;

  /// count + 1, then the other counter's clearing.
  void increment() const;
  /// Back to 0; the other counter stays.
  void reset() const;
  /// thumbsDownFill from a count of 1 on, else thumbsDownOutline.
  Assets::Image image() const;
  /// The count from 2 on; none below.
  std::optional<std::string> countText() const;
  /// "thumbs down counter " followed by the count from 1 on, else by nothing.
  std::string accessibilityLabel() const;
};

}  // namespace tarn
