#include "platform/audio/OutputDevicePortAudio.h"

#include <portaudio.h>
#ifdef TARN_HAS_ALSA
#include <alsa/asoundlib.h>
#endif
#ifdef TARN_HAS_JACK
#include <jack/jack.h>
#endif

#include <algorithm>

#include "platform/audio/AudioTime.h"

#if defined(__SANITIZE_ADDRESS__)
#define TARN_LEAK_CHECKED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARN_LEAK_CHECKED_BUILD 1
#endif
#endif
#ifdef TARN_LEAK_CHECKED_BUILD
#include <sanitizer/lsan_interface.h>
#endif

namespace tarn::audio {
namespace {

std::string paText(PaError error) { return Pa_GetErrorText(error); }

#ifdef TARN_HAS_ALSA
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif
#ifdef TARN_HAS_JACK
void quietJack(const char*) {}
#endif

/// While alive, ALSA's and JACK's libraries do not print their probing chatter ("cannot find
/// card '0'", "jack server is not running") to standard error: PortAudio asks every host API
/// whether it has a device, and our own single line says what came of it.
class QuietProbing {
 public:
  QuietProbing() {
#ifdef TARN_HAS_ALSA
    snd_lib_error_set_handler(quietAlsa);
#endif
#ifdef TARN_HAS_JACK
    jack_set_error_function(quietJack);
    jack_set_info_function(quietJack);
#endif
  }
  ~QuietProbing() {
#ifdef TARN_HAS_ALSA
    snd_lib_error_set_handler(nullptr);  // back to ALSA's own reporting while playing
#endif
  }
  QuietProbing(const QuietProbing&) = delete;
  QuietProbing& operator=(const QuietProbing&) = delete;
};

// Under LeakSanitizer, what the sound libraries allocate while PortAudio probes is not counted
// as leaked: ALSA loads device plugins for the probe and unloads them again, and what their
// initialisers allocated stays with the library for the life of the process. The reports name
// only an unloaded module, so no suppression file can match them.
#ifdef TARN_LEAK_CHECKED_BUILD
using SoundLibraryAllocations = __lsan::ScopedDisabler;
#else
struct SoundLibraryAllocations {};
#endif

}  // namespace

OutputDevicePortAudio::~OutputDevicePortAudio() { stop(); }

int OutputDevicePortAudio::callback(const void* /*input*/, void* output, unsigned long frames,
                                    const void* /*timeInfo*/, unsigned long /*flags*/,
                                    void* user) {
  auto& context = *static_cast<CallbackContext*>(user);
  auto* const* channels = static_cast<float* const*>(output);
  const auto frameCount = static_cast<std::uint32_t>(frames);
  const std::int64_t hostTime =
      AudioTime::hostTimeForSeconds(context.config.clock->monotonicSeconds());
  context.source->render(channels, context.config.channels, frameCount, hostTime);
  // The mix keeps the clicks' own amplitude; the device takes -1..1 only.
  for (std::uint32_t channel = 0; channel < context.config.channels; ++channel) {
    float* samples = channels[channel];
    for (std::uint32_t frame = 0; frame < frameCount; ++frame) {
      samples[frame] = std::clamp(samples[frame], -1.0f, 1.0f);
    }
  }
  return paContinue;
}

AudioResult<void> OutputDevicePortAudio::start(RenderSource& source, const DeviceConfig& config) {
  if (stream_) return AudioResult<void>::success();
  const QuietProbing quiet;
  [[maybe_unused]] SoundLibraryAllocations probing;
  if (const PaError error = Pa_Initialize(); error != paNoError) {
    return AudioError{"PortAudio did not initialise: " + paText(error)};
  }
  isInitialized_ = true;
  // Every early return below closes what was opened.
  auto failure = [this](std::string message) {
    stop();
    return AudioError{std::move(message)};
  };

  const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
  if (device == paNoDevice) return failure("PortAudio found no default output device");
  const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
  if (!info) return failure("PortAudio has no information on output device " +
                            std::to_string(device));
  deviceName_ = info->name ? info->name : "unnamed";

  PaStreamParameters parameters{};
  parameters.device = device;
  parameters.channelCount = static_cast<int>(config.channels);
  parameters.sampleFormat = paFloat32 | paNonInterleaved;
  parameters.suggestedLatency = info->defaultLowOutputLatency;
  parameters.hostApiSpecificStreamInfo = nullptr;

  context_.source = &source;
  context_.config = config;
  PaStream* stream = nullptr;
  const PaError opened = Pa_OpenStream(
      &stream, nullptr, &parameters, config.sampleRate, config.periodFrames, paNoFlag,
      [](const void* input, void* output, unsigned long frames,
         const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags flags, void* user) {
        return OutputDevicePortAudio::callback(input, output, frames, timeInfo, flags, user);
      },
      &context_);
  if (opened != paNoError) {
    return failure("PortAudio could not open '" + deviceName_ + "' at " +
                   std::to_string(static_cast<int>(config.sampleRate)) + " Hz: " + paText(opened));
  }
  stream_ = stream;
  if (const PaError started = Pa_StartStream(stream); started != paNoError) {
    return failure("PortAudio could not start '" + deviceName_ + "': " + paText(started));
  }
  if (const PaStreamInfo* streamInfo = Pa_GetStreamInfo(stream)) {
    latency_.store(streamInfo->outputLatency);
  }
  return AudioResult<void>::success();
}

void OutputDevicePortAudio::stop() {
  if (stream_) {
    auto* stream = static_cast<PaStream*>(stream_);
    // Pa_StopStream returns once the last callback has finished.
    Pa_StopStream(stream);
    Pa_CloseStream(stream);
    stream_ = nullptr;
  }
  if (isInitialized_) {
    Pa_Terminate();
    isInitialized_ = false;
  }
}

}  // namespace tarn::audio
