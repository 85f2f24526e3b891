#include "platform/web/SnapshotHub.h"

#include <cassert>

namespace tarn::web {

SnapshotHub::SnapshotHub() { latest_.json = std::make_shared<const std::string>("null"); }

void SnapshotHub::publish(Snapshot snapshot) {
  assert((snapshot.json || snapshot.document) && "a snapshot needs its text or document");
  {
    std::lock_guard lock(mutex_);
    assert(snapshot.version > latest_.version && "snapshot versions only grow");
    latest_ = std::move(snapshot);
  }
  changed_.notify_all();
}

Snapshot SnapshotHub::latest() const {
  std::lock_guard lock(mutex_);
  return latest_;
}

std::optional<Snapshot> SnapshotHub::waitForNewer(std::uint64_t version,
                                                  std::chrono::steady_clock::time_point deadline) const {
  std::unique_lock lock(mutex_);
  const bool ready = changed_.wait_until(lock, deadline, [&] { return closed_ || latest_.version > version; });
  if (!ready || closed_) return std::nullopt;
  return latest_;
}

void SnapshotHub::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

bool SnapshotHub::isClosed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

}  // namespace tarn::web
