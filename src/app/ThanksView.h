// ThanksView: the Thanks tab: a navigation stack of its own titled "Thanks!" over a vertical
// scroll view (indicator shown, unlimited height, content at the top, on the grouped background
// reaching under the safe areas) of the letter as attributed text, inset on the sides and at the
// bottom. Its links open through the Host's URL handler. Reads the model without owning or
// observing it. Main thread.
#pragma once

#include <memory>

#include "app/ThanksViewModel.h"
#include "platform/ui/Node.h"

namespace tarn {

struct ThanksView {
  std::shared_ptr<const ThanksViewModel> viewModel;

  ui::Node body() const;
};

}  // namespace tarn
