// PracticeViewModel::SheetButtons: the row of buttons under the practice screen's tools that
// opens the item's notes, history and settings sheets; the history button reads today's
// practice time of the item ("12:30 today"). Built by the practice screen model at every read;
// the actions hold it weakly. Main thread (the actions).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kit/Assets.h"
#include "model/PracticeSession.h"
#include "practice/PracticeViewModel.h"

namespace tarn {

struct PracticeViewModel::SheetButtons {
  struct Button {
    struct Title {
      Assets::Image image = Assets::Image::note;
      std::string text;
    };
    std::string accessibilityLabel;
    Title title;
    std::function<void()> onTap;
  };

  std::function<void()> onHistoryTapped;
  std::function<void()> onNotesTapped;
  std::function<void()> onSettingsTapped;
  std::vector<PracticeSession> recentPracticeSessions;

  /// "show exercise notes", "show exercise history" and "show exercise settings", in order.
  std::vector<Button> buttons() const;
  /// The clock text of today's seconds followed by " today".
  std::string historyText() const;
};

}  // namespace tarn
