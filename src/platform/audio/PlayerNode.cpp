#include "platform/audio/PlayerNode.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "platform/audio/AudioEngine.h"

namespace tarn::audio {

struct PlayerNode::Scheduled {
  std::shared_ptr<const PCMBuffer> buffer;
  bool hasTime = false;
  std::int64_t playerSample = 0;
  Completion completion;
  std::uint64_t sequence = 0;
  // Real-time side.
  bool isPlaced = false;
  std::int64_t nodeStart = 0;
  std::uint32_t framesPlayed = 0;
};

PlayerNode::PlayerNode() : active_(std::make_unique<Scheduled*[]>(kCapacity)) {}

PlayerNode::~PlayerNode() { discardAll(Timeline::Reset); }

AudioResult<void> PlayerNode::scheduleBuffer(std::shared_ptr<const PCMBuffer> buffer,
                                             std::optional<AudioTime> at,
                                             Completion completion) {
  assert(buffer && "scheduling a null buffer");
  if (!buffer) return AudioError{"cannot schedule an empty buffer pointer"};
  std::lock_guard lock(scheduleMutex_);
  if (outstanding_.load(std::memory_order_acquire) >= kCapacity) {
    return AudioError{"player queue full: " + std::to_string(kCapacity) +
                      " buffers already scheduled"};
  }
  auto* item = new Scheduled;
  item->buffer = std::move(buffer);
  item->hasTime = at.has_value();
  item->playerSample = at ? at->sampleTimeAtRate(sampleRate()) : 0;
  item->completion = std::move(completion);
  item->sequence = nextSequence_++;
  outstanding_.fetch_add(1, std::memory_order_acq_rel);
  const bool pushed = incoming_.push(item);
  assert(pushed && "incoming ring holds at most kCapacity outstanding buffers");
  (void)pushed;
  return AudioResult<void>::success();
}

void PlayerNode::play() {
  std::lock_guard lock(scheduleMutex_);
  if (isPlaying_.load(std::memory_order_acquire)) return;
  if (AudioEngine* engine = engine_.load(std::memory_order_acquire);
      engine && engine->isRunning()) {
    std::int64_t unset = kUnset;
    startSample_.compare_exchange_strong(unset, engine->renderedFrames(),
                                         std::memory_order_acq_rel);
  }
  // Otherwise the real-time callback latches the first sample it renders as player time 0.
  isPlaying_.store(true, std::memory_order_release);
}

void PlayerNode::stop() { discardAll(Timeline::Reset); }

void PlayerNode::reset() { discardAll(Timeline::Keep); }

std::optional<AudioTime> PlayerNode::nodeTimeForPlayerTime(const AudioTime& playerTime) const {
  if (!isPlaying_.load(std::memory_order_acquire)) return std::nullopt;
  const std::int64_t start = startSample_.load(std::memory_order_acquire);
  if (start == kUnset) return std::nullopt;
  AudioEngine* engine = engine_.load(std::memory_order_acquire);
  if (!engine || !engine->isRunning()) return std::nullopt;
  const double rate = sampleRate();
  const std::int64_t nodeSample = start + playerTime.sampleTimeAtRate(rate);
  return AudioTime::atSampleAndHost(nodeSample, rate, engine->hostTimeForSampleTime(nodeSample));
}

bool PlayerNode::renderInto(float* const* channels, std::uint32_t channelCount,
                            std::uint32_t frames, std::int64_t periodStart) noexcept {
  // stop/reset hold the lock only while they take the buffers back: skip this period then.
  std::unique_lock lock(renderMutex_, std::try_to_lock);
  if (!lock.owns_lock()) return false;

  Scheduled* item = nullptr;
  while (activeCount_ < kCapacity && incoming_.pop(item)) active_[activeCount_++] = item;
  if (!isPlaying_.load(std::memory_order_acquire)) return false;

  std::int64_t start = startSample_.load(std::memory_order_acquire);
  if (start == kUnset) {
    // Lost race: play() stored the start first; use its value.
    if (startSample_.compare_exchange_strong(start, periodStart, std::memory_order_acq_rel)) {
      start = periodStart;
    }
  }

  const std::int64_t periodEnd = periodStart + frames;
  bool didFinish = false;
  for (std::size_t index = 0; index < activeCount_;) {
    Scheduled& scheduled = *active_[index];
    if (!scheduled.isPlaced) {
      // A buffer due before this period (or without a time) plays at once, whole.
      scheduled.nodeStart = scheduled.hasTime ? start + scheduled.playerSample : periodStart;
      if (scheduled.nodeStart < periodStart) scheduled.nodeStart = periodStart;
      scheduled.isPlaced = true;
    }
    if (scheduled.nodeStart >= periodEnd) {
      ++index;
      continue;
    }
    const PCMBuffer& buffer = *scheduled.buffer;
    const std::uint32_t remaining = buffer.frameLength() - scheduled.framesPlayed;
    if (!channels) {
      // Frames the output played without us. A buffer due in them lost its start and is dropped
      // unheard; one sounding when they began ends there: its rest, after the silence, would be
      // heard as a fragment off its place (an onset of its own, late).
      scheduled.framesPlayed = buffer.frameLength();
    } else {
      const auto offset = static_cast<std::uint32_t>(
          scheduled.nodeStart > periodStart ? scheduled.nodeStart - periodStart : 0);
      const std::uint32_t count = std::min(frames - offset, remaining);
      const std::uint32_t lastSourceChannel = buffer.channelCount() - 1;
      for (std::uint32_t channel = 0; channel < channelCount; ++channel) {
        const float* source =
            buffer.channelData(std::min(channel, lastSourceChannel)) + scheduled.framesPlayed;
        float* target = channels[channel] + offset;
        for (std::uint32_t frame = 0; frame < count; ++frame) target[frame] += source[frame];
      }
      scheduled.framesPlayed += count;
    }
    if (scheduled.framesPlayed < buffer.frameLength()) {
      ++index;
      continue;
    }
    // Finished: hand it back; the engine thread runs its completion and frees it.
    const bool pushed = finished_.push(&scheduled);
    assert(pushed && "finished ring holds at most kCapacity outstanding buffers");
    (void)pushed;
    active_[index] = active_[--activeCount_];
    didFinish = true;
  }
  return didFinish;
}

void PlayerNode::deliverFinished() {
  for (;;) {
    Scheduled* item = nullptr;
    {
      std::lock_guard lock(deliveryMutex_);
      if (!finished_.pop(item)) return;
    }
    // Counted down first, so that the completion may schedule the next buffer at full capacity.
    outstanding_.fetch_sub(1, std::memory_order_acq_rel);
    if (item->completion) item->completion();
    delete item;
  }
}

void PlayerNode::discardAll(Timeline timeline) {
  std::vector<Scheduled*> taken;
  {
    std::lock_guard lock(renderMutex_);  // the callback skips this player meanwhile
    if (timeline == Timeline::Reset) {
      isPlaying_.store(false, std::memory_order_release);
      startSample_.store(kUnset, std::memory_order_release);
    }
    // While the render lock is held this thread is the only consumer of incoming_.
    Scheduled* item = nullptr;
    while (incoming_.pop(item)) taken.push_back(item);
    for (std::size_t index = 0; index < activeCount_; ++index) taken.push_back(active_[index]);
    activeCount_ = 0;
  }
  {
    std::lock_guard lock(deliveryMutex_);
    Scheduled* item = nullptr;
    while (finished_.pop(item)) taken.push_back(item);
  }
  std::sort(taken.begin(), taken.end(),
            [](const Scheduled* a, const Scheduled* b) { return a->sequence < b->sequence; });
  for (Scheduled* item : taken) {
    outstanding_.fetch_sub(1, std::memory_order_acq_rel);
    if (item->completion) item->completion();
    delete item;
  }
}

}  // namespace tarn::audio
