/*
 * Each subscription schedules a separate repeating timer, and its Cancellable stops that one
 * alone.
 */
#include "platform/reactive/TickPublisher.h"

#include <memory>
#include <utility>

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/Timer.h"

namespace tarn {

Publisher<Date> tickPublisher(double periodSeconds) {
  return Publisher<Date>([periodSeconds](Publisher<Date>::Receive receive) {
    MainQueue& queue = MainQueue::shared();
    auto timer = std::make_shared<Timer>(queue.scheduleRepeating(
        periodSeconds, [receive = std::move(receive)] {
          receive(MainQueue::shared().clock().now());
        }));
    // The closure shares ownership of the timer, which therefore outlives this lambda's return.
    return Cancellable([timer] { timer->cancel(); });
  });
}

}  // namespace tarn
