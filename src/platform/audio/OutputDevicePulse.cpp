#include "platform/audio/OutputDevicePulse.h"

#include <pulse/pulseaudio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <optional>
#include <thread>
#include <vector>

#include "platform/audio/AudioTime.h"
#include "platform/audio/PulseStreamPosition.h"
#include "platform/audio/RealTimePriority.h"

namespace tarn::audio {
namespace {

/// Frames rendered per call of the mixer: the write request is split into chunks of this size.
constexpr std::uint32_t kChunkFrames = 1024;
/// After an underrun, the read position must be this far past what was written before the device
/// skips: less the server puts in place itself (it rewinds its sink for data a little late).
constexpr double kSkipThresholdSeconds = 0.003;
/// How often the device asks the server for a timing snapshot: the age of the snapshot every
/// write extrapolates from is at most this (libpulse's own requests slow down to one in 1.5 s).
constexpr pa_usec_t kTimingUpdateUsec = 100 * PA_USEC_PER_MSEC;
/// A snapshot older than this (or from the future: the wall clock was set) times nothing.
constexpr double kStaleSnapshotSeconds = 2.0;
/// A snapshot this fresh that shows the server reading this far past the write index, when the
/// clock says so too, is an underrun before the server's report of it arrives (a server that
/// was held up plays the time it missed at once, then asks for data; its report can come after
/// the request).
constexpr double kFreshSnapshotSeconds = 0.005;
constexpr double kUnreportedUnderrunSeconds = 0.010;
/// An underrun waits at most this long for a snapshot taken after it before its skip is settled.
constexpr double kUnderflowSettleSeconds = 1.0;
/// Writes whose readings of when the stream's first frame is heard are pooled (their median
/// times each write): a snapshot the server took while it was held up can be ten milliseconds
/// off for a few writes, and one reading alone would move every click scheduled then.
constexpr std::size_t kTimingWindow = 15;
/// The published latency follows the measured one when they differ by more than this.
constexpr double kLatencyStepSeconds = 0.0005;
constexpr int kRenderPriority = 4;

std::string contextError(pa_context* context) { return pa_strerror(pa_context_errno(context)); }

double wallClockSeconds() noexcept {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);  // vDSO: no system call, no lock
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

/// Everything of one open stream; lives from start to stop. The mainloop thread owns the
/// fields marked "render thread"; the control thread touches them only before the loop runs
/// or with the loop's lock held.
struct OutputDevicePulse::Stream {
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;
  pa_time_event* timingTimer = nullptr;

  RenderSource* source = nullptr;
  DeviceConfig config;
  std::uint32_t frameBytes = 0;
  std::uint32_t grownFrames = 0;

  // Render thread.
  std::vector<float> scratch;  // one kChunkFrames array per channel
  float* channels[8] = {};
  bool hasGrown = false;
  bool isUnderflowPending = false;  // an underrun was seen and its skip is not settled yet
  double underflowAt = 0.0;         // when it was reported (the engine clock's seconds)
  double averagedLatency = -1.0;
  double publishedLatency = 0.0;
  std::int64_t pendingSeekBytes = 0;
  std::int64_t streamFrames = 0;  // frames rendered and skipped since start
  double heardAtStart[kTimingWindow] = {};  // readings: when stream frame 0 is heard (engine clock)
  std::size_t readings = 0;

  std::atomic<double> currentLatency{0.0};
  std::atomic<std::uint32_t> bufferFrames{0};
  std::atomic<bool> hasWritten{false};
  std::atomic<bool> hasTiming{false};  // a write knew the server's latency
  std::atomic<pid_t> renderThread{0};

  ~Stream() { close(); }

  void close() {
    if (!loop) return;
    pa_threaded_mainloop_lock(loop);
    if (timingTimer) {
      pa_threaded_mainloop_get_api(loop)->time_free(timingTimer);
      timingTimer = nullptr;
    }
    if (stream) {
      pa_stream_set_write_callback(stream, nullptr, nullptr);
      pa_stream_set_underflow_callback(stream, nullptr, nullptr);
      pa_stream_disconnect(stream);
      pa_stream_unref(stream);
      stream = nullptr;
    }
    if (context) {
      pa_context_disconnect(context);
      pa_context_unref(context);
      context = nullptr;
    }
    pa_threaded_mainloop_unlock(loop);
    // Joins the mainloop thread: no render call runs after this.
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
    loop = nullptr;
  }

  pa_buffer_attr attributes(std::uint32_t frames) const {
    pa_buffer_attr attr;
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = frames * frameBytes;
    // No prebuffering: after an underrun the server plays silence and its read position keeps
    // pace with the clock instead of waiting for the buffer to fill again.
    attr.prebuf = 0;
    attr.minreq = std::max<std::uint32_t>(frameBytes, attr.tlength / 4);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    return attr;
  }

  static void onWrite(pa_stream*, std::size_t bytes, void* user) {
    static_cast<Stream*>(user)->write(bytes);
  }
  static void onUnderflow(pa_stream*, void* user) { static_cast<Stream*>(user)->underflow(); }
  static void onTimingTimer(pa_mainloop_api*, pa_time_event* event, const struct timeval*, void* user) {
    static_cast<Stream*>(user)->requestTiming(event);
  }

  /// Mainloop thread, between writes: asks the server for a fresh timing snapshot (libpulse's own
  /// timing requests, made the same way, slow down to one in 1.5 s).
  void requestTiming(pa_time_event* event) noexcept {
    if (pa_operation* update = pa_stream_update_timing_info(stream, nullptr, nullptr)) {
      pa_operation_unref(update);
    }
    if (event) pa_context_rttime_restart(context, event, pa_rtclock_now() + kTimingUpdateUsec);
  }

  /// The server asks for `bytes` more. Real-time path: reads libpulse's cached timing, renders
  /// and copies; nothing here waits for the server.
  void write(std::size_t bytes) noexcept {
    if (renderThread.load(std::memory_order_relaxed) == 0) {
      renderThread.store(static_cast<pid_t>(syscall(SYS_gettid)), std::memory_order_release);
    }
    const double rate = config.sampleRate;
    const double now = config.clock->monotonicSeconds();
    std::int64_t frames = static_cast<std::int64_t>(bytes / frameBytes);

    // Seconds until the first frame written now is heard: what is queued plus the sink, from the
    // server's last snapshot. Before the first snapshot (the very first write) it is not known.
    double latency = averagedLatency >= 0.0 ? averagedLatency : 0.0;
    bool isKnown = false;
    const pa_timing_info* timing = pa_stream_get_timing_info(stream);
    if (timing && !timing->read_index_corrupt && !timing->write_index_corrupt) {
      const double taken = static_cast<double>(timing->timestamp.tv_sec) +
                           static_cast<double>(timing->timestamp.tv_usec) / 1e6;
      const double age = wallClockSeconds() - taken;
      if (age > -0.001 && age < kStaleSnapshotSeconds) {
        isKnown = true;
        const PulseStreamPosition position = PulseStreamPosition::at(
            std::max(0.0, age), timing->read_index, static_cast<double>(timing->sink_usec) / 1e6,
            static_cast<double>(timing->configured_sink_usec) / 1e6, timing->write_index, rate,
            frameBytes);
        // Past an underrun (the server reports it before it asks for more) its read position has
        // passed what was written: those frames were played as silence. Skip them on the
        // engine's timeline and in the stream, so that what is written now lands where the
        // server reads and the timeline stays tied to the stream. Until a snapshot taken after
        // the underrun has been seen, each write checks again (an older one extrapolates).
        // A sink that was held up plays the time it missed at once when it resumes, and a
        // snapshot taken meanwhile lags where it will have read: the frames behind are also
        // worked out from the clock, by the readings from before the underrun. The larger
        // counts: skipping more costs silence, skipping less cuts the clicks written behind.
        // Only when the clock, by the readings so far, agrees: one snapshot alone never drops
        // frames that may yet be played.
        const double sinkLatency = static_cast<double>(timing->sink_usec) / 1e6;
        if (!isUnderflowPending && age <= kFreshSnapshotSeconds && readings > 0 &&
            position.framesReadPastWrite > kUnreportedUnderrunSeconds * rate &&
            sinkLatency - mappedLatency(now) > kUnreportedUnderrunSeconds) {
          isUnderflowPending = true;
          underflowAt = now;
        }
        double behind = position.framesBehind;
        if (isUnderflowPending && readings > 0) {
          const double readAhead = std::max(static_cast<double>(timing->sink_usec),
                                            static_cast<double>(timing->configured_sink_usec)) / 1e6;
          behind = std::max(behind, (readAhead - mappedLatency(now)) * rate);
        }
        if (isUnderflowPending && behind > kSkipThresholdSeconds * rate) {
          const auto lost = static_cast<std::int64_t>(std::llround(behind));
          for (std::int64_t left = lost; left > 0;) {
            const auto step = static_cast<std::uint32_t>(std::min<std::int64_t>(left, 1 << 30));
            source->skip(step);
            left -= step;
          }
          pendingSeekBytes += lost * frameBytes;
          streamFrames += lost;
          frames = std::max<std::int64_t>(0, frames - lost);
        }
        // The next write lands after the seek still to be made. While an underrun is settling
        // the snapshots may lag the sink: its writes are timed by the readings from before.
        const double measured = position.latency + static_cast<double>(pendingSeekBytes / frameBytes) / rate;
        if (!isUnderflowPending || readings == 0) {
          latency = timedLatency(now + measured - static_cast<double>(streamFrames) / rate, now);
        } else {
          latency = mappedLatency(now);
        }
        if (isUnderflowPending &&
            (now - age >= underflowAt || now - underflowAt > kUnderflowSettleSeconds)) {
          isUnderflowPending = false;
        }
      }
    }
    if (!isKnown && readings > 0) latency = mappedLatency(now);
    // A write landing behind the read position without a reported underrun (it is put in place
    // by the server's rewind, or dropped) is timed as it is; the published figure stays >= 0.
    if (isKnown) publishLatency(std::max(0.0, latency));
    // Host time plus the published latency is when the first frame is heard.
    const double firstFrameHost = now + latency - publishedLatency;

    std::int64_t done = 0;
    while (done < frames) {
      void* data = nullptr;
      std::size_t size = static_cast<std::size_t>(
          std::min<std::int64_t>(frames - done, kChunkFrames) * frameBytes);
      if (pa_stream_begin_write(stream, &data, &size) < 0 || !data) break;
      const auto chunk = static_cast<std::uint32_t>(
          std::min<std::size_t>(size / frameBytes, kChunkFrames));
      if (chunk == 0) {
        pa_stream_cancel_write(stream);
        break;
      }
      const double host = firstFrameHost + static_cast<double>(done) / rate;
      source->render(channels, config.channels, chunk, AudioTime::hostTimeForSeconds(host));
      // Interleave; the mix keeps the clicks' own amplitude, the server takes -1..1 only.
      auto* out = static_cast<float*>(data);
      for (std::uint32_t frame = 0; frame < chunk; ++frame) {
        for (std::uint32_t channel = 0; channel < config.channels; ++channel) {
          *out++ = std::clamp(channels[channel][frame], -1.0f, 1.0f);
        }
      }
      pa_stream_write(stream, data, chunk * frameBytes, nullptr, pendingSeekBytes, PA_SEEK_RELATIVE);
      pendingSeekBytes = 0;
      streamFrames += chunk;
      done += chunk;
    }
    if (done > 0) hasWritten.store(true, std::memory_order_release);
    if (done > 0 && isKnown) hasTiming.store(true, std::memory_order_release);
  }

  /// Takes one reading of when stream frame 0 is heard and answers the latency of the next
  /// frame by the median of the last kTimingWindow readings. The readings stay put while the
  /// stream plays on (a skip moves the stream and the count together); only the server can move
  /// them, and the median follows within half a window.
  double timedLatency(double reading, double now) noexcept {
    heardAtStart[readings % kTimingWindow] = reading;
    ++readings;
    return mappedLatency(now);
  }
  /// The latency of the next frame by the readings so far (at least one).
  double mappedLatency(double now) const noexcept {
    double window[kTimingWindow];
    const std::size_t count = std::min(readings, kTimingWindow);
    std::copy(heardAtStart, heardAtStart + count, window);
    std::nth_element(window, window + count / 2, window + count);
    return window[count / 2] + static_cast<double>(streamFrames) / rate() - now;
  }
  double rate() const noexcept { return config.sampleRate; }

  void publishLatency(double measured) noexcept {
    if (averagedLatency < 0.0) {
      // The first reading.
      averagedLatency = publishedLatency = measured;
    } else {
      // The queue fills and drains between writes: follow its mean, not each reading.
      averagedLatency += (measured - averagedLatency) / 32.0;
      if (std::abs(averagedLatency - publishedLatency) <= kLatencyStepSeconds) return;
      publishedLatency = averagedLatency;
    }
    currentLatency.store(publishedLatency, std::memory_order_release);
    source->latencyChanged(publishedLatency);
  }

  /// The server ran out of data (reported once per underrun). Mainloop thread, not the render
  /// path: growing the buffer is one request to the server, made once.
  void underflow() noexcept {
    isUnderflowPending = true;
    underflowAt = config.clock->monotonicSeconds();
    requestTiming(nullptr);
    if (!hasGrown) {
      hasGrown = true;
      const pa_buffer_attr attr = attributes(grownFrames);
      if (pa_operation* grow = pa_stream_set_buffer_attr(stream, &attr, nullptr, nullptr)) {
        pa_operation_unref(grow);
      }
      bufferFrames.store(grownFrames, std::memory_order_release);
    }
    source->underrun(bufferFrames.load(std::memory_order_acquire));
  }
};

OutputDevicePulse::OutputDevicePulse(Options options) : options_(options) {}

OutputDevicePulse::~OutputDevicePulse() { stop(); }

double OutputDevicePulse::presentationLatency() const {
  return stream_ ? stream_->currentLatency.load(std::memory_order_acquire) : 0.0;
}

std::uint32_t OutputDevicePulse::bufferFrames() const {
  return stream_ ? stream_->bufferFrames.load(std::memory_order_acquire) : 0;
}

std::string OutputDevicePulse::name() const { return name_; }

std::string OutputDevicePulse::priority() const { return priority_; }

AudioResult<void> OutputDevicePulse::start(RenderSource& source, const DeviceConfig& config) {
  if (stream_) return AudioResult<void>::success();
  if (config.channels == 0 || config.channels > 8 || !(config.sampleRate > 0.0)) {
    return AudioError{"PulseAudio: cannot play " + std::to_string(config.channels) + " channels"};
  }
  auto state = std::make_unique<Stream>();
  state->source = &source;
  state->config = config;
  state->frameBytes = static_cast<std::uint32_t>(sizeof(float)) * config.channels;
  state->scratch.assign(static_cast<std::size_t>(kChunkFrames) * config.channels, 0.0f);
  for (std::uint32_t channel = 0; channel < config.channels; ++channel) {
    state->channels[channel] = state->scratch.data() + static_cast<std::size_t>(channel) * kChunkFrames;
  }
  const auto framesFor = [&](double seconds) {
    return std::max<std::uint32_t>(64, static_cast<std::uint32_t>(std::lround(seconds * config.sampleRate)));
  };
  const std::uint32_t initialFrames = framesFor(options_.bufferSeconds);
  state->grownFrames = std::max(initialFrames, framesFor(options_.grownBufferSeconds));
  state->bufferFrames.store(initialFrames);

  state->loop = pa_threaded_mainloop_new();
  if (!state->loop) return AudioError{"PulseAudio: no mainloop"};
  state->context = pa_context_new(pa_threaded_mainloop_get_api(state->loop), "Tarn");
  if (!state->context) return AudioError{"PulseAudio: no context"};
  // A desktop without a running server falls back to ALSA; we never start a server ourselves.
  if (pa_context_connect(state->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    return AudioError{"PulseAudio: no sound server (" + contextError(state->context) + ")"};
  }
  if (pa_threaded_mainloop_start(state->loop) < 0) return AudioError{"PulseAudio: no mainloop thread"};

  using Steady = std::chrono::steady_clock;
  const auto deadline = Steady::now() + std::chrono::duration_cast<Steady::duration>(
                                            std::chrono::duration<double>(options_.startTimeoutSeconds));
  // Waits, a few milliseconds at a time, until `ready` says yes or no; none past the deadline.
  auto await = [&](auto ready) -> std::optional<bool> {
    for (;;) {
      pa_threaded_mainloop_lock(state->loop);
      const std::optional<bool> answer = ready();
      pa_threaded_mainloop_unlock(state->loop);
      if (answer || Steady::now() > deadline) return answer;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };

  const auto connected = await([&]() -> std::optional<bool> {
    switch (pa_context_get_state(state->context)) {
      case PA_CONTEXT_READY: return true;
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED: return false;
      default: return std::nullopt;
    }
  });
  if (!connected || !*connected) {
    pa_threaded_mainloop_lock(state->loop);
    const std::string reason = connected ? contextError(state->context) : "no answer in time";
    pa_threaded_mainloop_unlock(state->loop);
    return AudioError{"PulseAudio: no sound server (" + reason + ")"};
  }

  pa_threaded_mainloop_lock(state->loop);
  pa_sample_spec spec;
  spec.format = PA_SAMPLE_FLOAT32NE;
  spec.rate = static_cast<std::uint32_t>(std::lround(config.sampleRate));
  spec.channels = static_cast<std::uint8_t>(config.channels);
  pa_channel_map map;
  pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
  state->stream = pa_stream_new(state->context, "Metronome", &spec, &map);
  std::string failure;
  if (!state->stream) {
    failure = "PulseAudio: cannot make a stream (" + contextError(state->context) + ")";
  } else {
    pa_stream_set_write_callback(state->stream, &Stream::onWrite, state.get());
    pa_stream_set_underflow_callback(state->stream, &Stream::onUnderflow, state.get());
    const pa_buffer_attr attr = state->attributes(initialFrames);
    // No PA_STREAM_INTERPOLATE_TIMING: every write extrapolates from the raw snapshot itself.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_playback(state->stream, nullptr, &attr, flags, nullptr, nullptr) < 0) {
      failure = "PulseAudio: cannot open a stream (" + contextError(state->context) + ")";
    }
  }
  pa_threaded_mainloop_unlock(state->loop);
  if (!failure.empty()) return AudioError{failure};

  const auto ready = await([&]() -> std::optional<bool> {
    switch (pa_stream_get_state(state->stream)) {
      // Started once a write knew the latency: the engine's first timing is the server's.
      case PA_STREAM_READY:
        return state->hasTiming.load(std::memory_order_acquire) ? std::optional(true) : std::nullopt;
      case PA_STREAM_FAILED:
      case PA_STREAM_TERMINATED: return false;
      default: return std::nullopt;
    }
  });
  if (!ready || !*ready) {
    pa_threaded_mainloop_lock(state->loop);
    const std::string reason = ready ? contextError(state->context) : "no timed write in time";
    pa_threaded_mainloop_unlock(state->loop);
    return AudioError{"PulseAudio: the stream did not start (" + reason + ")"};
  }

  pa_threaded_mainloop_lock(state->loop);
  state->timingTimer = pa_context_rttime_new(state->context, pa_rtclock_now() + kTimingUpdateUsec,
                                             &Stream::onTimingTimer, state.get());
  const char* sink = pa_stream_get_device_name(state->stream);
  name_ = std::string("PulseAudio: ") + (sink ? sink : "default sink");
  pa_threaded_mainloop_unlock(state->loop);
  priority_ = makeThreadRealTime(state->renderThread.load(std::memory_order_acquire), kRenderPriority);
  stream_ = std::move(state);
  return AudioResult<void>::success();
}

void OutputDevicePulse::stop() {
  if (!stream_) return;
  stream_->close();
  stream_.reset();
}

}  // namespace tarn::audio
