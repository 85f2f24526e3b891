// SinkRecorder: records a sound server's monitor source (what a sink plays) as it plays and
// finds the click onsets in it, keeping only the onsets, so ten minutes cost no memory. Each
// onset is a frame index of the recording at the sink's rate, and the recorder maps those
// frames to host time (the steady clock's seconds) from the server's own record latency: at
// every read, the frame read next was played `latency` seconds ago. Those readings scatter by
// the scheduling of the read; their median is the mapping.
//
// An onset is the first sample above kThreshold after at least kQuietFrames below it.
#pragma once

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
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
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  /// Host time (steady clock seconds) at which recorded frame `frame` was played, from the
  /// readings after awaitFlowing.
  double hostTimeOfFrame(std::int64_t frame) const {
    std::lock_guard lock(mutex_);
    std::vector<double> origins(origins_.begin() + static_cast<std::ptrdiff_t>(std::min(settled_, origins_.size())), origins_.end());
    if (origins.empty()) return 0.0;
    std::nth_element(origins.begin(), origins.begin() + origins.size() / 2, origins.end());
    return origins[origins.size() / 2] + static_cast<double>(frame) / rate_;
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

  static void onRead(pa_stream* stream, std::size_t, void* user) {
    static_cast<SinkRecorder*>(user)->read(stream);
  }

  void read(pa_stream* stream) {
    const double readAt = now();
    pa_usec_t usec = 0;
    int negative = 0;
    const bool hasLatency = pa_stream_get_latency(stream, &usec, &negative) == 0;
    const double latency = (negative ? -1.0 : 1.0) * static_cast<double>(usec) / 1e6;
    bool first = true;
    for (;;) {
      const void* data = nullptr;
      std::size_t bytes = 0;
      if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
      const auto count = static_cast<std::int64_t>(bytes / sizeof(float));
      std::lock_guard lock(mutex_);
      const std::int64_t start = frames_.load();
      if (first && hasLatency) origins_.push_back(readAt - latency - static_cast<double>(start) / rate_);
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
  mutable std::size_t settled_ = 0;  // GUARDED_BY(mutex_): readings before this are stale
  std::int64_t quiet_ = kQuietFrames;
  std::atomic<std::int64_t> frames_{0};
};

}  // namespace tarn::test
