// Metronome: the one click engine of the process (Singletons holds it). It owns an audio engine
// with one player wired to the output, the two click buffers and the serial queue "Metronome".
// While playing it keeps the clicks of the next quarter second (at least one) scheduled at exact
// sample positions of the player's timeline, schedules one more each time a click's buffer
// completes, and reports every click to its delegate on the global queue at the moment the click
// is heard. Clicks are never timed by timers or the main thread. A click whose place the output
// has already passed (after an underrun) is dropped, so the clicks after it stay on the grid,
// and a click that fell into an underrun's gap is not reported.
//
// Threads: setTempo, start, stop, setRhythmSelection and setDelegate from control threads (the
// main thread in the app; start and stop are serialised); each changes the scheduling state
// through a synchronous hop onto "Metronome". isPlaying, tempoBPM and rhythmSelection may be read
// from any thread. Buffer completions arrive on the engine's thread and enter "Metronome"
// synchronously; the engine's start/stop and the player's stop/reset run outside the queue.
//
// Each start begins a new run: completions and reports of an earlier run are ignored, so a
// quick stop and start always plays and a click of a stopped run is never reported.
// Made by make(); release it on a control thread, after which pending reports are dropped.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "metronome/MetronomeDelegate.h"
#include "metronome/Rhythm.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/PCMBuffer.h"
#include "platform/audio/PlayerNode.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/foundation/Clock.h"

namespace tarn {

class Metronome : public std::enable_shared_from_this<Metronome> {
 public:
  static constexpr double kSampleRate = 44100.0;
  static constexpr std::uint32_t kChannels = 2;
  static constexpr double kMinimumTempo = 1.0;
  static constexpr double kMaximumTempo = 500.0;
  /// Seconds of clicks kept scheduled ahead of what is heard.
  static constexpr double kLookAheadSeconds = 0.25;

  struct Options {
    /// System in the app; Offline (pulled through engine().offlineDevice()) in tests.
    audio::OutputChoice output = audio::OutputChoice::System;
    /// The clock of host times; must be the clock the global queue counts (virtual in tests).
    const Clock* clock = &Clock::system();
  };

  /// Builds the graph, the click buffers and the queue, sets the audio session (playback,
  /// mixed with others; a failure prints "ERROR") and the tempo 120. The engine is not started.
  static std::shared_ptr<Metronome> make(Options options);
  static std::shared_ptr<Metronome> make() { return make(Options{}); }
  ~Metronome();
  Metronome(const Metronome&) = delete;
  Metronome& operator=(const Metronome&) = delete;

  /// Whether clicks are being scheduled. Any thread.
  bool isPlaying() const { return isPlaying_.load(std::memory_order_acquire); }
  /// 1 to 500 once set (120 after make). Any thread.
  double tempoBPM() const { return tempoBPM_.load(std::memory_order_acquire); }
  Rhythm rhythmSelection() const { return rhythm_.load(std::memory_order_acquire); }
  /// Sets the rhythm; the click count restarts at 0 and the look-ahead follows the new rhythm.
  void setRhythmSelection(Rhythm rhythm);
  /// The registered delegate, if it is still alive.
  std::shared_ptr<MetronomeDelegate> delegate() const;
  /// Registers the one delegate (held weakly); clicks scheduled from now on report to it.
  void setDelegate(std::weak_ptr<MetronomeDelegate> delegate);

  /// Limits `bpm` to 1..500 (not a number: 1) and keeps it, restarting the click count and
  /// computing the look-ahead, unless its whole number equals the current tempo's; then it logs
  /// "Metronome: Skipping unnecessary side-effect, oldTempo and newTempo are the same (<bpm>)."
  /// and changes nothing.
  void setTempo(double bpm);
  /// Starts the engine and the clicks, click 0 at player sample 0. Does nothing while playing.
  /// When the engine does not start, logs its error and stays stopped.
  void start();
  /// Stops the clicks, the player (discarding the scheduled clicks) and the engine.
  void stop();

  // Read-outs for tests, benchmarks and render_clicks.
  /// How many clicks stay scheduled. Control thread (hops onto the queue).
  std::int64_t beatsToScheduleAhead();
  /// Clicks of this run scheduled and not yet completed. Control thread (hops onto the queue).
  std::int64_t beatsScheduled();
  /// Clicks dropped because the output had already passed their place (after an underrun),
  /// since the metronome was made. Control thread (hops onto the queue).
  std::int64_t droppedClicks();
  double bufferSampleRate() const { return kSampleRate; }
  audio::AudioEngine& engine() { return *engine_; }
  std::shared_ptr<const audio::PCMBuffer> soundBufferHigh() const { return soundBufferHigh_; }
  std::shared_ptr<const audio::PCMBuffer> soundBufferLow() const { return soundBufferLow_; }
  /// Frames from one click to the next at `bpm` in `rhythm`: 44,100 x 60 / (bpm x clicks per
  /// beat). A zero, negative or non-finite tempo counts as 1 BPM.
  static double framesPerClick(double bpm, Rhythm rhythm);
  /// max(1, whole clicks that fit into 0.25 s) at `bpm` in `rhythm`.
  static std::int64_t lookAhead(double bpm, Rhythm rhythm);

 private:
  explicit Metronome(Options options);
  void init();
  void scheduleBeats();  // "Metronome" queue only
  void bufferDidFinish(std::uint64_t run);
  void notifyDelegate(std::uint64_t run, MetronomeDelegate& delegate, MetronomeBeat beat,
                      std::int64_t engineSample);

  Options options_;
  // The scheduling state: written only on queue_; the atomics are also read elsewhere.
  std::atomic<bool> isPlaying_{false};
  std::atomic<Rhythm> rhythm_{Rhythm::zeroFour};
  std::atomic<double> tempoBPM_{0.0};
  std::weak_ptr<MetronomeDelegate> delegate_;
  std::int64_t beatNumber_ = 0;
  double nextBeatSampleTime_ = 0.0;
  std::int64_t beatsToScheduleAhead_ = 0;
  std::int64_t beatsScheduled_ = 0;
  bool playerStarted_ = false;
  std::int64_t droppedClicks_ = 0;
  /// Counts starts and stops; completions and reports carry the run they belong to.
  std::atomic<std::uint64_t> run_{0};

  std::mutex controlMutex_;  // serialises start and stop
  std::unique_ptr<audio::AudioEngine> engine_;
  std::shared_ptr<audio::PlayerNode> player_;
  std::shared_ptr<const audio::PCMBuffer> soundBufferHigh_;
  std::shared_ptr<const audio::PCMBuffer> soundBufferLow_;
  mutable SerialQueue callbacksSyncQueue_{"Metronome"};
};

}  // namespace tarn
