// PracticeViewModel::StopwatchTool: the stopwatch's cell of the tools grid, as plain data and
// actions built by the practice screen model at every read. A tap starts it, finishes (records)
// a running one and resumes a paused one; once started its menu offers pause or resume, save
// and cancel. The actions hold the model weakly. Main thread (the actions).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "practice/PracticeViewModel.h"

namespace tarn {

struct PracticeViewModel::StopwatchTool {
  bool isRunning = false;
  std::function<void()> onCancel;
  std::function<void(std::int64_t seconds)> onFinish;
  std::function<void()> onPause;
  std::function<void()> onResume;
  std::function<void()> onStart;
  /// None while the stopwatch is not started.
  std::optional<std::int64_t> secondsElapsed;

  /// None before a start; running: "Pause", "Save", "Cancel"; paused: "Resume", "Save",
  /// "Cancel". "Save" finishes with the elapsed seconds.
  std::optional<std::vector<MenuOption>> menuOptions() const;
  /// The tap: start when idle, finish when running, resume when paused.
  void primaryAction() const;
  /// The clock text of the elapsed time; none before a start.
  std::optional<std::string> timeText() const;
  /// "stopwatch " followed by the time text (or by nothing).
  std::string accessibilityLabel() const;
};

}  // namespace tarn
