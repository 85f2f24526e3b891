// ChangeObserver: calls a function on the main thread after each main-queue job in which some
// published value changed (ChangeTracker's generation moved), at most once per job. The UI Host
// keeps one and rebuilds its tree from it. Also after VirtualMainLoop's drain() and advance(),
// which notify the observers once more on return. Build and destroy it on the main thread; it
// needs an installed main loop and must not outlive it.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/Registration.h"

namespace tarn {

class ChangeObserver {
 public:
  /// Starts observing `queue`; changes made before this call do not count.
  ChangeObserver(MainQueue& queue, std::function<void()> onChange);
  ChangeObserver(const ChangeObserver&) = delete;
  ChangeObserver& operator=(const ChangeObserver&) = delete;

  /// Calls onChange now if something changed since the last call; the queue calls it after
  /// every job. A change made by onChange itself is seen at the next check.
  void check();
  /// Forgets changes made so far (for example right after building the first tree by hand).
  void markSeen();

 private:
  std::function<void()> onChange_;
  std::uint64_t seen_ = 0;
  Registration registration_;
};

}  // namespace tarn
