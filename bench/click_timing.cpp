// click_timing: plays the metronome for real into a private sound server's null sink, records
// the sink, and prints what the recording says: clicks missing, intervals, drift and how far
// each bell report lands from its click's sound. Optionally with busy threads beside it.
//
//   click_timing --output pulse|portaudio|system --tempo BPM --rhythm NAME --seconds S [--load N]
//
// "portaudio" plays through ALSA's default device, which on a desktop is the pulse plugin into
// the same server: the path the metronome took before it spoke to the server directly.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "metronome/Rhythm.h"
#include "support/LiveClickRun.h"

int main(int argc, char** argv) {
  tarn::test::LiveClickSettings settings;
  for (int index = 1; index + 1 < argc; index += 2) {
    const std::string option = argv[index], value = argv[index + 1];
    if (option == "--output") {
      if (value == "pulse") settings.output = tarn::audio::OutputChoice::PulseAudio;
      else if (value == "portaudio") settings.output = tarn::audio::OutputChoice::PortAudio;
      else if (value == "system") settings.output = tarn::audio::OutputChoice::System;
      else return std::fprintf(stderr, "click_timing: unknown output '%s'\n", value.c_str()), 2;
    } else if (option == "--tempo") {
      settings.tempo = std::atof(value.c_str());
    } else if (option == "--rhythm") {
      auto rhythm = tarn::Rhythm::named(value);
      if (!rhythm) return std::fprintf(stderr, "click_timing: unknown rhythm '%s'\n", value.c_str()), 2;
      settings.rhythm = *rhythm;
    } else if (option == "--seconds") {
      settings.seconds = std::atof(value.c_str());
    } else if (option == "--load") {
      settings.loadThreads = static_cast<unsigned>(std::atoi(value.c_str()));
    } else {
      return std::fprintf(stderr, "click_timing: unknown option '%s'\n", option.c_str()), 2;
    }
  }
  std::string whyNot;
  auto server = tarn::test::PulseTestServer::start(whyNot);
  if (!server) return std::fprintf(stderr, "click_timing: no sound server: %s\n", whyNot.c_str()), 1;
  const auto result = tarn::test::runLiveClicks(*server, settings);
  if (!result.error.empty()) return std::fprintf(stderr, "click_timing: %s\n", result.error.c_str()), 1;
  std::printf("%g BPM %s for %g s with %u busy threads on '%s'\n", settings.tempo,
              std::string(settings.rhythm.caseName()).c_str(), settings.seconds,
              settings.loadThreads, result.device.c_str());
  std::printf("latency %.1f ms at start, %.1f ms at the end; buffer %u frames; underruns %llu; "
              "clicks dropped %lld\n",
              1e3 * result.latencyAtStart, 1e3 * result.latencyAtEnd, result.bufferFrames,
              static_cast<unsigned long long>(result.underruns),
              static_cast<long long>(result.droppedClicks));
  std::printf("worst lateness of a real-time thread's 1 ms sleep: %.1f ms\n",
              1e3 * result.worstRealTimeLateness);
  std::printf("%s\n", result.timing.describe(tarn::test::PulseTestServer::kSinkRate).c_str());
  return 0;
}
