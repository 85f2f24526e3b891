#include "platform/reactive/ReadRecorder.h"

#include <algorithm>
#include <cassert>

namespace tarn {

namespace {
thread_local ReadRecorder* activeRecorder = nullptr;
}  // namespace

ReadRecorder::ReadRecorder() : previous_(activeRecorder) { activeRecorder = this; }

ReadRecorder::~ReadRecorder() {
  assert(activeRecorder == this && "read recorders end in the order they began, on their own thread");
  activeRecorder = previous_;
}

std::vector<ChangeTracker::Source> ReadRecorder::takeReads() {
  std::vector<ChangeTracker::Source> reads = std::move(reads_);
  reads_.clear();
  std::sort(reads.begin(), reads.end());
  reads.erase(std::unique(reads.begin(), reads.end()), reads.end());
  return reads;
}

void ReadRecorder::noteRead(ChangeTracker::Source source) {
  // A body reads the same few values many times over: skip a repeat of the last one at once.
  if (activeRecorder == nullptr) return;
  auto& reads = activeRecorder->reads_;
  if (reads.empty() || reads.back() != source) reads.push_back(source);
}

ReadRecorder::Pause::Pause() : paused_(activeRecorder) { activeRecorder = nullptr; }

ReadRecorder::Pause::~Pause() { activeRecorder = paused_; }

}  // namespace tarn
