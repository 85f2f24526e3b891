// CompactMetronomeView: the practice list's first row, a one-line metronome: the tempo (the
// view model's whole number, no unit) and the controls minus, play/pause, plus and tap tempo,
// driving the one shared metronome through the practice list's compact MetronomeViewModel. The
// first three stretch over the width the tempo and the tap-tempo button leave; every face takes
// `backgroundColor`. The row owns no logic: each control calls the view model's operations,
// holding it weakly. Main thread.
#pragma once

#include <memory>

#include "metronome/MetronomeViewModel.h"
#include "platform/ui/Color.h"
#include "platform/ui/Node.h"

namespace tarn {

struct CompactMetronomeView {
  std::shared_ptr<MetronomeViewModel> viewModel;
  ui::Color backgroundColor;

  ui::Node body() const;
};

}  // namespace tarn
