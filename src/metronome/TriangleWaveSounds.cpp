/*
 * Synthesizes one click into a newly made audio buffer. makeBuffer() works out the frame count,
 * creates the buffer and sets its frame length, then a generator writes the same samples to each
 * channel. The length has to be set before the fill, which reads it back from the buffer.
 */
#include "metronome/TriangleWaveSounds.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "metronome/Fatal.h"
#include "platform/foundation/Log.h"

namespace tarn {
namespace {

/// Fills a buffer with the wave; only makeBuffer makes one.
class TriangleWaveGenerator {
 public:
  TriangleWaveGenerator(float amplitude, float frameCount, float freqHz, float sampleRate)
      : amplitude_(amplitude), frameCount_(frameCount), freqHz_(freqHz), sampleRate_(sampleRate) {}

  /// Writes the wave into every frame of the buffer's frame length, on every channel.
  void fill(audio::PCMBuffer& buffer) {
    log::console("Buffer: " + buffer.format().description() + " " + buffer.description() + "\n");
    const std::uint32_t length = buffer.frameLength();
    // Cycles per frame: 1046.5 Hz at 44100 frames per second gives about 0.0237.
    const float step = freqHz_ / sampleRate_;
    // Non-interleaved: each channel's own array gets the frames in order.
    for (std::uint32_t channel = 0; channel < buffer.channelCount(); ++channel) {
      float* samples = buffer.channelData(channel);
      for (std::uint32_t frame = 0; frame < length; ++frame) {
        // Taken from the frame number rather than summed up, so rounding errors do not build up
        // along the click.
        const float phase = std::fmod(step * static_cast<float>(frame), 1.0f);
        // With amplitude 2, phase 0 gives 2, phase 0.25 gives 0 and phase 0.5 gives -2; the wave
        // then climbs back.
        samples[frame] = amplitude_ * (std::fabs(phase * -4.0f + 2.0f) - 1.0f);
      }
    }
    frameCount_ = static_cast<float>(length);
  }

  float frameCount() const { return frameCount_; }

 private:
  float amplitude_;
  float frameCount_;
  float freqHz_;
  float sampleRate_;
};

std::string shortestText(float value) {
  char text[32];
  // Writes the shortest digits that read back as the same float, without a terminating zero, hence
  // the end pointer.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

}  // namespace

std::unique_ptr<audio::PCMBuffer> TriangleWaveSounds::makeBuffer(const audio::AudioFormat& format,
                                                                 float frequency) {
  // 44100 Hz gives 882 frames; 11025 Hz gives 220.5, cut to 220.
  const auto frames = static_cast<std::uint32_t>(format.sampleRate() * 0.02);
  auto buffer = audio::PCMBuffer::make(format, frames);
  if (!buffer) fatalError("Unable to create sound buffer: " + shortestText(frequency));
  buffer->setFrameLength(frames);
  TriangleWaveGenerator generator(2.0f, 0.0f, frequency, static_cast<float>(format.sampleRate()));
  generator.fill(*buffer);
  return buffer;
}

}  // namespace tarn
