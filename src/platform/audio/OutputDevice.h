// OutputDevice: where the engine's mixed audio goes. Four kinds: OutputDevicePulse (the desktop's
// sound server, PulseAudio or PipeWire, through libpulse), OutputDevicePortAudio (ALSA direct,
// the fallback where no sound server answers), OutputDeviceNull (paced in real time, sound
// discarded, for machines without a sound card) and OutputDeviceOffline (frames pulled on demand
// by tests and benchmarks). Every device calls the same RenderSource::render, the engine's one mixer, so an
// offline render holds exactly what the speaker would play.
//
// The engine owns its device and calls start and stop from its control thread; a device calls
// render from its own real-time thread (isRealTime) or from the thread that pulls it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio/AudioResult.h"
#include "platform/foundation/Clock.h"

namespace tarn::audio {

/// What a device renders from: the engine's mixer.
class RenderSource {
 public:
  /// Fills `frames` frames of every channel (non-interleaved, any frame count, which may change
  /// from call to call); `hostTime` is the host time (ns) at which the first frame is rendered.
  /// Real-time callback: no lock wait, allocation, log, free or throw.
  virtual void render(float* const* channels, std::uint32_t channelCount, std::uint32_t frames,
                      std::int64_t hostTime) noexcept = 0;
  /// The output played `frames` frames that were never rendered (an underrun the device could
  /// not fill in time): the timeline moves on by that many frames, so what follows stays on its
  /// sample positions; buffers that were to start in them are dropped unheard and one sounding
  /// when they began ends there (its rest would be a fragment off its place). Real-time callback.
  virtual void skip(std::uint32_t frames) noexcept = 0;
  /// The device's current latency from a rendered frame to its being heard. Real-time callback.
  virtual void latencyChanged(double seconds) noexcept = 0;
  /// The device ran dry once; `bufferFrames` is its buffer from now on. Real-time callback: the
  /// engine counts it and logs it later from its own thread.
  virtual void underrun(std::uint32_t bufferFrames) noexcept = 0;
  /// Runs the completions of finished buffers. Engine thread (never the real-time callback).
  virtual void deliverCompletions() = 0;

 protected:
  ~RenderSource() = default;
};

struct DeviceConfig {
  double sampleRate = 44100.0;
  std::uint32_t channels = 2;
  /// The period the device asks for, in frames (the device may call with fewer or more). Behind
  /// a sound server the device sizes its buffer itself (tens of milliseconds).
  std::uint32_t periodFrames = 256;
  const Clock* clock = &Clock::system();
};

class OutputDevice {
 public:
  virtual ~OutputDevice() = default;

  /// Opens the device and starts calling `source`. Fails with a sentence naming the device and
  /// the reason. Control thread.
  virtual AudioResult<void> start(RenderSource& source, const DeviceConfig& config) = 0;
  /// Stops; when it returns no render call is running or will run. Does nothing when stopped.
  virtual void stop() = 0;
  /// Seconds from a frame's rendering to its being heard (0 when unknown or offline), as the
  /// device knows it when it starts; a device that learns better while playing tells the
  /// engine through RenderSource::latencyChanged.
  virtual double presentationLatency() const = 0;
  /// Frames the device keeps buffered ahead of what is heard (0 when it has no buffer of its own).
  virtual std::uint32_t bufferFrames() const { return 0; }
  /// True when the device calls render from its own thread (the engine then runs a completion
  /// thread); false when a caller pulls frames and delivers completions itself.
  virtual bool isRealTime() const = 0;
  /// "PulseAudio: <sink>", "PortAudio: <device name>", "null" or "offline".
  virtual std::string name() const = 0;
};

}  // namespace tarn::audio
