// MetronomeBench: what the click scheduler costs.
// - Offline rendering speed: seconds of audio rendered per second of CPU (the audio_per_cpu
//   counter), through the offline device in 256-frame periods, scheduling included.
// - The real-time path alone: one 256-frame period mixed (audio_per_cpu: times real time).
// - CPU while playing at 500 BPM in thirtySeconds through the paced null device, in real time
//   (cpu_percent of one core, for the whole process: device thread, completions, scheduling).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "metronome/Metronome.h"

namespace {

using tarn::Metronome;
using tarn::Rhythm;

double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::shared_ptr<Metronome> offlineMetronome(double tempo, Rhythm rhythm) {
  auto metronome = Metronome::make({tarn::audio::OutputChoice::Offline, &tarn::Clock::system()});
  metronome->setRhythmSelection(rhythm);
  metronome->setTempo(tempo);
  return metronome;
}

void renderOffline(benchmark::State& state, double tempo, Rhythm rhythm) {
  auto metronome = offlineMetronome(tempo, rhythm);
  auto& device = *metronome->engine().offlineDevice();
  std::vector<float> left(256), right(256);
  float* channels[] = {left.data(), right.data()};
  metronome->start();
  constexpr int kPeriodsPerIteration = 1723;  // about 10 s of audio
  for (auto _ : state) {
    for (int period = 0; period < kPeriodsPerIteration; ++period) {
      device.pull(channels, 2, 256);
      device.deliverCompletions();
    }
    benchmark::DoNotOptimize(left.data());
  }
  metronome->stop();
  const double audioSeconds = kPeriodsPerIteration * 256 / Metronome::kSampleRate;
  state.counters["audio_per_cpu"] =
      benchmark::Counter(audioSeconds * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

void BM_RenderOffline_120_zeroFour(benchmark::State& state) {
  renderOffline(state, 120, Rhythm::zeroFour);
}
void BM_RenderOffline_500_thirtySeconds(benchmark::State& state) {
  renderOffline(state, 500, Rhythm::thirtySeconds);
}
BENCHMARK(BM_RenderOffline_120_zeroFour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderOffline_500_thirtySeconds)->Unit(benchmark::kMillisecond);

// The mixer alone (what the real-time callback does), with completions run outside the timing.
void BM_MixOnePeriod_500_thirtySeconds(benchmark::State& state) {
  auto metronome = offlineMetronome(500, Rhythm::thirtySeconds);
  auto& device = *metronome->engine().offlineDevice();
  std::vector<float> left(256), right(256);
  float* channels[] = {left.data(), right.data()};
  metronome->start();
  for (auto _ : state) {
    device.pull(channels, 2, 256);
    state.PauseTiming();
    device.deliverCompletions();
    state.ResumeTiming();
    benchmark::DoNotOptimize(left.data());
  }
  metronome->stop();
  // Seconds of audio mixed per CPU second: how many times faster than real time.
  state.counters["audio_per_cpu"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 256.0 / Metronome::kSampleRate,
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixOnePeriod_500_thirtySeconds);

// Real time: one second of playing per iteration through the null device.
void BM_PlayNullDevice_500_thirtySeconds(benchmark::State& state) {
  auto metronome = Metronome::make({tarn::audio::OutputChoice::Null, &tarn::Clock::system()});
  metronome->setRhythmSelection(Rhythm::thirtySeconds);
  metronome->setTempo(500);
  metronome->start();
  double cpu = 0.0;
  double wall = 0.0;
  for (auto _ : state) {
    const double cpuBefore = processCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    cpu += processCpuSeconds() - cpuBefore;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  }
  metronome->stop();
  state.counters["cpu_percent"] = 100.0 * cpu / wall;
}
BENCHMARK(BM_PlayNullDevice_500_thirtySeconds)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
