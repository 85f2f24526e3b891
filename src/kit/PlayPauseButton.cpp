/*
 * Maps the play/pause model onto a MetronomeButton, with the bell state choosing both the face and
 * the shadow. body() reads the current scheme once and passes it down through button() to
 * visualBellShadow().
 */
#include "kit/PlayPauseButton.h"

#include "kit/Assets.h"

namespace tarn {

const PlayPauseButton::Style& PlayPauseButton::style() {
  static const Style kStyle{ui::Color::accent().opacity(0.4), {ui::Color::accent().opacity(0.4), 4.0},
                            {ui::Color::accent().opacity(0.4), 0.5}};
  return kStyle;
}

std::optional<NeumorphicButton::Shadow> PlayPauseButton::visualBellShadow(ui::ColorScheme scheme) const {
  if (!viewModel.visualBellOn) return std::nullopt;
  return scheme == ui::ColorScheme::Light ? style().bellShadowLight : style().bellShadowOther;
}

MetronomeButton PlayPauseButton::button(ui::ColorScheme scheme) const {
  MetronomeButton metronomeButton(Assets::image(Assets::imageFor(viewModel.image)), viewModel.size, viewModel.onTap);
  metronomeButton.circular = viewModel.circular;
  metronomeButton.elevatedBackgroundColor = viewModel.visualBellOn ? std::optional<ui::Color>(style().bellColor) : backgroundColor;
  metronomeButton.imageOffset = ActionShortcutButton::Offset{2, 0};
  metronomeButton.identifier = viewModel.accessibilityLabel;
  // With the bell off this passes none, which makes setShadow() put the default shadow back.
  metronomeButton.setShadow(visualBellShadow(scheme));
  return metronomeButton;
}

ui::Node PlayPauseButton::body() const {
  // The label goes on the finished node because button() leaves the MetronomeButton's own label
  // unset, which shortcutButton() turns into an empty text.
  return button(ui::currentColorScheme()).body().label(viewModel.accessibilityLabel);
}

}  // namespace tarn
