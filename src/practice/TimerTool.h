// PracticeViewModel::TimerTool: the count-down timer's cell of the tools grid, as plain data and
// actions built by the practice screen model at every read. Idle, its menu offers the eleven
// lengths from 1:00 to 60:00; started, it offers pause or resume, save and cancel, and its face
// shows the time left. The actions hold the model weakly. Main thread (the actions).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "practice/PracticeViewModel.h"

namespace tarn {

struct PracticeViewModel::TimerTool {
  /// The offered lengths in minutes, in menu order.
  static constexpr std::array<std::int64_t, 11> timerLengths = {1, 2, 3, 4, 5, 10, 15, 20, 30, 45, 60};

  bool isRunning = false;
  std::function<void()> onCancel;
  std::function<void()> onPause;
  std::function<void()> onResume;
  std::function<void()> onSave;
  std::function<void(std::int64_t minutes)> onStart;
  /// None while no timer is started.
  std::optional<std::int64_t> secondsRemaining;

  /// Started and running: "Pause", "Save", "Cancel"; started and paused: "Resume", "Save",
  /// "Cancel"; idle: one "<m>:00" entry per length, labelled "<m> minute timer".
  std::vector<MenuOption> menuOptions() const;
  /// The clock text of the time left; none while idle.
  std::optional<std::string> timeText() const;
};

}  // namespace tarn
