// SinkRecorder: records a sound server's monitor source (what a sink plays) as it plays and
// finds the click onsets in it, keeping only the onsets, so ten minutes cost no memory. Each
// onset is a frame index of the recording at the sink's rate, and the recorder maps those
// frames to host time (the steady clock's seconds) from the server's own timing snapshots: each
// says which recorded frame the server was writing when it was taken and how far that frame
// was from being played (the sink's latency less the source's). The mapping is the straight
// line through those points, so it follows the sink's own clock: a null sink plays a few tens
// of parts per million fast (its clock adds whole microseconds per block), which a fixed rate
// would turn into milliseconds of apparent bell drift over ten minutes.
//
// An onset is the first sample above kThreshold after at least kQuietFrames below it.
#pragma once

#include <pulse/pulseaudio.h>

#include <sys/time.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tarn::test {

class SinkRecorder {
 public:
  static constexpr float kThreshold = 0.1f;
  static constexpr std::int64_t kQuietFrames = 96;  // 2 ms at 48 kHz

  SinkRecorder() = default;
  ~SinkRecorder() { stop(); }
  SinkRecorder(const SinkRecorder&) = delete;
  SinkRecorder& operator=(const SinkRecorder&) = delete;

  /// Connects to `server` (a PULSE_SERVER address) and records `source` at `rate` (mono).
  /// Waits at most 5 s; false with `error` set when it does not record.
  bool start(const std::string& server, const std::string& source, double rate, std::string& error) {
    rate_ = rate;
    loop_ = pa_threaded_mainloop_new();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Tarn sink recorder");
    if (pa_context_connect(context_, server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(loop_) < 0) {
      error = "cannot connect to " + server;
      return false;
    }
    if (!await([&] { return pa_context_get_state(context_); }, PA_CONTEXT_READY)) {
      error = "no server at " + server;
      return false;
    }
    pa_threaded_mainloop_lock(loop_);
    pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(rate), 1};
    stream_ = pa_stream_new(context_, "sink recording", &spec, nullptr);
    pa_stream_set_read_callback(stream_, &SinkRecorder::onRead, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(rate * 0.010) * sizeof(float);  // 10 ms reads
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
    const int connected = pa_stream_connect_record(stream_, source.c_str(), &attr, flags);
    pa_threaded_mainloop_unlock(loop_);
    if (connected < 0 || !await([&] { return pa_stream_get_state(stream_); }, PA_STREAM_READY)) {
      error = "cannot record " + source;
      return false;
    }
    return true;
  }

  void stop() {
    if (!loop_) return;
    pa_threaded_mainloop_lock(loop_);
    if (stream_) {
      pa_stream_disconnect(stream_);
      pa_stream_unref(stream_);
      stream_ = nullptr;
    }
    if (context_) {
      pa_context_disconnect(context_);
      pa_context_unref(context_);
      context_ = nullptr;
    }
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
  }

  /// Onset frames so far, in order. Any thread.
  std::vector<std::int64_t> onsets() const {
    std::lock_guard lock(mutex_);
    return onsets_;
  }
  std::int64_t framesRecorded() const { return frames_.load(); }
  /// Waits (at most 10 s) until two seconds of sound have come in: a server that just started
  /// delivers its first frames late, and its timing reports take a while to settle.
  bool awaitFlowing() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (framesRecorded() > static_cast<std::int64_t>(2 * rate_)) {
        std::lock_guard lock(mutex_);
        settled_ = origins_.size();
        settledSnapshots_ = snapshots_.size();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  /// Host time (steady clock seconds) at which recorded frame `frame` was played: the line
  /// through the server's snapshots after awaitFlowing (those more than 2 ms off the first
  /// line left out), or, with fewer than two, the median of libpulse's latency readings at the
  /// nominal rate.
  double hostTimeOfFrame(std::int64_t frame) const {
    std::lock_guard lock(mutex_);
    if (!isFitted_) fit();
    return fittedHost_ + (static_cast<double>(frame) - fittedFrame_) * fittedSecondsPerFrame_;
  }

  /// Every reading of the mapping after awaitFlowing: when it was read (host seconds) and the
  /// host time of frame 0 it gave. For measuring how the mapping moves during a run.
  std::vector<std::pair<double, double>> originReadings() const {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<double, double>> readings;
    for (std::size_t i = std::min(settled_, origins_.size()); i < origins_.size(); ++i) {
      readings.emplace_back(readTimes_[i], origins_[i]);
    }
    return readings;
  }

  static double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }

 private:
  template <typename State>
  bool await(auto state, State wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      pa_threaded_mainloop_lock(loop_);
      const State current = state();
      pa_threaded_mainloop_unlock(loop_);
      if (current == wanted) return true;
      if (!PA_CONTEXT_IS_GOOD(static_cast<pa_context_state_t>(pa_context_get_state(context_)))) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  /// The mapping from the snapshots (or the readings); requires mutex_.
  void fit() const {
    isFitted_ = true;
    std::vector<std::pair<double, double>> points(snapshots_.begin() + static_cast<std::ptrdiff_t>(std::min(settledSnapshots_, snapshots_.size())),
                                                  snapshots_.end());
    fittedSecondsPerFrame_ = 1.0 / rate_;
    if (points.size() < 2) {
      std::vector<double> origins(origins_.begin() + static_cast<std::ptrdiff_t>(std::min(settled_, origins_.size())), origins_.end());
      fittedFrame_ = 0.0;
      fittedHost_ = origins.empty() ? 0.0 : medianOfValues(std::move(origins));
      return;
    }
    const auto line = [&](const std::vector<std::pair<double, double>>& used) {
      double frameMean = 0.0, hostMean = 0.0;
      for (const auto& [frame, host] : used) frameMean += frame, hostMean += host;
      frameMean /= static_cast<double>(used.size());
      hostMean /= static_cast<double>(used.size());
      double covariance = 0.0, variance = 0.0;
      for (const auto& [frame, host] : used) {
        covariance += (frame - frameMean) * (host - hostMean);
        variance += (frame - frameMean) * (frame - frameMean);
      }
      fittedFrame_ = frameMean;
      fittedHost_ = hostMean;
      fittedSecondsPerFrame_ = variance > 0.0 ? covariance / variance : 1.0 / rate_;
    };
    line(points);
    // A snapshot taken while the server was held up lies off the line: fit again without those.
    std::vector<std::pair<double, double>> close;
    for (const auto& point : points) {
      const double predicted = fittedHost_ + (point.first - fittedFrame_) * fittedSecondsPerFrame_;
      if (std::abs(point.second - predicted) <= 0.002) close.push_back(point);
    }
    if (close.size() >= 2 && close.size() < points.size()) line(close);
  }

  static double medianOfValues(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
  }

  static double wallSeconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  }

  static void onRead(pa_stream* stream, std::size_t, void* user) {
    static_cast<SinkRecorder*>(user)->read(stream);
  }

  void read(pa_stream* stream) {
    const double readAt = now();
    pa_usec_t usec = 0;
    int negative = 0;
    const bool hasLatency = pa_stream_get_latency(stream, &usec, &negative) == 0;
    const double latency = (negative ? -1.0 : 1.0) * static_cast<double>(usec) / 1e6;
    if (const pa_timing_info* timing = pa_stream_get_timing_info(stream);
        timing && !timing->write_index_corrupt &&
        (timing->timestamp.tv_sec != lastSnapshot_.tv_sec || timing->timestamp.tv_usec != lastSnapshot_.tv_usec)) {
      // The frame the server was writing when the snapshot was taken is played this long after.
      lastSnapshot_ = timing->timestamp;
      const double taken = static_cast<double>(timing->timestamp.tv_sec) +
                           static_cast<double>(timing->timestamp.tv_usec) / 1e6 - (wallSeconds() - readAt);
      const double played = taken + (static_cast<double>(timing->sink_usec) - static_cast<double>(timing->source_usec)) / 1e6;
      std::lock_guard lock(mutex_);
      snapshots_.emplace_back(static_cast<double>(timing->write_index) / sizeof(float), played);
      isFitted_ = false;
    }
    if (readAt - lastRequest_ >= 0.1) {
      // libpulse's own snapshots slow down to one in 1.5 s.
      lastRequest_ = readAt;
      if (pa_operation* update = pa_stream_update_timing_info(stream, nullptr, nullptr)) pa_operation_unref(update);
    }
    bool first = true;
    for (;;) {
      const void* data = nullptr;
      std::size_t bytes = 0;
      if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
      const auto count = static_cast<std::int64_t>(bytes / sizeof(float));
      std::lock_guard lock(mutex_);
      const std::int64_t start = frames_.load();
      if (first && hasLatency) {
        origins_.push_back(readAt - latency - static_cast<double>(start) / rate_);
        readTimes_.push_back(readAt);
      }
      first = false;
      const auto* samples = static_cast<const float*>(data);
      for (std::int64_t i = 0; i < count; ++i) {
        const float value = samples ? std::fabs(samples[i]) : 0.0f;  // a hole is silence
        if (value > kThreshold) {
          if (quiet_ >= kQuietFrames) onsets_.push_back(start + i);
          quiet_ = 0;
        } else {
          ++quiet_;
        }
      }
      frames_.store(start + count);
      pa_stream_drop(stream);
    }
  }

  double rate_ = 48000.0;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  mutable std::mutex mutex_;
  std::vector<std::int64_t> onsets_;  // GUARDED_BY(mutex_)
  std::vector<double> origins_;       // GUARDED_BY(mutex_): host time of frame 0, per read
  std::vector<double> readTimes_;     // GUARDED_BY(mutex_): when each of origins_ was read
  mutable std::size_t settled_ = 0;  // GUARDED_BY(mutex_): readings before this are stale
  /// GUARDED_BY(mutex_): (recorded frame, host time it was played) of every server snapshot.
  std::vector<std::pair<double, double>> snapshots_;
  mutable std::size_t settledSnapshots_ = 0;  // GUARDED_BY(mutex_)
  mutable bool isFitted_ = false;             // GUARDED_BY(mutex_), and the fit below
  mutable double fittedFrame_ = 0.0, fittedHost_ = 0.0, fittedSecondsPerFrame_ = 0.0;
  timeval lastSnapshot_{};  // recorder thread
  double lastRequest_ = 0.0;  // recorder thread
  std::int64_t quiet_ = kQuietFrames;
  std::atomic<std::int64_t> frames_{0};
};

}  // namespace tarn::test
