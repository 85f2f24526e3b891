// MetronomeView: the metronome panel at the top of the practice screen: the tempo in a large
// editable field and one row of buttons (previous bookmark, minus, play/pause, plus, next
// bookmark; the bookmark buttons only while the item's bookmarks tool is on with two or more
// bookmarks). Everything comes from the screen's full-size MetronomeViewModel. The panel's only
// state is the field's keyboard focus, kept in step with the view model's focus both ways; while
// the field is focused the navigation bar offers "Done", which ends the editing so the typed
// tempo is applied. Private to the practice screen's views. Main thread.
#pragma once

#include <memory>

#include "metronome/MetronomeViewModel.h"
#include "platform/ui/Node.h"

namespace tarn {

struct MetronomeView {
  std::shared_ptr<MetronomeViewModel> viewModel;

  /// The tempo field: "current_tempo_field", labelled "Current tempo field".
  struct TempoTextField {
    MetronomeViewModel::TempoTextField viewModel;
    ui::Node body(ui::Binding<std::optional<MetronomeViewModel::Focus>> focus, ui::Binding<std::string> text) const;
  };

  ui::Node body() const;
};

}  // namespace tarn
