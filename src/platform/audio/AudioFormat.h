// AudioFormat: the sample layout every buffer, player and device of the audio layer uses: 32-bit
// float samples, non-interleaved (one array per channel), at a sample rate with a channel count.
// A plain value; any thread. Interleaved and integer formats exist only at the edges (WAV files),
// never inside the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarn::audio {

class AudioFormat {
 public:
  /// The most channels a format may have.
  static constexpr std::uint32_t kMaxChannels = 8;

  /// The standard format (float, non-interleaved) at `sampleRate` with `channels` channels; none
  /// when the rate is not a finite positive number or the channel count is 0 or above kMaxChannels.
  static std::optional<AudioFormat> standard(double sampleRate, std::uint32_t channels);

  double sampleRate() const { return sampleRate_; }
  std::uint32_t channelCount() const { return channels_; }
  /// Always false: samples of each channel lie in their own array.
  bool isInterleaved() const { return false; }

  /// For logs: "<AudioFormat 2 ch, 44100 Hz, Float32, deinterleaved>".
  std::string description() const;

  friend bool operator==(const AudioFormat&, const AudioFormat&) = default;

 private:
  AudioFormat(double sampleRate, std::uint32_t channels)
      : sampleRate_(sampleRate), channels_(channels) {}

  double sampleRate_ = 44100.0;
  std::uint32_t channels_ = 2;
};

}  // namespace tarn::audio
