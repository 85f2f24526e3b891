#include "platform/audio/OutputDevicePulse.h"

#include <pulse/pulseaudio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

#include "platform/audio/AudioTime.h"
#include "platform/audio/RealTimePriority.h"

namespace tarn::audio {
namespace {

/// Frames rendered per call of the mixer: the write request is split into chunks of this size.
constexpr std::uint32_t kChunkFrames = 1024;
/// The read position must be this far past what was written before the device skips: less is
/// the jitter of libpulse's interpolated timing, not an underrun.
constexpr double kSkipThresholdSeconds = 0.003;
/// The published latency follows the measured one when they differ by more than this.
constexpr double kLatencyStepSeconds = 0.0005;
constexpr int kRenderPriority = 4;

std::string contextError(pa_context* context) { return pa_strerror(pa_context_errno(context)); }

}  // namespace

/// Everything of one open stream; lives from start to stop. The mainloop thread owns the
/// fields marked "render thread"; the control thread touches them only before the loop runs
/// or with the loop's lock held.
struct OutputDevicePulse::Stream {
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_stream* stream = nullptr;

  RenderSource* source = nullptr;
  DeviceConfig config;
  std::uint32_t frameBytes = 0;
  std::uint32_t grownFrames = 0;

  // Render thread.
  std::vector<float> scratch;  // one kChunkFrames array per channel
  float* channels[8] = {};
  bool hasGrown = false;
  bool isUnderflowPending = false;  // an underrun was reported since the last write
  double averagedLatency = -1.0;
  double publishedLatency = 0.0;
  std::int64_t pendingSeekBytes = 0;

  std::atomic<double> currentLatency{0.0};
  std::atomic<std::uint32_t> bufferFrames{0};
  std::atomic<bool> hasWritten{false};
  std::atomic<bool> hasTiming{false};  // a write knew the server's latency
  std::atomic<pid_t> renderThread{0};

  ~Stream() { close(); }

  void close() {
    if (!loop) return;
    pa_threaded_mainloop_lock(loop);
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

  /// The server asks for `bytes` more. Real-time path: reads libpulse's cached timing, renders
  /// and copies; nothing here waits for the server.
  void write(std::size_t bytes) noexcept {
    if (renderThread.load(std::memory_order_relaxed) == 0) {
      renderThread.store(static_cast<pid_t>(syscall(SYS_gettid)), std::memory_order_release);
    }
    const double rate = config.sampleRate;
    const double now = config.clock->monotonicSeconds();
    std::int64_t frames = static_cast<std::int64_t>(bytes / frameBytes);

    // Seconds until the first frame written now is heard: what is queued plus the sink. Before
    // the server's first timing report (the very first write) it is not known yet.
    double latency = averagedLatency >= 0.0 ? averagedLatency : 0.0;
    bool isKnown = false;
    pa_usec_t usec = 0;
    int negative = 0;
    if (pa_stream_get_latency(stream, &usec, &negative) == 0) {
      isKnown = true;
      latency = (negative ? -1.0 : 1.0) * static_cast<double>(usec) / 1e6;
      const pa_timing_info* timing = pa_stream_get_timing_info(stream);
      const double sinkLatency = timing ? static_cast<double>(timing->sink_usec) / 1e6 : 0.0;
      // Past an underrun (the server reports it before it asks for more) its read position has
      // passed what was written: those frames were played as silence. Skip them on the
      // engine's timeline and in the stream. Without an underrun a reading like this is the
      // interpolation's error, and nothing is skipped.
      const double behind = sinkLatency - latency;
      if (isUnderflowPending && behind > kSkipThresholdSeconds) {
        const auto lost = static_cast<std::int64_t>(std::llround(behind * rate));
        for (std::int64_t left = lost; left > 0;) {
          const auto step = static_cast<std::uint32_t>(std::min<std::int64_t>(left, 1 << 30));
          source->skip(step);
          left -= step;
        }
        pendingSeekBytes += lost * frameBytes;
        frames = std::max<std::int64_t>(0, frames - lost);
        latency = sinkLatency;
      }
    }
    isUnderflowPending = false;
    if (isKnown) publishLatency(latency);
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
      done += chunk;
    }
    if (done > 0) hasWritten.store(true, std::memory_order_release);
    if (done > 0 && isKnown) hasTiming.store(true, std::memory_order_release);
  }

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
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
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
