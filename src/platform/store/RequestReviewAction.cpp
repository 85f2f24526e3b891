/*
 * Counts the call before logging it; no result reaches the caller.
 */
#include "platform/store/RequestReviewAction.h"

#include "platform/foundation/Log.h"

namespace tarn {

void RequestReviewAction::operator()() {
  ++requestCount_;
  log::console("RequestReviewAction: rating prompt requested");
}

}  // namespace tarn
