// LiveClickRun: plays the metronome for real through a sound server while recording the sink,
// with a CPU load beside it, and measures the result (ClickTiming). Used by the real-time test
// and by bench/click_timing. The server is a private PulseTestServer; PULSE_SERVER points at it
// during the run, so the engine's sound-server device (and ALSA's pulse plugin, for the
// PortAudio path) play into its null sink.
#pragma once

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "metronome/Metronome.h"
#include "metronome/MetronomeDelegate.h"
#include "support/ClickTiming.h"
#include "support/PulseTestServer.h"
#include "support/SinkRecorder.h"
#include "support/StallVerdict.h"

namespace tarn::test {

/// Keeps the host time of every report, in order.
class ReportLog final : public MetronomeDelegate {
 public:
  void metronomeTicking(Metronome&, MetronomeBeat) override {
    const double now = SinkRecorder::now();
    std::lock_guard lock(mutex_);
    times_.push_back(now);
  }
  std::vector<double> times() const {
    std::lock_guard lock(mutex_);
    return times_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<double> times_;
};

/// The processors this thread may run on.
inline cpu_set_t allowedProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  (void)sched_getaffinity(0, sizeof set, &set);
  return set;
}

/// Busy threads at normal priority while alive, off processor `avoided` (when >= 0 and there are
/// others).
class CpuLoad {
 public:
  explicit CpuLoad(unsigned threads, int avoided = -1, cpu_set_t allowed = allowedProcessors()) {
    if (avoided >= 0 && CPU_COUNT(&allowed) > 1) CPU_CLR(avoided, &allowed);
    for (unsigned i = 0; i < threads; ++i) {
      threads_.emplace_back([this, allowed] {
        (void)pthread_setaffinity_np(pthread_self(), sizeof allowed, &allowed);
        double x = 1.0;
        while (!stopping_.load(std::memory_order_relaxed)) x = std::sqrt(x + 1.0);
        sink_.store(x, std::memory_order_relaxed);
      });
    }
  }
  ~CpuLoad() {
    stopping_.store(true);
    for (auto& thread : threads_) thread.join();
  }
  CpuLoad(const CpuLoad&) = delete;
  CpuLoad& operator=(const CpuLoad&) = delete;

 private:
  std::atomic<bool> stopping_{false};
  std::atomic<double> sink_{0.0};
  std::vector<std::thread> threads_;
};

/// Watches what the machine gives real-time threads while alive: one SCHED_FIFO thread (where
/// granted) on each processor, sleeping 1 ms at a time, notes every wake-up later than
/// kStallSeconds as a stall with its time. On an overcommitted virtual machine each virtual
/// processor is stopped now and then for tens of milliseconds, even real-time threads on it; no
/// sound server or client keeps time through that, and a run can tell a fault that coincided
/// with such a stall from one that did not.
class RealTimeWatch {
 public:
  static constexpr double kStallSeconds = 0.002;  // a 1 ms sleep of a real-time thread wakes within 0.1 ms
  using Stall = ProcessorStall;

  RealTimeWatch() {
    const long processors = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    watchers_.resize(static_cast<std::size_t>(processors));
    for (long processor = 0; processor < processors; ++processor) {
      Watcher& watcher = watchers_[static_cast<std::size_t>(processor)];
      watcher.stalls.reserve(kMaxStalls);  // the watch allocates nothing while it runs
      watcher.thread = std::thread([this, &watcher, processor] {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(static_cast<int>(processor), &set);
        (void)pthread_setaffinity_np(pthread_self(), sizeof set, &set);
        sched_param parameters{};
        parameters.sched_priority = 2;
        watcher.isRealTime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters) == 0;
        while (!stopping_.load(std::memory_order_relaxed)) {
          const double due = SinkRecorder::now() + 0.001;
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          const double woke = SinkRecorder::now();
          watcher.worst = std::max(watcher.worst, woke - due);
          if (woke - due > kStallSeconds && watcher.stalls.size() < kMaxStalls) {
            watcher.stalls.push_back(Stall{due, woke, static_cast<int>(processor)});
          }
        }
      });
    }
  }
  ~RealTimeWatch() { stop(); }
  RealTimeWatch(const RealTimeWatch&) = delete;
  RealTimeWatch& operator=(const RealTimeWatch&) = delete;
  void stop() {
    stopping_.store(true);
    for (Watcher& watcher : watchers_) {
      if (watcher.thread.joinable()) watcher.thread.join();
    }
  }
  /// Seconds; after stop.
  double worstLateness() const {
    double worst = 0.0;
    for (const Watcher& watcher : watchers_) worst = std::max(worst, watcher.worst);
    return worst;
  }
  /// Every stall of every processor, by time; after stop.
  std::vector<Stall> stalls() const {
    std::vector<Stall> all;
    for (const Watcher& watcher : watchers_) all.insert(all.end(), watcher.stalls.begin(), watcher.stalls.end());
    std::sort(all.begin(), all.end(), [](const Stall& a, const Stall& b) { return a.start < b.start; });
    return all;
  }
  bool isRealTime() const {
    return std::all_of(watchers_.begin(), watchers_.end(), [](const Watcher& w) { return w.isRealTime; });
  }

 private:
  static constexpr std::size_t kMaxStalls = 100000;
  struct Watcher {
    std::thread thread;
    std::vector<Stall> stalls;  // its thread only, until stop
    double worst = 0.0;
    bool isRealTime = false;
  };
  std::atomic<bool> stopping_{false};
  std::vector<Watcher> watchers_;
};

/// What the engine said at one moment of a run (host seconds; the latency in seconds).
struct EngineSample {
  double time = 0.0;
  double latency = 0.0;
  std::uint64_t underruns = 0;
};

struct LiveClickResult {
  std::string error;  // non-empty: the run did not happen
  std::string device;
  double latencyAtStart = 0.0, latencyAtEnd = 0.0;  // seconds
  std::uint32_t bufferFrames = 0;
  std::uint64_t underruns = 0;
  std::int64_t droppedClicks = 0;
  /// The worst lateness of a real-time thread's 1 ms sleep during the run (seconds), and every
  /// stall of a processor longer than RealTimeWatch::kStallSeconds.
  double worstRealTimeLateness = 0.0;
  std::vector<RealTimeWatch::Stall> stalls;
  ClickTiming timing;
  /// The engine's latency and underruns every 5 ms of the run, and the recorder's mapping
  /// readings, for looking inside a run.
  std::vector<EngineSample> engineSamples;
  std::vector<std::pair<double, double>> originReadings;
  /// The host time the recorder mapped the recording's frame 0 to.
  double frameZeroHostTime = 0.0;
  /// When the run stopped the server (LiveClickSettings::serverStallSeconds).
  std::vector<RealTimeWatch::Stall> serverStalls;
  /// The processor the sound path was pinned to, or -1.
  int soundProcessor = -1;

  /// The stalls of the processor the sound ran on (of every processor when it was not pinned).
  std::vector<ProcessorStall> soundStalls() const {
    std::vector<ProcessorStall> found;
    for (const ProcessorStall& stall : stalls) {
      if (soundProcessor < 0 || stall.processor == soundProcessor) found.push_back(stall);
    }
    return found;
  }
};

struct LiveClickSettings {
  audio::OutputChoice output = audio::OutputChoice::PulseAudio;
  double tempo = 500.0;
  Rhythm rhythm = Rhythm::sixteenths;
  double seconds = 60.0;
  unsigned loadThreads = 0;
  /// When positive: the server is stopped for `serverStallSeconds` every `serverStallEvery`
  /// seconds of the run (the first after one period), forcing underruns.
  double serverStallSeconds = 0.0;
  double serverStallEvery = 0.0;
  /// The sound path (this process and the server) on one processor, the busy threads off it.
  bool pinToOneProcessor = false;
};

/// Puts every thread of this process on processor `processor` while alive (threads started
/// meanwhile inherit it), and then back on the processors they had: the sound path of a run
/// then shares one processor, and only that processor's stalls can excuse its faults.
class ScopedProcessorPin {
 public:
  explicit ScopedProcessorPin(int processor) : saved_(allowedProcessors()) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    setAll(one);
  }
  ~ScopedProcessorPin() { setAll(saved_); }
  ScopedProcessorPin(const ScopedProcessorPin&) = delete;
  ScopedProcessorPin& operator=(const ScopedProcessorPin&) = delete;
  const cpu_set_t& saved() const { return saved_; }

 private:
  static void setAll(const cpu_set_t& set) {
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
      (void)sched_setaffinity(std::atoi(task.path().filename().c_str()), sizeof set, &set);
    }
  }
  cpu_set_t saved_;
};

/// The highest processor this thread may run on (others' builds are spread evenly: any will do).
inline int lastAllowedProcessor() {
  const cpu_set_t set = allowedProcessors();
  for (int processor = CPU_SETSIZE - 1; processor >= 0; --processor) {
    if (CPU_ISSET(processor, &set)) return processor;
  }
  return 0;
}

/// Points PULSE_SERVER at a server while alive, and puts back what was there.
class ScopedPulseServer {
 public:
  explicit ScopedPulseServer(const std::string& address) {
    if (const char* old = std::getenv("PULSE_SERVER")) previous_ = old;
    setenv("PULSE_SERVER", address.c_str(), 1);
  }
  ~ScopedPulseServer() {
    if (previous_) setenv("PULSE_SERVER", previous_->c_str(), 1);
    else unsetenv("PULSE_SERVER");
  }
  ScopedPulseServer(const ScopedPulseServer&) = delete;
  ScopedPulseServer& operator=(const ScopedPulseServer&) = delete;

 private:
  std::optional<std::string> previous_;
};

/// Plays on `server` as `settings` say and measures. PULSE_SERVER points at it meanwhile.
inline LiveClickResult runLiveClicks(const PulseTestServer& server, const LiveClickSettings& settings) {
  LiveClickResult result;
  const ScopedPulseServer pointed(server.address());
  const cpu_set_t allowed = allowedProcessors();
  std::optional<ScopedProcessorPin> pin;
  if (settings.pinToOneProcessor) {
    result.soundProcessor = lastAllowedProcessor();
    pin.emplace(result.soundProcessor);
    server.pinTo(result.soundProcessor);
  }
  SinkRecorder recorder;
  if (!recorder.start(server.address(), server.monitor(), PulseTestServer::kSinkRate, result.error)) {
    return result;
  }
  if (!recorder.awaitFlowing()) {
    result.error = "the sink's monitor delivers no sound";
    return result;
  }
  auto metronome = Metronome::make({settings.output, &Clock::system()});
  metronome->setRhythmSelection(settings.rhythm);
  metronome->setTempo(settings.tempo);
  auto reports = std::make_shared<ReportLog>();
  metronome->setDelegate(reports);
  RealTimeWatch watch;
  {
    CpuLoad load(settings.loadThreads, result.soundProcessor, allowed);
    metronome->start();
    if (!metronome->isPlaying()) {
      result.error = "the metronome did not start";
      return result;
    }
    result.device = metronome->engine().deviceName();
    result.latencyAtStart = metronome->engine().outputNode().presentationLatency();
    const double end = SinkRecorder::now() + settings.seconds;
    double nextStall = settings.serverStallEvery > 0.0 && settings.serverStallSeconds > 0.0
                           ? SinkRecorder::now() + settings.serverStallEvery
                           : end;
    // The engine is sampled every 5 ms by a real-time thread, so an underrun's time is known
    // to that.
    sched_param fifo{};
    fifo.sched_priority = 2;
    const bool isSamplerRealTime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &fifo) == 0;
    for (double now = SinkRecorder::now(); now < end; now = SinkRecorder::now()) {
      if (now >= nextStall) {
        server.stall(settings.serverStallSeconds);
        result.serverStalls.push_back(RealTimeWatch::Stall{now, SinkRecorder::now(), -1});
        nextStall += settings.serverStallEvery;
      }
      result.engineSamples.push_back(EngineSample{SinkRecorder::now(), metronome->engine().outputNode().presentationLatency(),
                                                  metronome->engine().underruns()});
      std::this_thread::sleep_for(std::chrono::duration<double>(std::min(0.005, end - now)));
    }
    if (isSamplerRealTime) {
      sched_param normal{};
      (void)pthread_setschedparam(pthread_self(), SCHED_OTHER, &normal);
    }
    result.latencyAtEnd = metronome->engine().outputNode().presentationLatency();
    result.bufferFrames = metronome->engine().deviceBufferFrames();
    metronome->stop();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the last clicks reach the sink
  recorder.stop();
  watch.stop();
  result.worstRealTimeLateness = watch.worstLateness();
  result.stalls = watch.stalls();
  result.underruns = metronome->engine().underruns();
  result.droppedClicks = metronome->droppedClicks();
  const double exact = PulseTestServer::kSinkRate * 60.0 / (settings.tempo * settings.rhythm.clickFactor());
  result.originReadings = recorder.originReadings();
  result.frameZeroHostTime = recorder.hostTimeOfFrame(0);
  result.timing = analyseClicks(recorder.onsets(), exact, reports->times(),
                                [&](std::int64_t frame) { return recorder.hostTimeOfFrame(frame); });
  return result;
}

/// Every fault of a run with its time: the recording's (ClickTiming::faults) and each underrun,
/// at the moment the engine counted it.
inline std::vector<ClickFault> faultsOf(const LiveClickResult& result) {
  std::vector<ClickFault> faults = result.timing.faults;
  std::uint64_t counted = 0;
  for (const EngineSample& sample : result.engineSamples) {
    if (sample.underruns > counted) faults.push_back(ClickFault{sample.time, "an underrun", ClickFault::Kind::Underrun});
    counted = sample.underruns;
  }
  return faults;
}

/// The run's faults, each judged against the stalls of the processor the sound ran on.
inline std::vector<JudgedFault> judgedFaultsOf(const LiveClickResult& result, double allowance) {
  double latency = std::max(result.latencyAtStart, result.latencyAtEnd);
  for (const EngineSample& sample : result.engineSamples) latency = std::max(latency, sample.latency);
  return judgeAgainstStalls(faultsOf(result), result.soundStalls(), latency, allowance);
}

}  // namespace tarn::test
