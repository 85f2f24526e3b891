/*
 * Turns a list of practice sessions and three tap actions into three labelled buttons. buttons()
 * asks historyText() for the history button's title, so the sessions are summed again on each
 * call.
 */
#include "practice/PracticeViewModelSheetButtons.h"

#include <utility>

#include "model/DateFormats.h"
#include "platform/foundation/SaturatingArithmetic.h"

namespace tarn {

std::string PracticeViewModel::SheetButtons::historyText() const {
  std::int64_t seconds = 0;
  // Saturating addition holds the total at the limit of the 64-bit range where plain signed
  // addition would overflow, which is undefined in C++. An empty list leaves 0.
  for (const auto& session : recentPracticeSessions) seconds = saturatingAdd(seconds, session.seconds);
  return positionalTimeString(static_cast<double>(seconds)) + " today";
}

std::vector<PracticeViewModel::SheetButtons::Button> PracticeViewModel::SheetButtons::buttons() const {
  std::vector<Button> buttons;
  buttons.reserve(3);
  auto add = [&buttons](std::string label, Assets::Image image, std::string text, const std::function<void()>& onTap) {
    Button button;
    button.accessibilityLabel = std::move(label);
    button.title.image = image;
    button.title.text = std::move(text);
    button.onTap = onTap;
    buttons.push_back(std::move(button));
  };
  add("show exercise notes", Assets::Image::note, "Notes", onNotesTapped);
  add("show exercise history", Assets::Image::graph, historyText(), onHistoryTapped);
  add("show exercise settings", Assets::Image::settings, "Settings", onSettingsTapped);
  return buttons;
}

}  // namespace tarn
