// tickPublisher(period): a publisher of ticks from a repeating timer on the main queue. Each
// subscription gets a timer of its own, started when it subscribes: the first tick comes one full
// period after subscribing (no immediate value), then one every period; each delivers the firing
// time (the main queue's clock's now()). Cancelling the subscription stops its timer. Under a
// VirtualMainLoop the ticks come as the test advances time. The practice clock's
// makeTickPublisher() is built on this. Subscribe on the main thread; ticks arrive there.
#pragma once

#include "platform/foundation/Date.h"
#include "platform/reactive/Publisher.h"

namespace tarn {

/// Requires: period > 0 and finite (asserted; see MainQueue::scheduleRepeating).
/// Subscribing requires an installed main loop.
Publisher<Date> tickPublisher(double periodSeconds);

}  // namespace tarn
