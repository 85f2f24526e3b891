// ChangeTracker: the process-wide note that some published value changed. Every Published
// assignment and every ObservableObject will-change signal moves its generation on; the UI Host
// compares the generation after each main-queue job with the one it last saw and rebuilds when
// it moved (see ChangeObserver), so it rebuilds once per job that changed something, and never
// inside a value's delivery. Any thread (the counter is atomic).
#pragma once

#include <cstdint>

namespace tarn {

class ChangeTracker {
 public:
  /// A number that grows with every change noted; only comparisons for equality are meaningful.
  static std::uint64_t generation();
  /// Notes one change. Called by Published and ObservableObject; call it yourself for state that
  /// views read and that is not published.
  static void noteChange();
};

}  // namespace tarn
