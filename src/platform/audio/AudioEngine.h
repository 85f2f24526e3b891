// AudioEngine: the audio graph: players attached to it and connected to its output node, one
// mixer that sums them at exact sample positions, and one output device chosen at start: the
// desktop's sound server through libpulse, else ALSA through PortAudio, else the paced null
// device (what failed is one logged line), or one of them alone, or offline rendering pulled by
// tests and benchmarks.
//
// Threads: attach, connect, detach, start and stop from control threads (serialised inside),
// never from the real-time callback or from a completion. With a real-time device the engine
// runs its own completion thread, woken by the callback through a semaphore, which runs the
// players' completions and logs the device's underruns; with the offline device the thread that
// pulls frames runs them.
// The engine's render timeline (renderedFrames) keeps counting across stop and start.
//
// Unsupported: sample-rate conversion (every connection runs at the output's rate), more than
// kMaxPlayers players, and inputs.
#pragma once

#include <semaphore.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioFormat.h"
#include "platform/audio/AudioResult.h"
#include "platform/audio/OutputDevice.h"
#include "platform/audio/OutputDeviceOffline.h"
#include "platform/audio/PlayerNode.h"
#include "platform/foundation/Clock.h"

namespace tarn::audio {

/// Which output the engine plays through.
enum class OutputChoice {
  System,     ///< the sound server, else ALSA through PortAudio, else the null device
  PulseAudio, ///< the sound server (PulseAudio or PipeWire) only
  PortAudio,  ///< the default device through PortAudio (ALSA) only
  Null,       ///< the paced null device, always
  Offline,  ///< rendered only when pulled (offlineDevice())
};

class AudioEngine;

/// The engine's output node: what players connect to.
class AudioOutputNode {
 public:
  /// Seconds between rendering a frame and hearing it, as the running device reports it, kept
  /// up to date while it plays (0 before the first start and for the null and offline devices).
  double presentationLatency() const { return latency_.load(std::memory_order_acquire); }

 private:
  friend class AudioEngine;
  std::atomic<double> latency_{0.0};
};

class AudioEngine {
 public:
  static constexpr std::size_t kMaxPlayers = 16;

  struct Options {
    OutputChoice output = OutputChoice::System;
    /// The clock host times count (a virtual clock in tests). Must outlive the engine.
    const Clock* clock = &Clock::system();
    double sampleRate = 44100.0;
    std::uint32_t channels = 2;
    /// Frames per device period: small, so completions come back long before the next click.
    std::uint32_t periodFrames = 256;
  };

  explicit AudioEngine(Options options);
  AudioEngine() : AudioEngine(Options{}) {}
  /// Stops and detaches every player (their pending completions run).
  ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  /// Adds `player` to the graph (not yet audible: connect it). Attaching twice does nothing.
  /// Fails when kMaxPlayers are attached.
  AudioResult<void> attach(std::shared_ptr<PlayerNode> player);
  /// Connects `player`'s output bus 0 to `output`'s input bus 0 with `format`. Fails when the
  /// player is not attached or the format's rate differs from the output's.
  AudioResult<void> connect(PlayerNode& player, AudioOutputNode& output, const AudioFormat& format);
  /// Removes `player` from the graph; its pending buffers are discarded and their completions
  /// have run when it returns. Unknown players are ignored.
  void detach(PlayerNode& player);

  AudioOutputNode& outputNode() { return output_; }
  const AudioFormat& outputFormat() const { return format_; }

  /// Opens the device and starts rendering. Does nothing when running. Fails with the device's
  /// reason (System falls back along its chain instead, logging one line the first time).
  AudioResult<void> start();
  /// Stops rendering; every finished buffer's completion has run when it returns.
  void stop();
  bool isRunning() const { return isRunning_.load(std::memory_order_acquire); }

  /// The device playing now or last ("PulseAudio: ...", "PortAudio: ...", "null", "offline");
  /// empty before start.
  std::string deviceName() const;
  /// Frames the device playing now buffers ahead of what is heard (0: none of its own, or
  /// stopped); it grows once after an underrun behind a sound server.
  std::uint32_t deviceBufferFrames() const { return bufferFrames_.load(std::memory_order_acquire); }
  /// Underruns of the devices since the engine was made (each is also logged).
  std::uint64_t underruns() const { return underruns_.load(std::memory_order_acquire); }
  /// The offline device when the engine was made with OutputChoice::Offline, else null.
  OutputDeviceOffline* offlineDevice() { return offline_.get(); }

  /// Frames rendered since the engine was made: the engine sample of the next frame rendered.
  std::int64_t renderedFrames() const { return rendered_.load(std::memory_order_acquire); }
  /// The host time (ns) at which engine sample `sampleTime` is rendered, from the last period's
  /// timing. Any thread.
  std::int64_t hostTimeForSampleTime(std::int64_t sampleTime) const;
  /// True when engine sample `sampleTime` lies in frames the output played without us (an
  /// underrun's skip), among the last kSkipsKept skips: a buffer due there never sounded.
  /// Any thread.
  bool wasSkipped(std::int64_t sampleTime) const;
  static constexpr std::size_t kSkipsKept = 64;

 private:
  class Mixer;
  struct Attached {
    std::shared_ptr<PlayerNode> player;
    bool isConnected = false;
  };

  void render(float* const* channels, std::uint32_t channelCount, std::uint32_t frames,
              std::int64_t hostTime) noexcept;
  void skip(std::uint32_t frames) noexcept;
  void noteUnderrun(std::uint32_t bufferFrames) noexcept;
  void deliverCompletions();
  /// Logs the underruns counted since the last line. Wherever completions are delivered.
  void logUnderruns();
  AudioResult<void> startDevice(OutputDevice& device, const DeviceConfig& config);
  /// Starts the first device of the System chain that opens. Requires controlMutex_.
  AudioResult<void> startSystemChain(const DeviceConfig& config);
  void publishTiming(std::int64_t sampleTime, std::int64_t hostTime) noexcept;
  void rebuildRenderList();  // requires graphMutex_
  void runCompletionThread();
  /// Wakes the completion thread for a last delivery and joins it; nothing when there is none.
  /// Requires controlMutex_.
  void stopCompletionThread();

  Options options_;
  AudioFormat format_;
  AudioOutputNode output_;
  std::unique_ptr<Mixer> mixer_;
  std::unique_ptr<OutputDeviceOffline> offline_;
  std::unique_ptr<OutputDevice> device_;  // GUARDED_BY(controlMutex_)
  OutputDevice* activeDevice_ = nullptr;  // GUARDED_BY(controlMutex_)
  /// Kinds of the System chain that failed to open once: later starts skip them quietly.
  std::vector<OutputChoice> failedKinds_;  // GUARDED_BY(controlMutex_)
  std::string deviceName_;                // GUARDED_BY(controlMutex_)

  mutable std::mutex controlMutex_;  // start/stop
  mutable std::mutex attachMutex_;
  std::vector<Attached> attached_;  // GUARDED_BY(attachMutex_)
  /// Held by the real-time callback (try-lock only) while it mixes; attach/connect/detach hold
  /// it for a moment to change renderList_, and the callback renders silence for that period.
  std::mutex graphMutex_;
  PlayerNode* renderList_[kMaxPlayers] = {};  // GUARDED_BY(graphMutex_)
  std::size_t renderCount_ = 0;               // GUARDED_BY(graphMutex_)

  std::atomic<bool> isRunning_{false};
  std::atomic<std::uint32_t> bufferFrames_{0};
  std::atomic<std::uint64_t> underruns_{0};
  std::uint64_t underrunsLogged_ = 0;  // GUARDED_BY(underrunLogMutex_)
  std::mutex underrunLogMutex_;
  std::atomic<std::int64_t> rendered_{0};
  // Timing of the last period, written by the callback, read anywhere (a sequence lock).
  std::atomic<std::uint32_t> timingSequence_{0};
  std::atomic<std::int64_t> timingSample_{0};
  std::atomic<std::int64_t> timingHost_{0};
  // The last kSkipsKept skipped ranges, written by the callback (each slot a sequence lock).
  struct SkippedRange {
    std::atomic<std::uint32_t> sequence{0};
    std::atomic<std::int64_t> start{0}, end{0};
  };
  SkippedRange skipped_[kSkipsKept];
  std::atomic<std::uint64_t> skipCount_{0};

  // The completion thread of real-time devices.
  sem_t wake_;
  std::atomic<bool> isWakeNeeded_{false};  // a completion thread is waiting on wake_
  std::atomic<bool> isCompletionThreadStopping_{false};
  std::thread completionThread_;
};

}  // namespace tarn::audio
