/*
 * Counts each change in a shared generation before passing it to the live logs, and forwards reads
 * to the ReadRecorder.
 */
#include "platform/reactive/ChangeTracker.h"

#include <atomic>

#include "platform/reactive/ChangeLog.h"
#include "platform/reactive/ReadRecorder.h"

namespace tarn {

namespace {
std::atomic<std::uint64_t> changeGeneration{0};
std::atomic<ChangeTracker::Source> lastSource{0};
}  // namespace

std::uint64_t ChangeTracker::generation() { return changeGeneration.load(); }

void ChangeTracker::noteChange() {
  changeGeneration.fetch_add(1);
  ChangeLog::noteChangeOfEverything();
}

void ChangeTracker::noteChange(Source source) {
  changeGeneration.fetch_add(1);
  ChangeLog::noteChange(source);
}

// fetch_add returns the old number, so the first source is 0 + 1 = 1. Relaxed order is enough
// because only uniqueness matters.
ChangeTracker::Source ChangeTracker::newSource() { return lastSource.fetch_add(1, std::memory_order_relaxed) + 1; }

void ChangeTracker::noteRead(Source source) { ReadRecorder::noteRead(source); }

}  // namespace tarn
