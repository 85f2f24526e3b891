// PCMBuffer: a block of audio in the standard format (one float array per channel), with a fixed
// capacity and a frame length that may be shorter. Made when preparing (never in the real-time
// callback), filled once, then shared read-only with the players that schedule it: the render
// callback reads it through a shared_ptr<const PCMBuffer> that the player keeps alive until the
// buffer's completion has run on the engine thread. Not thread-safe while being written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioFormat.h"

namespace tarn::audio {

class PCMBuffer {
 public:
  /// The largest capacity a buffer may have (about 50 minutes at 44,100 Hz).
  static constexpr std::uint32_t kMaxFrameCapacity = 1u << 27;

  /// A zeroed buffer of `frameCapacity` frames with a frame length of 0; none when the capacity
  /// is 0 or above kMaxFrameCapacity.
  static std::unique_ptr<PCMBuffer> make(const AudioFormat& format, std::uint32_t frameCapacity);

  PCMBuffer(const PCMBuffer&) = delete;
  PCMBuffer& operator=(const PCMBuffer&) = delete;

  const AudioFormat& format() const { return format_; }
  std::uint32_t frameCapacity() const { return capacity_; }
  std::uint32_t frameLength() const { return length_; }
  /// Requires: frames <= frameCapacity().
  void setFrameLength(std::uint32_t frames);

  std::uint32_t channelCount() const { return format_.channelCount(); }
  /// The samples of `channel`, frameCapacity() of them. Requires: channel < channelCount().
  float* channelData(std::uint32_t channel);
  const float* channelData(std::uint32_t channel) const;

  /// For logs: "<PCMBuffer 882/882 frames, 2 ch>".
  std::string description() const;

 private:
  PCMBuffer(const AudioFormat& format, std::uint32_t frameCapacity);

  AudioFormat format_;
  std::uint32_t capacity_ = 0;
  std::uint32_t length_ = 0;
  std::vector<float> samples_;
};

}  // namespace tarn::audio
