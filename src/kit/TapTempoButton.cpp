/*
 * Fills an ActionShortcutButton from the tool's model, where compactDisplay decides the size and
 * the reserved detail room together, then sets the identifier and label on the node built from it.
 */
#include "kit/TapTempoButton.h"

#include "kit/Assets.h"

namespace tarn {

ActionShortcutButton TapTempoButton::content() const {
  ActionShortcutButton button(Assets::image(Assets::Image::tapTempo),
                              viewModel.compactDisplay ? ButtonSize::small : ButtonSize::regular);
  button.circular = false;
  button.setElevatedBackgroundColor(backgroundColor);
  button.shouldReserveSpaceForDetailText = !viewModel.compactDisplay;
  button.onTap = viewModel.onTap;
  return button;
}

ui::Node TapTempoButton::body() const {
  return content().body().id("tap_tempo_tool").label("tap tempo tool");
}

}  // namespace tarn
