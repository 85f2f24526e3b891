// OutputDeviceNull: an output without hardware. Its own thread renders one period at a time,
// paced by absolute deadlines of the steady clock (so it does not drift), and discards the
// sound. The engine falls back to it when no real device opens, so the metronome keeps its
// timing, its completions and its reports on a machine without a sound card.
// Control calls (start, stop) from one thread at a time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/OutputDevice.h"

namespace tarn::audio {

class OutputDeviceNull final : public OutputDevice {
 public:
  ~OutputDeviceNull() override;

  AudioResult<void> start(RenderSource& source, const DeviceConfig& config) override;
  void stop() override;
  double presentationLatency() const override { return 0.0; }
  bool isRealTime() const override { return true; }
  std::string name() const override { return "null"; }

 private:
  void run(RenderSource& source, DeviceConfig config);

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;  // GUARDED_BY(mutex_)
  std::vector<float> samples_;
};

}  // namespace tarn::audio
