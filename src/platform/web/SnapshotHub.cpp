/*
 * Keeps the newest snapshot under one mutex and runs the listener under a second, so latest() does
 * not wait for a delivery.
 */
#include "platform/web/SnapshotHub.h"

#include <cassert>

namespace tarn::web {

SnapshotHub::SnapshotHub() { latest_.json = std::make_shared<const std::string>("null"); }

void SnapshotHub::publish(Snapshot snapshot) {
  assert(snapshot.json && "a snapshot needs its text");
  std::lock_guard delivering(delivering_);
  std::shared_ptr<const Listener> listener;
  {
    std::lock_guard lock(mutex_);
    assert(snapshot.version > latest_.version && "snapshot versions only grow");
    latest_ = std::move(snapshot);
    listener = listener_;
  }
  // mutex_ is free again here, so the listener may call latest(). delivering_ is still held, so it
  // must not call setListener() either.
  if (listener && *listener) (*listener)();
}

Snapshot SnapshotHub::latest() const {
  std::lock_guard lock(mutex_);
  return latest_;
}

void SnapshotHub::setListener(Listener listener) {
  std::lock_guard delivering(delivering_);
  std::lock_guard lock(mutex_);
  listener_ = std::make_shared<const Listener>(std::move(listener));
}

}  // namespace tarn::web
