// AudioTime: a moment on an audio timeline: a sample position at a sample rate and, when known,
// the host time at which that sample is rendered. Host time counts nanoseconds of the monotonic
// clock (Clock::monotonicSeconds of the engine's clock, so a virtual clock in tests), the same
// clock dispatch deadlines count. A plain value; any thread.
#pragma once

#include <cstdint>
#include <optional>

namespace tarn::audio {

class AudioTime {
 public:
  /// A time with a sample position only (what a player's schedule takes).
  static AudioTime atSample(std::int64_t sampleTime, double sampleRate) {
    return AudioTime(sampleTime, sampleRate, std::nullopt);
  }
  /// A time with both a sample position and the host time of that sample.
  static AudioTime atSampleAndHost(std::int64_t sampleTime, double sampleRate,
                                   std::int64_t hostTime) {
    return AudioTime(sampleTime, sampleRate, hostTime);
  }

  std::int64_t sampleTime() const { return sampleTime_; }
  double sampleRate() const { return sampleRate_; }
  bool isHostTimeValid() const { return hostTime_.has_value(); }
  /// Nanoseconds of the monotonic clock; none when not known.
  std::optional<std::int64_t> hostTime() const { return hostTime_; }

  /// The sample position expressed at another rate, truncated toward zero.
  std::int64_t sampleTimeAtRate(double rate) const;

  /// Seconds to host-time nanoseconds, rounded to the nearest nanosecond.
  static std::int64_t hostTimeForSeconds(double seconds);
  static double secondsForHostTime(std::int64_t hostTime);

  friend bool operator==(const AudioTime&, const AudioTime&) = default;

 private:
  AudioTime(std::int64_t sampleTime, double sampleRate, std::optional<std::int64_t> hostTime)
      : sampleTime_(sampleTime), sampleRate_(sampleRate), hostTime_(hostTime) {}

  std::int64_t sampleTime_ = 0;
  double sampleRate_ = 0.0;
  std::optional<std::int64_t> hostTime_;
};

}  // namespace tarn::audio
