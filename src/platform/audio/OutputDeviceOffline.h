// OutputDeviceOffline: an output that renders only when pulled: tests and benchmarks call
// render(frames) and get the engine's mix, sample for sample what a real device would play
// (unclipped: a real device limits samples to -1..1, this one hands them over as mixed). The
// host time of each pull is the engine clock's time at the pull, so a test that advances a
// virtual clock by the pulled duration sees host times that match the frames exactly.
//
// One thread pulls at a time (any thread); that thread is the engine thread for completions:
// render() runs them after mixing. Tests may make the next starts fail (startFailure) and set a
// presentation latency.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/OutputDevice.h"

namespace tarn::audio {

class OutputDeviceOffline final : public OutputDevice {
 public:
  AudioResult<void> start(RenderSource& source, const DeviceConfig& config) override;
  void stop() override;
  double presentationLatency() const override;
  bool isRealTime() const override { return false; }
  std::string name() const override { return "offline"; }

  bool isStarted() const;
  std::uint32_t channelCount() const;

  /// The real-time path alone: mixes `frames` frames into `channels` (zeros when not started),
  /// without running completions. Real-time safe.
  void pull(float* const* channels, std::uint32_t channelCount, std::uint32_t frames);
  /// Frames the output played without pulling them (an underrun): the engine's timeline moves
  /// on by `frames` and the buffers due in them are dropped. Does nothing when not started.
  void skip(std::uint32_t frames);
  /// Tells the engine the output ran dry, as a sound server's device does; the buffer is now
  /// `bufferFrames`. Does nothing when not started.
  void underrun(std::uint32_t bufferFrames);
  /// Runs the completions of the buffers that finished (and logs underruns). Not real-time.
  void deliverCompletions();
  /// pull then deliverCompletions, into fresh non-interleaved arrays (one per channel).
  std::vector<std::vector<float>> render(std::uint32_t frames);

  /// While set, start() fails with this message (a device that cannot be opened).
  void setStartFailure(std::optional<std::string> message);
  /// The latency the device reports: at the next start, and at once to a started engine.
  void setPresentationLatency(double seconds);

 private:
  mutable std::mutex mutex_;
  RenderSource* source_ = nullptr;  // GUARDED_BY(mutex_)
  DeviceConfig config_;             // GUARDED_BY(mutex_)
  std::optional<std::string> startFailure_;
  double latency_ = 0.0;
};

}  // namespace tarn::audio
