// Cancellable: the handle of one subscription, the dispatch layer's Registration under the name
// the reactive layer uses. Destroying it or calling cancel() ends the subscription: no value is
// delivered to it afterwards (also not later in a delivery that is in progress) and what its
// callback captured is released. Keep it as a member beside what the callback touches; keep many
// in a std::vector<Cancellable> through store(bag). Move-only; a default or moved-from
// Cancellable holds nothing. Use it on the thread of the publisher it came from (the main queue
// in the app).
#pragma once

#include "platform/dispatch/Registration.h"

namespace tarn {

using Cancellable = Registration;

}  // namespace tarn
