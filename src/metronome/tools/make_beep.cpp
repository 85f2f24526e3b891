// make_beep: writes the end-of-timer beep (BeepSound) as a 16-bit WAV file, the shipped
// resource "resources/BEEP!.wav":  make_beep resources/BEEP!.wav
#include <cstdio>

#include "metronome/BeepSound.h"
#include "platform/audio/WavFile.h"

// Exits with 2 for a wrong argument count and with 1 when the file cannot be created, written or
// closed.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_beep FILE\n");
    return 2;
  }
  const auto sound = tarn::BeepSound::makeBuffer();
  auto file = tarn::audio::WavFile::create(argv[1], sound->format());
  if (!file) {
    std::fprintf(stderr, "make_beep: %s\n", file.error().message.c_str());
    return 1;
  }
  // append() takes an array of channel pointers; this one has a single entry, channel 0.
  const float* channels[] = {sound->channelData(0)};
  if (auto appended = file.value().append(channels, sound->frameLength()); !appended) {
    std::fprintf(stderr, "make_beep: %s\n", appended.error().message.c_str());
    return 1;
  }
  // Closed explicitly so that a failure at this last step also reaches the exit code.
  if (auto closed = file.value().close(); !closed) {
    std::fprintf(stderr, "make_beep: %s\n", closed.error().message.c_str());
    return 1;
  }
  return 0;
}
