// LiveClickRun: plays the metronome for real through a sound server while recording the sink,
// with a CPU load beside it, and measures the result (ClickTiming). Used by the real-time test
// and by bench/click_timing. The server is a private PulseTestServer; PULSE_SERVER points at it
// during the run, so the engine's sound-server device (and ALSA's pulse plugin, for the
// PortAudio path) play into its null sink.
#pragma once

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "metronome/Metronome.h"
#include "metronome/MetronomeDelegate.h"
#include "support/ClickTiming.h"
#include "support/PulseTestServer.h"
#include "support/SinkRecorder.h"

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

/// Busy threads at normal priority while alive.
class CpuLoad {
 public:
  explicit CpuLoad(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i) {
      threads_.emplace_back([this] {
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

/// Watches what the machine gives real-time threads while alive: a SCHED_FIFO thread (where
/// granted) that sleeps 1 ms at a time and keeps its worst lateness. On an overcommitted virtual
/// machine even real-time threads stop for tens of milliseconds now and then; no sound server
/// or client can keep time through that, and the run says so instead of blaming the client.
class RealTimeWatch {
 public:
  RealTimeWatch() {
    thread_ = std::thread([this] {
      sched_param parameters{};
      parameters.sched_priority = 2;
      isRealTime_ = pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters) == 0;
      while (!stopping_.load(std::memory_order_relaxed)) {
        const auto before = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const double late =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count() - 0.001;
        if (late > worst_.load(std::memory_order_relaxed)) worst_.store(late, std::memory_order_relaxed);
      }
    });
  }
  ~RealTimeWatch() { stop(); }
  RealTimeWatch(const RealTimeWatch&) = delete;
  RealTimeWatch& operator=(const RealTimeWatch&) = delete;
  void stop() {
    stopping_.store(true);
    if (thread_.joinable()) thread_.join();
  }
  /// Seconds; after stop.
  double worstLateness() const { return worst_.load(); }
  bool isRealTime() const { return isRealTime_; }

 private:
  std::atomic<bool> stopping_{false};
  std::atomic<double> worst_{0.0};
  bool isRealTime_ = false;
  std::thread thread_;
};

struct LiveClickResult {
  std::string error;  // non-empty: the run did not happen
  std::string device;
  double latencyAtStart = 0.0, latencyAtEnd = 0.0;  // seconds
  std::uint32_t bufferFrames = 0;
  std::uint64_t underruns = 0;
  std::int64_t droppedClicks = 0;
  /// The worst lateness of a real-time thread's 1 ms sleep during the run (seconds).
  double worstRealTimeLateness = 0.0;
  ClickTiming timing;
};

struct LiveClickSettings {
  audio::OutputChoice output = audio::OutputChoice::PulseAudio;
  double tempo = 500.0;
  Rhythm rhythm = Rhythm::sixteenths;
  double seconds = 60.0;
  unsigned loadThreads = 0;
};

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
    CpuLoad load(settings.loadThreads);
    metronome->start();
    if (!metronome->isPlaying()) {
      result.error = "the metronome did not start";
      return result;
    }
    result.device = metronome->engine().deviceName();
    result.latencyAtStart = metronome->engine().outputNode().presentationLatency();
    std::this_thread::sleep_for(std::chrono::duration<double>(settings.seconds));
    result.latencyAtEnd = metronome->engine().outputNode().presentationLatency();
    result.bufferFrames = metronome->engine().deviceBufferFrames();
    metronome->stop();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the last clicks reach the sink
  recorder.stop();
  watch.stop();
  result.worstRealTimeLateness = watch.worstLateness();
  result.underruns = metronome->engine().underruns();
  result.droppedClicks = metronome->droppedClicks();
  const double exact = PulseTestServer::kSinkRate * 60.0 / (settings.tempo * settings.rhythm.clickFactor());
  result.timing = analyseClicks(recorder.onsets(), exact, reports->times(),
                                [&](std::int64_t frame) { return recorder.hostTimeOfFrame(frame); });
  return result;
}

}  // namespace tarn::test
