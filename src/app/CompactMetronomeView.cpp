/*
 * Lays out the tempo text beside a row of controls built from the view model's button models, all
 * read afresh each time the body is built.
 */
#include "app/CompactMetronomeView.h"

#include <utility>

#include "app/PracticeListStyle.h"
#include "kit/MetronomeButton.h"
#include "kit/PlayPauseButton.h"
#include "kit/TapTempoButton.h"
#include "platform/ui/Views.h"

namespace tarn {

ui::Node CompactMetronomeView::body() const {
  const PracticeListStyle& style = PracticeListStyle::shared();
  // Dereferenced without a check, so `viewModel` must be set before body() is called.
  MetronomeViewModel& model = *viewModel;
  const auto stretched = ui::Frame::fullWidth();
  // Read once, so the presence test and the dereference below see the same value. With no tool the
  // row simply has three controls.
  const auto tapTempo = model.tapTempoTool();
  ui::Node controls =
      ui::HStack(MetronomeButton::fromModel(model.minusButton(), backgroundColor).body().frame(stretched),
                 PlayPauseButton{model.playPauseButton(), backgroundColor}.body().frame(stretched),
                 MetronomeButton::fromModel(model.plusButton(), backgroundColor).body().frame(stretched),
                 ui::When(tapTempo.has_value(), [&] { return TapTempoButton{*tapTempo, backgroundColor}.body(); }))
          .spacing(style.metronomeControlSpacing)
          .alignment(ui::Alignment::Center);
  // The tempo keeps to one line ("120", not "12" over "0"); the stretching controls give way.
  return ui::HStack(ui::Text(model.tempoText()).font(style.tempoFont).lineLimit(1), std::move(controls))
      .spacing(style.metronomeTempoSpacing)
      .alignment(ui::Alignment::Center)
      .padding(ui::Edges::Horizontal)
      .padding(ui::Edges::Vertical, style.metronomeRowPadding);
}

}  // namespace tarn
