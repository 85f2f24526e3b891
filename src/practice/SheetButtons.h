// SheetButtons: the row of text buttons at the bottom of the practice screen, "Notes", today's
// practice time ("12:30 today") and "Settings", each with its icon, opening the item's notes,
// history and settings sheets through the model's actions. Draws PracticeViewModel's
// SheetButtons value. Private to the practice screen's views. Main thread.
#pragma once

#include "platform/ui/Node.h"
#include "practice/PracticeViewModelSheetButtons.h"

namespace tarn {

struct SheetButtons {
  PracticeViewModel::SheetButtons viewModel;

  ui::Node body() const;
};

}  // namespace tarn
