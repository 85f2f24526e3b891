// TriangleWaveSounds: the metronome's two click sounds, synthesized once when the metronome is
// built: 20 ms of a triangle wave (no envelope) at amplitude 2.0, the same on every channel.
// The accent is 1567.98 Hz, the normal click 1046.5 Hz. Any thread (not the real-time callback:
// it allocates and logs).
#pragma once

#include <memory>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/PCMBuffer.h"

namespace tarn {

struct TriangleWaveSounds {
  static constexpr float kAccentFrequency = 1567.98f;
  static constexpr float kNormalFrequency = 1046.5f;

  /// A new buffer of `format` holding one click of `frequency` Hz: rate x 0.02 frames
  /// (truncated), each sample 2 x (|p x -4 + 2| - 1) with p the phase in [0, 1). Logs
  /// "Buffer: <format> <buffer>" with an empty line after. A buffer that cannot be made stops
  /// the program with "Unable to create sound buffer: <frequency>".
  static std::unique_ptr<audio::PCMBuffer> makeBuffer(const audio::AudioFormat& format,
                                                      float frequency);
};

}  // namespace tarn
