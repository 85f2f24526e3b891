#include "practice/PracticeViewModelSheetButtons.h"

#include "model/DateFormats.h"
#include "platform/foundation/SaturatingArithmetic.h"

namespace tarn {

std::string PracticeViewModel::SheetButtons::historyText() const {
  std::int64_t seconds = 0;
  for (const auto& session : recentPracticeSessions) seconds = saturatingAdd(seconds, session.seconds);
  return positionalTimeString(static_cast<double>(seconds)) + " today";
}

std::vector<PracticeViewModel::SheetButtons::Button> PracticeViewModel::SheetButtons::buttons() const {
  return {Button{"show exercise notes", {Assets::Image::note, "Notes"}, onNotesTapped},
          Button{"show exercise history", {Assets::Image::graph, historyText()}, onHistoryTapped},
          Button{"show exercise settings", {Assets::Image::settings, "Settings"}, onSettingsTapped}};
}

}  // namespace tarn
