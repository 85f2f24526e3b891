// PracticeTimeOverviewView: the History list's practice-time card: the headline (dimmed, callout),
// the total (title 2, bold) and an 80-point bar chart of minutes per day or month with both axes
// hidden. Coming on screen reloads its model. The card holds its model for as long as its drawing
// is shown (the History list makes a new one at each drawing); it has no identifier and no
// control: the navigation link around it makes it tappable. Main thread.
#pragma once

#include <memory>

#include "history/PracticeTimeOverviewViewModel.h"
#include "platform/ui/Node.h"

namespace tarn {

struct PracticeTimeOverviewView {
  std::shared_ptr<PracticeTimeOverviewViewModel> viewModel;

  ui::Node body() const;
};

}  // namespace tarn
