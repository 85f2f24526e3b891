/*
 * Works out the tap, the menu and the texts from two values: the elapsed seconds and the running
 * flag. Missing seconds mean not started and are tested first, so isRunning counts only after a
 * start.
 */
#include "practice/StopwatchTool.h"

#include "model/DateFormats.h"

namespace tarn {

std::optional<std::vector<PracticeViewModel::MenuOption>> PracticeViewModel::StopwatchTool::menuOptions() const {
  if (!secondsElapsed) return std::nullopt;
  // Copies the callback and the seconds, so the option works after this tool value is gone and
  // saves the time the menu was built with.
  MenuOption save{"save", [finish = onFinish, seconds = *secondsElapsed] {
                    if (finish) finish(seconds);
                  },
                  "Save"};
  return std::vector<MenuOption>{
      isRunning ? MenuOption{"pause", onPause, "Pause"} : MenuOption{"resume", onResume, "Resume"},
      std::move(save), MenuOption{"cancel", onCancel, "Cancel"}};
}

void PracticeViewModel::StopwatchTool::primaryAction() const {
  if (!secondsElapsed) {
    if (onStart) onStart();
  } else if (isRunning) {
    if (onFinish) onFinish(*secondsElapsed);
  } else {
    if (onResume) onResume();
  }
}

std::optional<std::string> PracticeViewModel::StopwatchTool::timeText() const {
  if (!secondsElapsed) return std::nullopt;
  return positionalTimeString(static_cast<double>(*secondsElapsed));
}

std::string PracticeViewModel::StopwatchTool::accessibilityLabel() const {
  return "stopwatch " + timeText().value_or("");
}

}  // namespace tarn
