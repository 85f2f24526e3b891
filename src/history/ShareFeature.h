// ShareFeature: a value over the history store that the History tab's model keeps from its
// creation on. Nothing reads it yet; it marks where sharing the statistics would start.
// A plain value; main thread, like the store it holds.
#pragma once

#include <memory>

#include "model/History.h"

namespace tarn {

struct ShareFeature {
  std::shared_ptr<History> history;
};

}  // namespace tarn
