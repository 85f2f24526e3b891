// click_timing: plays the metronome for real into a private sound server's null sink, records
// the sink, and prints what the recording says: clicks missing, intervals, drift and how far
// each bell report lands from its click's sound. Optionally with busy threads beside it.
//
//   click_timing --output pulse|portaudio|system --tempo BPM --rhythm NAME --seconds S [--load N]
//                [--series FILE] [--server-log FILE] [--stall SECONDS --stall-every SECONDS] [--pin 1]
//
// --series writes one line per second of the run: the bell's median and worst offset, how far
// the recorder's frame-to-time readings lay from the mapping it used, the engine's latency, the
// underruns so far and the onsets' drift. --server-log keeps the server's debug log (every
// underrun and rewind it made). --stall stops the server for that long every --stall-every
// seconds, forcing underruns. --pin 1 runs the sound path on one processor, as the real-time
// test does, and judges the faults by that processor's stops.
//
// "portaudio" plays through ALSA's default device, which on a desktop is the pulse plugin into
// the same server: the path the metronome took before it spoke to the server directly.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "metronome/Rhythm.h"
#include "support/LiveClickRun.h"

namespace {

/// One line per second of the run; times are seconds since the first engine sample.
void writeSeries(const std::string& path, const tarn::test::LiveClickResult& result,
                 double origin, double rate) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    std::fprintf(stderr, "click_timing: cannot write %s\n", path.c_str());
    return;
  }
  const double start = result.engineSamples.empty() ? 0.0 : result.engineSamples.front().time;
  struct Second {
    std::vector<double> bell, origins;
    double latency = 0.0;
    unsigned long long underruns = 0;
    double drift = 0.0;
    bool hasEngine = false;
  };
  std::map<long, Second> seconds;
  const auto at = [&](double time) -> Second& { return seconds[static_cast<long>(time - start)]; };
  for (const auto& [time, offset] : result.timing.bellSeries) at(time).bell.push_back(offset);
  for (const auto& [time, reading] : result.originReadings) at(time).origins.push_back(reading - origin);
  for (const auto& sample : result.engineSamples) {
    Second& second = at(sample.time);
    second.latency = sample.latency;
    second.underruns = sample.underruns;
    second.hasEngine = true;
  }
  for (const auto& [frame, drift] : result.timing.driftSteps) {
    at(origin + static_cast<double>(frame) / rate).drift = drift;
  }
  std::fprintf(file, "second bell_median_ms bell_max_ms origin_median_ms origin_min_ms origin_max_ms "
                     "latency_ms underruns drift_step_frames\n");
  for (auto& [second, values] : seconds) {
    const auto median = [](std::vector<double> v) { return v.empty() ? 0.0 : tarn::test::medianOf(std::move(v)); };
    const auto largest = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
    const auto smallest = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); };
    std::fprintf(file, "%ld %.2f %.2f %.2f %.2f %.2f %.2f %llu %.1f\n", second, 1e3 * median(values.bell),
                 1e3 * largest(values.bell), 1e3 * median(values.origins), 1e3 * smallest(values.origins),
                 1e3 * largest(values.origins), 1e3 * values.latency, values.underruns, values.drift);
  }
  std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
  tarn::test::LiveClickSettings settings;
  std::string seriesPath, serverLogPath;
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
    } else if (option == "--stall") {
      settings.serverStallSeconds = std::atof(value.c_str());
    } else if (option == "--stall-every") {
      settings.serverStallEvery = std::atof(value.c_str());
    } else if (option == "--series") {
      seriesPath = value;
    } else if (option == "--server-log") {
      serverLogPath = value;
    } else if (option == "--pin") {
      settings.pinToOneProcessor = value == "1";
    } else if (option == "--load") {
      settings.loadThreads = static_cast<unsigned>(std::atoi(value.c_str()));
    } else {
      return std::fprintf(stderr, "click_timing: unknown option '%s'\n", option.c_str()), 2;
    }
  }
  std::string whyNot;
  auto server = tarn::test::PulseTestServer::start(whyNot, serverLogPath.empty() ? "notice" : "debug");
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
  const auto judged = tarn::test::judgedFaultsOf(result, 0.010);
  const double start = result.engineSamples.empty() ? 0.0 : result.engineSamples.front().time;
  std::size_t excused = 0;
  for (const auto& fault : judged) excused += fault.isExcused;
  std::printf("%zu faults, %zu of them caused by a stop of the sound's processor (%zu stops over %.0f ms%s)\n",
              judged.size(), excused, result.soundStalls().size(), 1e3 * tarn::test::RealTimeWatch::kStallSeconds,
              result.soundProcessor < 0 ? ", any processor: the sound path was not pinned" : "");
  for (std::size_t i = 0; i < judged.size() && i < 40; ++i) {
    std::printf("  %8.3f s  %s%s\n", judged[i].fault.hostTime - start, judged[i].fault.what.c_str(),
                judged[i].isExcused ? " (stop)" : "");
  }
  for (const auto& stall : result.serverStalls) {
    std::printf("  server stopped %.3f to %.3f s\n", stall.start - start, stall.end - start);
  }
  if (!seriesPath.empty()) {
    // The mapping the recorder used: the host time of frame 0.
    const double origin = result.timing.onsets > 0 ? result.frameZeroHostTime : 0.0;
    writeSeries(seriesPath, result, origin, tarn::test::PulseTestServer::kSinkRate);
  }
  if (!serverLogPath.empty()) {
    std::error_code error;
    std::filesystem::copy_file(server->logPath(), serverLogPath,
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) std::fprintf(stderr, "click_timing: cannot copy the server's log: %s\n", error.message().c_str());
  }
  return 0;
}
