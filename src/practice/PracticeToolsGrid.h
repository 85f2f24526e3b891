// PracticeViewModel::PracticeToolsGrid: everything the practice screen's tools grid draws, built
// by the practice screen model at every read: the timer and the stopwatch always, and each
// optional tool (counters, tap tempo, rhythms, tempo bookmarks, quick notes) while the item's
// settings enable it. A plain value; main thread (the actions).
#pragma once

#include <optional>

#include "metronome/MetronomeViewModel.h"
#include "practice/PracticeViewModel.h"
#include "practice/QuickNoteTool.h"
#include "practice/RhythmsTool.h"
#include "practice/StopwatchTool.h"
#include "practice/TempoBookmarksTool.h"
#include "practice/ThumbsDownTool.h"
#include "practice/ThumbsUpTool.h"
#include "practice/TimerTool.h"

namespace tarn {

struct PracticeViewModel::PracticeToolsGrid {
  std::optional<QuickNoteTool> quickNote;
  std::optional<RhythmsTool> rhythms;
  StopwatchTool stopwatch;
  std::optional<MetronomeViewModel::TapTempoTool> tapTempo;
  std::optional<TempoBookmarksTool> tempoBookmarks;
  std::optional<ThumbsDownTool> thumbsDown;
  std::optional<ThumbsUpTool> thumbsUp;
  TimerTool timer;
  /// How many optional tools the settings enable (0 to 6), as many as are present.
  int numberOfOptionalToolsEnabled = 0;

  /// 2 with no optional tool, 3 with one, with two 2 when they are the two counters else 4,
  /// and 4 with three or more.
  int numberOfColumns() const;
};

}  // namespace tarn
