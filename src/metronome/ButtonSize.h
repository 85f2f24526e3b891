// ButtonSize: the size classes of the metronome's buttons and of the practice tools, in
// ascending order. The kit's buttons turn them into a frame width and padding; the metronome view
// model picks `small` for the compact row and `regular` or `large` on a practice screen.
// A plain value; any thread.
#pragma once

namespace tarn {

enum class ButtonSize { small, regular, large, extraLarge };

}  // namespace tarn
