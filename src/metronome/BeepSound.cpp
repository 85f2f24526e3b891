/*
 * Synthesises the beep sample by sample as a sine multiplied by a symmetric fade envelope.
 */
#include "metronome/BeepSound.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarn {

std::unique_ptr<audio::PCMBuffer> BeepSound::makeBuffer() {
  // 44,100 x 0.080 gives 3,528 frames; the fade's 176.4 is truncated to 176.
  const auto frames = static_cast<std::uint32_t>(kSampleRate * kSeconds);
  const auto fadeFrames = static_cast<std::uint32_t>(kSampleRate * kFadeSeconds);
  auto buffer = audio::PCMBuffer::make(*audio::AudioFormat::standard(kSampleRate, 1), frames);
  buffer->setFrameLength(frames);
  float* samples = buffer->channelData(0);
  for (std::uint32_t frame = 0; frame < frames; ++frame) {
    // Distance to the nearer end: frames 0 and 3,527 both give 0, hence silence, and full level
    // starts at 176.
    const std::uint32_t edge = std::min(frame, frames - 1 - frame);
    const double fade =
        edge >= fadeFrames ? 1.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * edge / fadeFrames);
    const double phase = 2.0 * std::numbers::pi * kFrequency * frame / kSampleRate;
    samples[frame] = static_cast<float>(kAmplitude * fade * std::sin(phase));
  }
  return buffer;
}

}  // namespace tarn
