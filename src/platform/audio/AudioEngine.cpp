/*
 * Mixes the connected players into one output and drives the device that plays it. The device
 * calls in through Mixer, which forwards to render or skip; these advance rendered_ and post wake_
 * when a player reports a finished buffer, and deliverCompletions later hands the completions out.
 * Start and stop work under controlMutex_, the player list under attachMutex_, with graphMutex_
 * taken after attachMutex_ where both are needed. The callback merely tries graphMutex_, so it
 * does not wait for a control thread. Timing and skipped ranges reach other threads through
 * sequence locks.
 */
#include "platform/audio/AudioEngine.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "platform/audio/AudioTime.h"
#include "platform/audio/OutputDeviceNull.h"
#include "platform/audio/OutputDevicePortAudio.h"
#include "platform/audio/OutputDevicePulse.h"
#include "platform/foundation/Log.h"

namespace tarn::audio {

/// The one render function every device calls.
class AudioEngine::Mixer final : public RenderSource {
 public:
  // Keeps a plain reference: the engine owns the mixer, and device_ is declared after mixer_, so
  // the device is destroyed first.
  explicit Mixer(AudioEngine& engine) : engine_(engine) {}
  void render(float* const* channels, std::uint32_t channelCount, std::uint32_t frames,
              std::int64_t hostTime) noexcept override {
    engine_.render(channels, channelCount, frames, hostTime);
  }
  void skip(std::uint32_t frames) noexcept override { engine_.skip(frames); }
  void latencyChanged(double seconds) noexcept override {
    engine_.output_.latency_.store(seconds, std::memory_order_release);
  }
  void underrun(std::uint32_t bufferFrames) noexcept override { engine_.noteUnderrun(bufferFrames); }
  void deliverCompletions() override { engine_.deliverCompletions(); }

 private:
  AudioEngine& engine_;
};

namespace {

// With asserts compiled out, bad options fall back to 44100 Hz stereo; later code therefore takes
// rate and channel count from format_, not from options_.
AudioFormat outputFormatFor(const AudioEngine::Options& options) {
  auto format = AudioFormat::standard(options.sampleRate, options.channels);
  assert(format && "engine options need a positive rate and 1 to 8 channels");
  return format ? *format : *AudioFormat::standard(44100.0, 2);
}

// Callers pass a concrete kind; start handles System and Offline itself before it gets here.
std::unique_ptr<OutputDevice> makeDevice(OutputChoice kind) {
  switch (kind) {
    case OutputChoice::PulseAudio: return std::make_unique<OutputDevicePulse>();
    case OutputChoice::PortAudio: return std::make_unique<OutputDevicePortAudio>();
    case OutputChoice::System:
    case OutputChoice::Null:
    case OutputChoice::Offline: break;
  }
  return std::make_unique<OutputDeviceNull>();
}

// Lets start reuse a device it already built. A null pointer casts to null, so a missing device
// matches no kind.
bool isKind(const OutputDevice* device, OutputChoice kind) {
  switch (kind) {
    case OutputChoice::PulseAudio: return dynamic_cast<const OutputDevicePulse*>(device);
    case OutputChoice::PortAudio: return dynamic_cast<const OutputDevicePortAudio*>(device);
    case OutputChoice::Null: return dynamic_cast<const OutputDeviceNull*>(device);
    case OutputChoice::System:
    case OutputChoice::Offline: break;
  }
  return false;
}

}  // namespace

AudioEngine::AudioEngine(Options options)
    : options_(options), format_(outputFormatFor(options)), mixer_(std::make_unique<Mixer>(*this)) {
  assert(options_.clock && "the engine needs a clock");
  assert(options_.periodFrames > 0 && "a device period of at least one frame");
  // Built here rather than in start, so offlineDevice() can be used before the engine runs.
  if (options_.output == OutputChoice::Offline) offline_ = std::make_unique<OutputDeviceOffline>();
  sem_init(&wake_, 0, 0);
}

AudioEngine::~AudioEngine() {
  // Joins the completion thread, so nothing waits on wake_ when it is destroyed below.
  stop();
  std::vector<Attached> attached;
  {
    std::lock_guard attachLock(attachMutex_);
    std::lock_guard graphLock(graphMutex_);
    attached.swap(attached_);
    renderCount_ = 0;
  }
  // Works on the swapped-out list with no engine lock held, because discarding runs the players'
  // completions.
  for (Attached& entry : attached) {
    entry.player->setEngine(nullptr);
    entry.player->discardAll(PlayerNode::Timeline::Reset);
  }
  sem_destroy(&wake_);
}

AudioResult<void> AudioEngine::attach(std::shared_ptr<PlayerNode> player) {
  assert(player && "attaching a null player");
  std::lock_guard lock(attachMutex_);
  for (const Attached& entry : attached_) {
    if (entry.player == player) return AudioResult<void>::success();
  }
  // The limit is also the length of renderList_, so rebuildRenderList cannot write past its end.
  if (attached_.size() >= kMaxPlayers) {
    return AudioError{"cannot attach more than " + std::to_string(kMaxPlayers) + " players"};
  }
  player->setEngine(this);
  player->setSampleRate(format_.sampleRate());
  // A new entry starts unconnected, so the render list stays as it is and graphMutex_ is not
  // needed.
  attached_.push_back(Attached{std::move(player), false});
  return AudioResult<void>::success();
}

AudioResult<void> AudioEngine::connect(PlayerNode& player, AudioOutputNode& output,
                                       const AudioFormat& format) {
  if (&output != &output_) return AudioError{"the output node belongs to another engine"};
  if (format.sampleRate() != format_.sampleRate()) {
    return AudioError{"cannot connect a player at " + std::to_string(format.sampleRate()) +
                      " Hz to the output at " + std::to_string(format_.sampleRate()) +
                      " Hz: no sample-rate conversion"};
  }
  std::lock_guard lock(attachMutex_);
  auto entry = std::find_if(attached_.begin(), attached_.end(),
                            [&](const Attached& a) { return a.player.get() == &player; });
  if (entry == attached_.end()) return AudioError{"cannot connect a player that is not attached"};
  entry->isConnected = true;
  std::lock_guard graphLock(graphMutex_);
  // Connecting a player again just rebuilds the same list.
  rebuildRenderList();
  return AudioResult<void>::success();
}

void AudioEngine::detach(PlayerNode& player) {
  std::shared_ptr<PlayerNode> removed;
  {
    std::lock_guard lock(attachMutex_);
    auto entry = std::find_if(attached_.begin(), attached_.end(),
                              [&](const Attached& a) { return a.player.get() == &player; });
    if (entry == attached_.end()) return;
    // Keeps the player alive after the erase: the callback may still be using its raw pointer
    // until graphMutex_ is taken and the list rebuilt.
    removed = std::move(entry->player);
    attached_.erase(entry);
    std::lock_guard graphLock(graphMutex_);
    rebuildRenderList();
  }
  // Outside the locks, since the discarded buffers' completions run here, and after the rebuild,
  // so the callback no longer reaches this player.
  removed->setEngine(nullptr);
  removed->discardAll(PlayerNode::Timeline::Reset);
}

// Packs the connected players at the front: of three attached with the second unconnected, the
// first and third fill slots 0 and 1 and the count is 2. The pointers do not own; attached_ does,
// so attachMutex_ is needed as well when reading it here.
void AudioEngine::rebuildRenderList() {
  renderCount_ = 0;
  for (const Attached& entry : attached_) {
    if (entry.isConnected) renderList_[renderCount_++] = entry.player.get();
  }
}

AudioResult<void> AudioEngine::start() {
  std::lock_guard lock(controlMutex_);
  if (isRunning()) return AudioResult<void>::success();

  const DeviceConfig config{format_.sampleRate(), format_.channelCount(), options_.periodFrames,
                            options_.clock};
  // Gives hostTimeForSampleTime an anchor for this run before the first callback arrives. No
  // device is running yet, so the timing still has one writer at a time.
  publishTiming(renderedFrames(),
                AudioTime::hostTimeForSeconds(options_.clock->monotonicSeconds()));
  // Running before the device starts, so that a player told to play from the first callback
  // on already sees a running engine.
  isRunning_.store(true, std::memory_order_release);

  AudioResult<void> started = AudioResult<void>::success();
  switch (options_.output) {
    case OutputChoice::Offline:
      activeDevice_ = offline_.get();
      started = startDevice(*activeDevice_, config);
      break;
    case OutputChoice::PulseAudio:
    case OutputChoice::PortAudio:
    case OutputChoice::Null:
      // A device of the right kind left from an earlier start is used again.
      if (!isKind(device_.get(), options_.output)) device_ = makeDevice(options_.output);
      activeDevice_ = device_.get();
      started = startDevice(*activeDevice_, config);
      break;
    case OutputChoice::System:
      started = startSystemChain(config);
      break;
  }
  // Undoes the early running flag and joins the completion thread that startDevice may have
  // launched before the device failed.
  if (!started) {
    isRunning_.store(false, std::memory_order_release);
    stopCompletionThread();
    activeDevice_ = nullptr;
    return started;
  }
  deviceName_ = activeDevice_->name();
  bufferFrames_.store(activeDevice_->bufferFrames(), std::memory_order_release);
  output_.latency_.store(activeDevice_->presentationLatency(), std::memory_order_release);
  return AudioResult<void>::success();
}

AudioResult<void> AudioEngine::startDevice(OutputDevice& device, const DeviceConfig& config) {
  // The thread exists before the device starts, so the first callback already has someone to wake.
  // A device that is not real-time gets no thread, and isWakeNeeded_ then stays false.
  if (device.isRealTime() && !completionThread_.joinable()) {
    isCompletionThreadStopping_.store(false);
    completionThread_ = std::thread([this] { runCompletionThread(); });
    isWakeNeeded_.store(true, std::memory_order_release);
  }
  return device.start(*mixer_, config);
}

AudioResult<void> AudioEngine::startSystemChain(const DeviceConfig& config) {
  // The sound server first (where a desktop's sound goes), then ALSA direct, then the null
  // device, which always starts. What failed is said once per engine, in one line.
  std::string reasons;
  for (const OutputChoice kind :
       {OutputChoice::PulseAudio, OutputChoice::PortAudio, OutputChoice::Null}) {
    if (std::find(failedKinds_.begin(), failedKinds_.end(), kind) != failedKinds_.end()) continue;
    if (!isKind(device_.get(), kind)) {
      device_.reset();  // one device open at a time
      device_ = makeDevice(kind);
    }
    activeDevice_ = device_.get();
    AudioResult<void> started = startDevice(*activeDevice_, config);
    if (started) {
      // On a later start the failed kinds are skipped above, reasons stays empty and nothing is
      // logged again.
      if (!reasons.empty()) log::console("Audio: " + reasons + "playing through " + activeDevice_->name());
      return started;
    }
    // Null is returned without being recorded in failedKinds_, so each later start can still try
    // it and the loop returns in its last round at the latest.
    if (kind == OutputChoice::Null) return started;
    // The next device in the chain decides for itself whether it needs a thread.
    stopCompletionThread();
    failedKinds_.push_back(kind);
    reasons += started.error().message + "; ";
  }
  return AudioError{"no output device starts"};
}

void AudioEngine::stop() {
  std::lock_guard lock(controlMutex_);
  if (!isRunning()) return;
  assert(std::this_thread::get_id() != completionThread_.get_id() &&
         "stopping the engine from one of its completions would wait for itself");
  // The device stops before the completion thread is joined, so buffers finished in the last
  // periods are still picked up by that thread or by the delivery below.
  activeDevice_->stop();
  activeDevice_ = nullptr;
  isRunning_.store(false, std::memory_order_release);
  stopCompletionThread();
  // Covers an engine without a completion thread, and whatever finished after that thread's last
  // pass.
  deliverCompletions();
  bufferFrames_.store(0, std::memory_order_release);
}

void AudioEngine::stopCompletionThread() {
  if (!completionThread_.joinable()) return;
  isWakeNeeded_.store(false, std::memory_order_release);
  // Set before the post, so the woken thread sees it once its delivery is done. Posts left over
  // from earlier periods cost a later thread no more than an extra pass.
  isCompletionThreadStopping_.store(true);
  sem_post(&wake_);
  completionThread_.join();
}

std::string AudioEngine::deviceName() const {
  std::lock_guard lock(controlMutex_);
  return deviceName_;
}

void AudioEngine::render(float* const* channels, std::uint32_t channelCount,
                         std::uint32_t frames, std::int64_t hostTime) noexcept {
  // Players add their samples to the channels, so these must start at zero; the zeros are also the
  // silence heard when the graph is busy.
  for (std::uint32_t channel = 0; channel < channelCount; ++channel) {
    std::fill(channels[channel], channels[channel] + frames, 0.0f);
  }
  // Relaxed is enough, as the callback side is the one that advances rendered_.
  const std::int64_t periodStart = rendered_.load(std::memory_order_relaxed);
  publishTiming(periodStart, hostTime);
  bool didFinish = false;
  {
    // attach/connect/detach hold the graph for a moment: this period is silent then.
    std::unique_lock lock(graphMutex_, std::try_to_lock);
    if (lock.owns_lock()) {
      for (std::size_t index = 0; index < renderCount_; ++index) {
        // The |= does not short-circuit, so the remaining players are still rendered after one
        // reports a finished buffer.
        didFinish |= renderList_[index]->renderInto(channels, channelCount, frames, periodStart);
      }
    }
  }
  // Advances even when the graph was busy, keeping the timeline in step with the device: a period
  // of 256 frames from 512 leads to 768 either way.
  rendered_.store(periodStart + frames, std::memory_order_release);
  // sem_post takes no lock and is async-signal-safe: the one wake-up the callback may do.
  if (didFinish && isWakeNeeded_.load(std::memory_order_acquire)) sem_post(&wake_);
}

void AudioEngine::skip(std::uint32_t frames) noexcept {
  const std::int64_t periodStart = rendered_.load(std::memory_order_relaxed);
  {
    // Kept for wasSkipped: a slot is rewritten under its own sequence lock.
    const std::uint64_t count = skipCount_.load(std::memory_order_relaxed);
    // A ring: with 64 slots, the 65th skip (count 64) goes to slot 0 and replaces the oldest
    // range.
    SkippedRange& range = skipped_[count % kSkipsKept];
    const std::uint32_t sequence = range.sequence.load(std::memory_order_relaxed);
    // Odd while the range is being written, even again at sequence + 2. The release fence keeps
    // the new start and end from being seen without the odd value.
    range.sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    range.start.store(periodStart, std::memory_order_relaxed);
    range.end.store(periodStart + frames, std::memory_order_relaxed);
    range.sequence.store(sequence + 2, std::memory_order_release);
    // Raised last, so readers do not count a slot before its first range is complete.
    skipCount_.store(count + 1, std::memory_order_release);
  }
  bool didFinish = false;
  {
    std::unique_lock lock(graphMutex_, std::try_to_lock);
    if (lock.owns_lock()) {
      for (std::size_t index = 0; index < renderCount_; ++index) {
        // No channels to write: the players pass over these frames silently, and buffers that end
        // in them can still be reported as finished.
        didFinish |= renderList_[index]->renderInto(nullptr, 0, frames, periodStart);
      }
    }
  }
  rendered_.store(periodStart + frames, std::memory_order_release);
  if (didFinish && isWakeNeeded_.load(std::memory_order_acquire)) sem_post(&wake_);
}

void AudioEngine::noteUnderrun(std::uint32_t bufferFrames) noexcept {
  // Stored before the count is raised, so a thread that sees the new count also sees this buffer
  // size or a later one.
  bufferFrames_.store(bufferFrames, std::memory_order_release);
  underruns_.fetch_add(1, std::memory_order_acq_rel);
  // Logging is left to the completion thread; without one, the next deliverCompletions does it.
  if (isWakeNeeded_.load(std::memory_order_acquire)) sem_post(&wake_);
}

// Reports the running total, so several underruns between two calls share one line: with 2 logged
// and 5 counted, it says 5. A buffer of 2048 frames at 44100 Hz is printed as 46.4 ms.
void AudioEngine::logUnderruns() {
  std::lock_guard lock(underrunLogMutex_);
  const std::uint64_t count = underruns();
  if (count == underrunsLogged_) return;
  const std::uint32_t buffer = deviceBufferFrames();
  char line[160];
  std::snprintf(line, sizeof line, "Audio: %llu underrun%s so far; the output buffer is %u frames (%.1f ms)",
                static_cast<unsigned long long>(count), count == 1 ? "" : "s", buffer,
                1e3 * buffer / format_.sampleRate());
  underrunsLogged_ = count;
  log::console(line);
}

// Writer side of the sequence lock. It takes no lock itself, so it relies on one writer at a time:
// start before the device runs, the callback afterwards.
void AudioEngine::publishTiming(std::int64_t sampleTime, std::int64_t hostTime) noexcept {
  const std::uint32_t sequence = timingSequence_.load(std::memory_order_relaxed);
  timingSequence_.store(sequence + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  timingSample_.store(sampleTime, std::memory_order_relaxed);
  timingHost_.store(hostTime, std::memory_order_relaxed);
  timingSequence_.store(sequence + 2, std::memory_order_release);
}

std::int64_t AudioEngine::hostTimeForSampleTime(std::int64_t sampleTime) const {
  std::int64_t sample = 0;
  std::int64_t host = 0;
  for (;;) {
    const std::uint32_t before = timingSequence_.load(std::memory_order_acquire);
    sample = timingSample_.load(std::memory_order_relaxed);
    host = timingHost_.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    // An odd or changed sequence means the pair may mix two periods, so it is read again.
    if ((before & 1u) == 0 && before == timingSequence_.load(std::memory_order_relaxed)) break;
  }
  // Signed, so samples before the last period work too: with 44100 published at 44100 Hz, sample
  // 22050 gives -0.5 s.
  const double seconds = static_cast<double>(sampleTime - sample) / format_.sampleRate();
  return host + AudioTime::hostTimeForSeconds(seconds);
}

bool AudioEngine::wasSkipped(std::int64_t sampleTime) const {
  // Until the ring is full only the first `count` slots hold ranges; after that all of them do,
  // and their order does not matter for this search.
  const std::uint64_t count = std::min<std::uint64_t>(skipCount_.load(std::memory_order_acquire), kSkipsKept);
  for (std::uint64_t slot = 0; slot < count; ++slot) {
    const SkippedRange& range = skipped_[slot];
    for (;;) {
      const std::uint32_t before = range.sequence.load(std::memory_order_acquire);
      const std::int64_t start = range.start.load(std::memory_order_relaxed);
      const std::int64_t end = range.end.load(std::memory_order_relaxed);
      std::atomic_thread_fence(std::memory_order_acquire);
      // Reads the same slot again, since it was being rewritten.
      if ((before & 1u) != 0 || before != range.sequence.load(std::memory_order_relaxed)) continue;
      // The end is exclusive: a skip of 256 frames from 512 covers 512 to 767, and 768 is rendered
      // normally.
      if (sampleTime >= start && sampleTime < end) return true;
      break;
    }
  }
  return false;
}

void AudioEngine::deliverCompletions() {
  std::vector<std::shared_ptr<PlayerNode>> players;
  {
    // Copies the owners and lets go of attachMutex_ before any completion runs, so a slow one does
    // not block attach or detach, and a player detached meanwhile stays alive until its delivery
    // ends.
    std::lock_guard lock(attachMutex_);
    for (const Attached& entry : attached_) players.push_back(entry.player);
  }
  for (const auto& player : players) player->deliverFinished();
  logUnderruns();
}

void AudioEngine::runCompletionThread() {
  for (;;) {
    // A signal can interrupt the wait with EINTR; waiting again avoids a pass nobody asked for.
    while (sem_wait(&wake_) != 0 && errno == EINTR) {
    }
    // Delivery comes before the stop check, so the post from stopCompletionThread still brings one
    // last pass.
    deliverCompletions();
    if (isCompletionThreadStopping_.load()) return;
  }
}

}  // namespace tarn::audio
