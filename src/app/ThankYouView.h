// ThankYouView: the tip jar's thanks after a purchase: "Thank You!" (large title, bold) above
// "Your support helps us continue to improve the app." (lines centred), inset on all sides.
// Main thread.
#pragma once

#include "platform/ui/Node.h"

namespace tarn {

struct ThankYouView {
  ui::Node body() const;
};

}  // namespace tarn
