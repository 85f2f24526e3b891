// BeepSound: the end-of-timer beep's sound, made by the program itself: 80 ms of an 880 Hz sine
// at half of full scale, mono, 44,100 Hz, with 4 ms raised-cosine fades so it starts and ends
// without a click. The shipped resource "BEEP!.wav" is this sound written as 16-bit PCM (by
// the make_beep tool); BeepPlayer plays the file. Any thread.
#pragma once

#include <memory>

#include "platform/audio/PCMBuffer.h"

namespace tarn {

struct BeepSound {
  static constexpr double kSampleRate = 44100.0;
  static constexpr double kSeconds = 0.080;
  static constexpr double kFrequency = 880.0;
  static constexpr double kAmplitude = 0.5;
  static constexpr double kFadeSeconds = 0.004;

  static std::unique_ptr<audio::PCMBuffer> makeBuffer();
};

}  // namespace tarn
