/*
 * Compares the change generation with the last one seen after each queue job, so several changes
 * in one job cause one call.
 */
#include "platform/reactive/ChangeObserver.h"

#include <utility>

#include "platform/reactive/ChangeTracker.h"

namespace tarn {

ChangeObserver::ChangeObserver(MainQueue& queue, std::function<void()> onChange)
    : onChange_(std::move(onChange)), seen_(ChangeTracker::generation()) {
  registration_ = queue.observeAfterEachJob([this] { check(); });
}

void ChangeObserver::check() {
  const std::uint64_t now = ChangeTracker::generation();
  if (now == seen_) return;
  // Stored before the call: storing it afterwards would swallow changes made by onChange.
  seen_ = now;
  if (onChange_) onChange_();
}

void ChangeObserver::markSeen() { seen_ = ChangeTracker::generation(); }

}  // namespace tarn
