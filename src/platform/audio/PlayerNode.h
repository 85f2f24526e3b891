// PlayerNode: plays scheduled PCM buffers at exact sample positions of its own timeline. The
// player's time 0 is the engine sample at which play() took effect; a buffer scheduled at player
// sample s starts on the output at engine sample start + s, mixed (summed) with every other
// buffer sounding then. A buffer scheduled in the past, or without a time, plays at once, whole.
//
// Threads: scheduleBuffer, play, stop, reset and nodeTimeForPlayerTime may be called from any
// thread (each end is serialised internally). Buffers reach the real-time callback through a
// lock-free ring; finished buffers go back through a second ring, and their completions run on
// an engine thread (the engine's completion thread, or the thread that pulls an offline device,
// or the caller of stop/reset/detach for the buffers those discard), never in the real-time
// callback. Every scheduled buffer's completion runs exactly once.
//
// Unsupported: calling stop or reset from inside one of this player's completions (the
// completion would wait for itself); sample-rate conversion (a connection must match the output).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/audio/AudioResult.h"
#include "platform/audio/AudioTime.h"
#include "platform/audio/PCMBuffer.h"
#include "platform/audio/SpscRing.h"

namespace tarn::audio {

class AudioEngine;

class PlayerNode {
 public:
  /// Runs on an engine thread once the buffer has played, or when stop/reset/detach/destruction
  /// discards it.
  using Completion = std::function<void()>;

  /// How many buffers may be scheduled and not yet completed at once.
  static constexpr std::size_t kCapacity = 256;

  PlayerNode();
  ~PlayerNode();
  PlayerNode(const PlayerNode&) = delete;
  PlayerNode& operator=(const PlayerNode&) = delete;

  /// Schedules `buffer` to start at `at` on the player's timeline (none: at once). Any thread.
  /// Fails, without taking the buffer and without running the completion, when kCapacity buffers
  /// are already pending. Requires: buffer is not null.
  AudioResult<void> scheduleBuffer(std::shared_ptr<const PCMBuffer> buffer,
                                   std::optional<AudioTime> at, Completion completion);

  /// Starts the player's timeline at the engine's next rendered sample (at the first rendered
  /// sample when the engine is not running yet). Does nothing when already playing. Any thread.
  void play();
  /// Stops playing, discards every pending buffer and sets the timeline back; the discarded
  /// buffers' completions have run when it returns. Any thread except inside a completion.
  void stop();
  /// Discards every pending buffer, as stop does, and keeps playing. Any thread.
  void reset();

  bool isPlaying() const { return isPlaying_.load(std::memory_order_acquire); }

  /// The engine time (sample and host time) of the player time `playerTime`; none when the
  /// player is not playing, its timeline has not started, or the engine is not running.
  /// Any thread.
  std::optional<AudioTime> nodeTimeForPlayerTime(const AudioTime& playerTime) const;

  /// The sample rate of the player's timeline (the rate of its connection).
  double sampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }

 private:
  friend class AudioEngine;

  struct Scheduled;
  static constexpr std::int64_t kUnset = INT64_MIN;

  // Engine side.
  void setEngine(AudioEngine* engine) { engine_.store(engine, std::memory_order_release); }
  void setSampleRate(double rate) { sampleRate_.store(rate, std::memory_order_relaxed); }
  /// Mixes the pending buffers that sound in [periodStart, periodStart + frames) into `channels`;
  /// with no `channels` those frames passed unheard: a buffer sounding then ends there, and one
  /// that was to start in them is finished without playing. Returns true when a buffer
  /// finished. Real-time safe: no lock wait, allocation, log or free.
  bool renderInto(float* const* channels, std::uint32_t channelCount, std::uint32_t frames,
                  std::int64_t periodStart) noexcept;
  /// Runs the completions of the finished buffers and frees them. Engine thread; not real-time.
  void deliverFinished();
  /// Discards every pending buffer; with Timeline::Reset also ends playing.
  enum class Timeline { Keep, Reset };
  void discardAll(Timeline timeline);

  std::atomic<AudioEngine*> engine_{nullptr};
  std::atomic<double> sampleRate_{44100.0};
  std::atomic<bool> isPlaying_{false};
  /// Engine sample of player time 0, or kUnset until the timeline starts.
  std::atomic<std::int64_t> startSample_{kUnset};
  /// Buffers scheduled whose completion has not started yet.
  std::atomic<std::size_t> outstanding_{0};

  std::mutex scheduleMutex_;  // serialises the producers of incoming_ and play().
  std::uint64_t nextSequence_ = 0;  // GUARDED_BY(scheduleMutex_)
  /// Held by the real-time callback (try-lock only) while it mixes, and by stop/reset while they
  /// take the buffers back; the callback skips this player for a period when it is held.
  std::mutex renderMutex_;
  std::mutex deliveryMutex_;  // serialises the consumers of finished_.

  SpscRing<Scheduled*> incoming_{kCapacity};
  SpscRing<Scheduled*> finished_{kCapacity};
  // Real-time side (under renderMutex_): the buffers taken from incoming_ and not finished.
  std::unique_ptr<Scheduled*[]> active_;
  std::size_t activeCount_ = 0;
};

}  // namespace tarn::audio
