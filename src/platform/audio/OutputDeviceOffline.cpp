/*
 * Forwards calls from the pulling thread to the source that start() registered, and has no thread
 * of its own. A null source_ means stopped, and the forwarding methods then do nothing or give
 * silence. One mutex guards the state and stays held through calls into the source, except when
 * completions are delivered. render() chains the two halves: pull() mixes, then
 * deliverCompletions() runs the callbacks.
 */
#include "platform/audio/OutputDeviceOffline.h"

#include <algorithm>

#include "platform/audio/AudioTime.h"

namespace tarn::audio {

AudioResult<void> OutputDeviceOffline::start(RenderSource& source, const DeviceConfig& config) {
  std::lock_guard lock(mutex_);
  // Returns before source_ and config_ change, so a failed start leaves both as they were.
  if (startFailure_) return AudioError{"offline device: " + *startFailure_};
  source_ = &source;
  config_ = config;
  return AudioResult<void>::success();
}

void OutputDeviceOffline::stop() {
  std::lock_guard lock(mutex_);
  // config_ is kept, so channelCount() still answers with the last started configuration.
  source_ = nullptr;
}

double OutputDeviceOffline::presentationLatency() const {
  std::lock_guard lock(mutex_);
  return latency_;
}

bool OutputDeviceOffline::isStarted() const {
  std::lock_guard lock(mutex_);
  return source_ != nullptr;
}

std::uint32_t OutputDeviceOffline::channelCount() const {
  std::lock_guard lock(mutex_);
  return config_.channels;
}

void OutputDeviceOffline::pull(float* const* channels, std::uint32_t channelCount,
                               std::uint32_t frames) {
  // Held across the render call, so stop() waits for a running pull. The mutex is not recursive:
  // the source's render must not call back into this device.
  std::lock_guard lock(mutex_);
  if (!source_) {
    for (std::uint32_t channel = 0; channel < channelCount; ++channel) {
      std::fill(channels[channel], channels[channel] + frames, 0.0f);
    }
    return;
  }
  const std::int64_t hostTime = AudioTime::hostTimeForSeconds(config_.clock->monotonicSeconds());
  source_->render(channels, channelCount, frames, hostTime);
}

void OutputDeviceOffline::skip(std::uint32_t frames) {
  std::lock_guard lock(mutex_);
  if (source_) source_->skip(frames);
}

void OutputDeviceOffline::underrun(std::uint32_t bufferFrames) {
  std::lock_guard lock(mutex_);
  if (source_) source_->underrun(bufferFrames);
}

void OutputDeviceOffline::deliverCompletions() {
  RenderSource* source = nullptr;
  {
    std::lock_guard lock(mutex_);
    // The pointer is copied under the lock and used after it is released, so the source must stay
    // alive until delivery ends.
    source = source_;
  }
  // Not under the lock: a completion may stop the engine, which stops this device.
  if (source) source->deliverCompletions();
}

std::vector<std::vector<float>> OutputDeviceOffline::render(std::uint32_t frames) {
  // channelCount() releases the lock before pull() takes it again, so the two must not be merged
  // under one lock.
  std::vector<std::vector<float>> block(channelCount(), std::vector<float>(frames, 0.0f));
  std::vector<float*> pointers;
  for (auto& channel : block) pointers.push_back(channel.data());
  pull(pointers.data(), static_cast<std::uint32_t>(pointers.size()), frames);
  deliverCompletions();
  return block;
}

void OutputDeviceOffline::setStartFailure(std::optional<std::string> message) {
  std::lock_guard lock(mutex_);
  startFailure_ = std::move(message);
}

void OutputDeviceOffline::setPresentationLatency(double seconds) {
  std::lock_guard lock(mutex_);
  // Stored even when stopped, so presentationLatency() reports it after a later start.
  latency_ = seconds;
  // While playing, as a sound server's device tells the engine what it measured.
  if (source_) source_->latencyChanged(seconds);
}

}  // namespace tarn::audio
