/*
 * Runs a thread that asks the source for one period, then sleeps until the next deadline. start()
 * prepares the sample block and launches the thread; stop() sets a flag under the mutex, wakes the
 * sleeper and joins it. The mutex guards only that flag.
 */
#include "platform/audio/OutputDeviceNull.h"

#include <chrono>

#include "platform/audio/AudioTime.h"

namespace tarn::audio {

OutputDeviceNull::~OutputDeviceNull() { stop(); }

AudioResult<void> OutputDeviceNull::start(RenderSource& source, const DeviceConfig& config) {
  // A second start while running succeeds but keeps the first source and config.
  if (thread_.joinable()) return AudioResult<void>::success();
  if (config.periodFrames == 0 || !(config.sampleRate > 0.0)) {
    return AudioError{"null device: bad period of " + std::to_string(config.periodFrames) +
                      " frames"};
  }
  samples_.assign(static_cast<std::size_t>(config.periodFrames) * config.channels, 0.0f);
  {
    std::lock_guard lock(mutex_);
    // stop() leaves the flag set, so without this reset a restarted thread would leave its loop at
    // once.
    stopping_ = false;
  }
  thread_ = std::thread([this, &source, config] { run(source, config); });
  return AudioResult<void>::success();
}

void OutputDeviceNull::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Joining is what guarantees that no render call runs after stop() returns; it also makes the
  // thread unjoinable, so start() works again.
  thread_.join();
}

void OutputDeviceNull::run(RenderSource& source, DeviceConfig config) {
  using Steady = std::chrono::steady_clock;
  std::vector<float*> channels;
  for (std::uint32_t channel = 0; channel < config.channels; ++channel) {
    // Channels lie end to end in one block: with 256 frames per period, channel 1 begins at sample
    // 256.
    channels.push_back(samples_.data() + static_cast<std::size_t>(channel) * config.periodFrames);
  }
  const auto period = std::chrono::duration_cast<Steady::duration>(
      std::chrono::duration<double>(config.periodFrames / config.sampleRate));
  auto deadline = Steady::now();
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    lock.unlock();
    // The render itself runs without the lock, as a sound card's callback would.
    const std::int64_t hostTime = AudioTime::hostTimeForSeconds(config.clock->monotonicSeconds());
    source.render(channels.data(), config.channels, config.periodFrames, hostTime);
    // Adding to the old deadline keeps render time out of the pace. At 256 frames and 44100 Hz a
    // period is about 5.8 ms, so the reset below needs a lag of about 93 ms.
    deadline += period;
    // After a long stall (a suspended machine) start afresh instead of rendering a burst.
    if (Steady::now() > deadline + 16 * period) deadline = Steady::now();
    lock.lock();
    // The predicate is tested before sleeping, so a stop() made during render ends the loop
    // without waiting out the period.
    wake_.wait_until(lock, deadline, [this] { return stopping_; });
  }
}

}  // namespace tarn::audio
