// ChangeTracker: the process-wide note of what changed and of what was read.
//
// Changes: every Published assignment, every view-state write and every ObservableObject
// will-change signal notes a change of its source (a number of its own) and moves the generation
// on. ChangeObserver compares the generation after each main-queue job; the UI Host keeps a
// ChangeLog of the sources themselves, so that it rebuilds only the views that read them, once
// per job that changed something and never inside a value's delivery. A change noted without a
// source counts as a change of everything (call it for state that views read and that is not
// published).
//
// Reads: Published::get(), a view state's read and an environment lookup note a read of their
// source, which the ReadRecorder active on the reading thread collects (the Host keeps one per
// view while the view's body runs). Without an active recorder a read notes nothing.
//
// Any thread: the generation is atomic, the logs are guarded, recorders are per thread.
#pragma once

#include <cstdint>

namespace tarn {

class ChangeTracker {
 public:
  /// Names one source of changes: a property, a view state, an object's unpublished state.
  using Source = std::uint64_t;

  /// A number that grows with every change noted; only comparisons for equality are meaningful.
  static std::uint64_t generation();
  /// Notes a change that names no source: every reader counts as changed.
  static void noteChange();
  /// Notes a change of `source`.
  static void noteChange(Source source);
  /// A source number no other source has (never 0).
  static Source newSource();
  /// Notes that `source` was read, for the ReadRecorder active on this thread (if any).
  static void noteRead(Source source);
};

}  // namespace tarn
