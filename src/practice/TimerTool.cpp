/*
 * Turns the timer's plain state into menu entries and clock text; whether secondsRemaining holds a
 * value, not isRunning alone, decides between started and idle.
 */
#include "practice/TimerTool.h"

#include "model/DateFormats.h"

namespace tarn {

std::vector<PracticeViewModel::MenuOption> PracticeViewModel::TimerTool::menuOptions() const {
  if (secondsRemaining) {
    return {isRunning ? MenuOption{"pause", onPause, "Pause"} : MenuOption{"resume", onResume, "Resume"},
            MenuOption{"save", onSave, "Save"}, MenuOption{"cancel", onCancel, "Cancel"}};
  }
  std::vector<MenuOption> options;
  for (const std::int64_t minutes : timerLengths) {
    const std::string text = std::to_string(minutes);
    // Each action holds its own copy of onStart and minutes, so it works without this value; with
    // an empty onStart it does nothing.
    options.push_back({text + " minute timer", [start = onStart, minutes] {
                         if (start) start(minutes);
                       },
                       text + ":00"});
  }
  return options;
}

std::optional<std::string> PracticeViewModel::TimerTool::timeText() const {
  if (!secondsRemaining) return std::nullopt;
  return positionalTimeString(static_cast<double>(*secondsRemaining));
}

}  // namespace tarn
