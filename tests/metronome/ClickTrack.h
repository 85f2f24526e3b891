// Test helper for the metronome tests: where the clicks must be by the scheduler's arithmetic,
// and a checker that compares rendered audio with the sum of the click buffers placed there,
// sample by sample, one period at a time (so an hour of audio needs no hour-long array).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "metronome/Metronome.h"
#include "metronome/Rhythm.h"
#include "platform/audio/PCMBuffer.h"

namespace tarn::test {

struct ExpectedClick {
  std::int64_t frame = 0;
  Rhythm::Sound sound = Rhythm::Sound::Low;
  /// The frame at which the click was cut off (an underrun), if it was.
  std::int64_t endsAt = INT64_MAX;
};

/// Appends the clicks of `rhythm` at `bpm` from click number 0 at position `position` up to
/// (not including) frame `until`, by the scheduler's own arithmetic: the position is a double
/// that grows by 44,100 x (60 / (bpm x clicks per beat)) and is truncated when placed. Answers
/// the position after the last click appended.
inline double appendClicks(std::vector<ExpectedClick>& clicks, double bpm, Rhythm rhythm,
                           double position, std::int64_t offset, std::int64_t until) {
  for (std::int64_t n = 0; static_cast<std::int64_t>(position) + offset < until; ++n) {
    clicks.push_back({static_cast<std::int64_t>(position) + offset, rhythm.click(n).sound});
    position += 44100.0 * (60.0 / (bpm * rhythm.clickFactor()));
  }
  return position;
}

class ClickChecker {
 public:
  ClickChecker(std::vector<ExpectedClick> clicks, const Metronome& metronome)
      : clicks_(std::move(clicks)), high_(metronome.soundBufferHigh()), low_(metronome.soundBufferLow()) {}

  /// Compares `frames` rendered samples starting at engine frame `start` with the clicks.
  ::testing::AssertionResult check(const float* samples, std::int64_t start, std::uint32_t frames) {
    const auto length = static_cast<std::int64_t>(high_->frameLength());
    while (first_ < clicks_.size() && clicks_[first_].frame + length <= start) ++first_;
    for (std::uint32_t i = 0; i < frames; ++i) {
      const std::int64_t frame = start + i;
      float want = 0.0f;
      for (std::size_t k = first_; k < clicks_.size() && clicks_[k].frame <= frame; ++k) {
        const std::int64_t at = frame - clicks_[k].frame;
        if (at >= length || frame >= clicks_[k].endsAt) continue;
        const auto& buffer = clicks_[k].sound == Rhythm::Sound::High ? high_ : low_;
        want += buffer->channelData(0)[at];
      }
      if (std::fabs(samples[i] - want) > 1e-5f) {
        return ::testing::AssertionFailure()
               << "frame " << frame << ": rendered " << samples[i] << ", the clicks give " << want;
      }
    }
    return ::testing::AssertionSuccess();
  }

  const std::vector<ExpectedClick>& clicks() const { return clicks_; }

 private:
  std::vector<ExpectedClick> clicks_;
  std::shared_ptr<const audio::PCMBuffer> high_;
  std::shared_ptr<const audio::PCMBuffer> low_;
  std::size_t first_ = 0;
};

}  // namespace tarn::test
