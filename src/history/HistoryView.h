// HistoryView: the History list, drawn afresh from its model at every build: a section with a
// link to the practice-time detail of all items, labelled by the practice-time card, and, when
// the range's window holds an event, a section with a link to the top-items detail labelled by
// the top-items card; each drawing makes new card models. Titled "History", with a trailing
// toolbar menu labelled with the current range's text ("7 days") whose entries choose a range.
// Coming on screen reloads the range from the stored preference. Main thread.
#pragma once

#include <memory>

#include "history/HistoryViewModel.h"
#include "platform/ui/Node.h"

namespace tarn {

struct HistoryView {
  std::shared_ptr<HistoryViewModel> viewModel;

  ui::Node body() const;
};

}  // namespace tarn
