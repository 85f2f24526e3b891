// OutputDevicePortAudio: the machine's default output through PortAudio (ALSA, PulseAudio or
// PipeWire underneath), opened as 32-bit float, non-interleaved, at the engine's rate with a
// small period (256 frames unless told otherwise). PortAudio's callback thread is the real-time
// callback: it renders through the engine's mixer and limits every sample to -1..1. start fails
// with a sentence when there is no output device or it will not open; the engine then falls
// back to the null device. Control calls (start, stop) from one thread at a time.
#pragma once

#include <atomic>
#include <string>

#include "platform/audio/OutputDevice.h"

namespace tarn::audio {

class OutputDevicePortAudio final : public OutputDevice {
 public:
  OutputDevicePortAudio() = default;
  ~OutputDevicePortAudio() override;
  OutputDevicePortAudio(const OutputDevicePortAudio&) = delete;
  OutputDevicePortAudio& operator=(const OutputDevicePortAudio&) = delete;

  AudioResult<void> start(RenderSource& source, const DeviceConfig& config) override;
  void stop() override;
  double presentationLatency() const override { return latency_.load(); }
  bool isRealTime() const override { return true; }
  std::string name() const override { return "PortAudio: " + deviceName_; }

 private:
  struct CallbackContext {
    RenderSource* source = nullptr;
    DeviceConfig config;
  };
  static int callback(const void* input, void* output, unsigned long frames,
                      const void* timeInfo, unsigned long flags, void* user);

  void* stream_ = nullptr;  // PaStream*
  bool isInitialized_ = false;
  CallbackContext context_;
  std::string deviceName_;
  std::atomic<double> latency_{0.0};
};

}  // namespace tarn::audio
