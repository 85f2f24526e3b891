// TipJarView: the tip jar: under the inline title "Tip Jar", the thanks (ThankYouView) once a
// purchase completed, else the list of the store's products, one row per product (identified by
// its identifier) that buys it when tapped: title (headline) over description (subheadline), a
// spacer and the price text (headline). The list asks for the products each time it comes on
// screen. Owns its StoreManager, made by `storeManager` when first installed. No screen of the
// program presents it. Main thread.
#pragma once

#include <functional>
#include <memory>

#include "app/StoreManager.h"
#include "platform/ui/Node.h"

namespace tarn {

struct TipJarView {
  std::function<std::shared_ptr<StoreManager>()> storeManager;

  /// A component "TipJarView". Requires: `storeManager` is set.
  ui::Node body() const;
};

}  // namespace tarn
