// PracticeViewModel::QuickNoteTool: the quick notes' cell of the tools grid. A tap asks for the
// "Add note" alert; the menu adds a snippet note of the practice state at once ("Tempo: 92",
// "Thumbs Up: 3", "Thumbs Down: 1", the counters only while enabled). The snippet actions hold
// the notes store and the item of the moment the tool was built, not the model; onTap holds
// the model weakly. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "practice/PracticeViewModel.h"

namespace tarn {

struct PracticeViewModel::QuickNoteTool {
  struct PracticeState {
    std::int64_t tempo = 0;
    std::optional<std::int64_t> thumbsDown;
    std::optional<std::int64_t> thumbsUp;
  };

  std::vector<TextMenuOption> menuOptions;
  std::function<void()> onTap;
  PracticeState practiceState;
};

}  // namespace tarn
