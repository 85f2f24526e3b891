// ToolsGrid: the grid of practice-tool shortcuts under the metronome panel: the timer and the
// stopwatch always, then the counters, tap tempo, rhythms, tempo bookmarks and quick notes
// while the item enables them, in 2, 3 or 4 columns. It draws the PracticeToolsGrid value the
// practice screen model builds at each redraw; each cell calls only its tool value's actions.
// The quick-note cell carries the "Add note" alert, whose closing saves the typed note.
// Private to the practice screen's views. Main thread.
//
// Cells and their accessibility: timer (menu, "timer"), stopwatch (menu with a primary action,
// "stopwatch"), "thumbs_up_tool", "thumbs_down_tool", the kit's "tap_tempo_tool", rhythms (menu
// labelled "beat patterns", no identifier), "bookmark_tool" (menu with a primary action) and
// "quick_note_tool" (menu with a primary action, labelled "add note").
#pragma once

#include <memory>

#include "platform/ui/Node.h"
#include "practice/PracticeToolsGrid.h"
#include "practice/PracticeViewModel.h"

namespace tarn {

struct ToolsGrid {
  std::shared_ptr<PracticeViewModel> parentViewModel;

  struct TimerTool {
    PracticeViewModel::TimerTool viewModel;
    ui::Node body() const;
  };
  struct StopwatchTool {
    PracticeViewModel::StopwatchTool viewModel;
    ui::Node body() const;
  };
  struct ThumbsUpTool {
    PracticeViewModel::ThumbsUpTool viewModel;
    ui::Node body() const;
  };
  struct ThumbsDownTool {
    PracticeViewModel::ThumbsDownTool viewModel;
    ui::Node body() const;
  };
  struct RhythmsButton {
    PracticeViewModel::RhythmsTool viewModel;
    ui::Node body() const;
  };
  struct TempoBookmarksTool {
    PracticeViewModel::TempoBookmarksTool viewModel;
    ui::Node body() const;
  };
  struct QuickNoteTool {
    PracticeViewModel::QuickNoteTool viewModel;
    std::shared_ptr<PracticeViewModel> parentViewModel;
    ui::Node body() const;
  };

  ui::Node body() const;
};

}  // namespace tarn
