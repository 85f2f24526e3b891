/*
 * Converts sample positions between rates, and seconds to and from nanosecond host time.
 */
#include "platform/audio/AudioTime.h"

#include <cmath>

namespace tarn::audio {

std::int64_t AudioTime::sampleTimeAtRate(double rate) const {
  // The negated test also catches a NaN rate, which `<= 0.0` would let through.
  if (rate == sampleRate_ || !(sampleRate_ > 0.0)) return sampleTime_;
  // Sample 100 at 44100 Hz becomes 108.84 at 48000 Hz, returned as 108.
  return static_cast<std::int64_t>(static_cast<double>(sampleTime_) * rate / sampleRate_);
}

std::int64_t AudioTime::hostTimeForSeconds(double seconds) {
  return static_cast<std::int64_t>(std::llround(seconds * 1e9));
}

double AudioTime::secondsForHostTime(std::int64_t hostTime) {
  return static_cast<double>(hostTime) / 1e9;
}

}  // namespace tarn::audio
