// PracticeViewModel::TempoBookmarksTool: the tempo bookmarks' cell of the tools grid. A tap adds
// the metronome's tempo to the item's bookmarks or removes it; the menu jumps to a bookmark. The
// face shows the tempo as a percentage of the saved tempo unless the tempo is auto-saved. Built
// by the practice screen model at every read; the actions hold it weakly. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kit/Assets.h"
#include "practice/PracticeViewModel.h"

namespace tarn {

struct PracticeViewModel::TempoBookmarksTool {
  struct MenuOption {
    std::function<void()> action;
    std::string textLeading;
    std::optional<std::string> textTrailing;
  };

  std::vector<MenuOption> menuOptions;
  /// The item's bookmarked tempi, in stored (ascending) order.
  std::vector<std::int64_t> bookmarks;
  std::int64_t currentTempo = 0;
  /// The saved tempo.
  std::int64_t goalTempo = 0;
  std::function<void(std::vector<std::int64_t>)> onBookmarksChanged;
  bool autoSavedTempo = false;

  /// The percentage of `tempo` against `goal`, rounded half away from zero, with "%"
  /// ("75%"); none for a goal of 0 or less, which only stored data can hold.
  static std::optional<std::string> percentText(std::int64_t tempo, std::int64_t goal);

  /// Removes every bookmark equal to the current tempo, or appends it and sorts ascending;
  /// hands the new list to onBookmarksChanged.
  void toggleCurrentTempo() const;
  bool isCurrentTempoBookmarked() const;
  /// bookmarksFill when the current tempo is bookmarked, else bookmarksOutline.
  Assets::Image bookmarkSymbol() const;
  /// None when the tempo is auto-saved; else the current tempo against the saved tempo.
  std::optional<std::string> percentText() const;
  /// "saved tempo (<percent>): on" or "...: off"; nothing between the parentheses without a
  /// percent text.
  std::string accessibilityLabel() const;
};

}  // namespace tarn
