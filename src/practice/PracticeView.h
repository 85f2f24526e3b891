// PracticeView: the screen on which one practice item is practised. It stacks the metronome
// panel, the tools grid and the row of sheet buttons, titles itself with the item's name (inline
// in the navigation bar, with "Save" there while the metronome's tempo differs from the saved
// one), and presents the item's settings, history and notes sheets (medium and large detents;
// each presentation builds its sheet's model afresh). Each time it appears it hands the shared
// metronome to its own metronome view model and keeps the display awake (IdleTimer, whose flag
// its root node carries as the prop "idleTimerDisabled" for the page's wake lock); when it
// disappears it only lets the display sleep again: a running timer is recorded when the view
// model is released, as the screen leaves the navigation stack.
//
// Built by the Coordinator's practice destination with a deferred constructor of its view model,
// run once when the screen is first installed; the model lives as long as the screen. The
// history sheet's content comes from the environment's PracticeHistorySheetProvider.
// Main thread.
#pragma once

#include "navigation/Coordinator.h"
#include "platform/ui/Node.h"
#include "practice/PracticeViewModel.h"

namespace tarn {

struct PracticeView {
  /// Run once, when the screen is first installed (Coordinator::makePracticeViewModel).
  ViewModelFactory<PracticeViewModel> viewModel;

  ui::Node body() const;
};

}  // namespace tarn
