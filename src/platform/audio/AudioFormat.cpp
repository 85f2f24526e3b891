/*
 * Checks a rate and channel count before a format is built from them, and writes a format as text.
 */
#include "platform/audio/AudioFormat.h"

#include <cmath>
#include <sstream>

namespace tarn::audio {

std::optional<AudioFormat> AudioFormat::standard(double sampleRate, std::uint32_t channels) {
  // NaN compares false with `<= 0.0`, so it takes the isfinite test to reject it.
  if (!std::isfinite(sampleRate) || sampleRate <= 0.0) return std::nullopt;
  if (channels == 0 || channels > kMaxChannels) return std::nullopt;
  return AudioFormat(sampleRate, channels);
}

std::string AudioFormat::description() const {
  std::ostringstream text;
  text << "<AudioFormat " << channels_ << " ch, " << sampleRate_ << " Hz, Float32, deinterleaved>";
  return text.str();
}

}  // namespace tarn::audio
