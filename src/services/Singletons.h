// Singletons: the one container of the process's shared services: the daily log, the item store,
// the history, the one Metronome, the notes store and the user-defaults store they all write to.
// App's start-up builds it once and keeps it for the life of the process; view models reach the
// services through it (the main ones through SingletonsAccessor) or are handed the one they need.
// Nothing else builds a store, a metronome or a second container: the stores read their keys
// when built and the item store may write, so a second container would read and write them again.
//
// It sits above model/ and metronome/ (this folder's library links both), so the record stores
// stay free of audio and the metronome free of the container.
//
// Build order, each step seeing the ones before it: the user-defaults store (the launch
// environment's shared store: the "standard" suite, or a fresh "UITests_..." suite under
// UI_TESTING), SaveHealth (which watches it, before anything writes), DailyLog (today's sessions), Exercises (archive, then items; the default item on
// first launch), History over the daily log, the Metronome (audio graph, click buffers, the
// playback session, tempo 120), and Notes over the same store. The container reports nothing
// itself: each service handles its own failures, except that no store at all is an error.
//
// Main thread: built and read there; the fields never change after construction. Each service
// keeps its own threading rules (the metronome's "Metronome" queue, the history's "History").
// Destroying it (tests only) releases the services in reverse order: the history before the
// daily log it refers to.
#pragma once

#include <memory>

#include "metronome/Metronome.h"
#include "model/DailyLog.h"
#include "model/Exercises.h"
#include "model/History.h"
#include "model/LaunchEnvironment.h"
#include "model/Notes.h"
#include "model/SaveHealth.h"
#include "platform/audio/AudioEngine.h"
#include "platform/defaults/DefaultsError.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/foundation/Clock.h"

namespace tarn {

class Singletons {
 public:
  struct Options {
    /// "Now" of the stores and the metronome's host times (a virtual clock in tests).
    /// Requires: outlives the container.
    const Clock* clock = &Clock::system();
    /// The metronome's output: the machine's in the app, Offline in tests.
    audio::OutputChoice metronomeOutput = audio::OutputChoice::System;
  };

  /// Builds every service over `environment`'s shared store (opening it, which decides the
  /// UI-test suite). Fails only when that store cannot be opened, with its error; nothing else
  /// is built then.
  [[nodiscard]] static DefaultsResult<std::unique_ptr<Singletons>> make(
      LaunchEnvironment& environment, Options options);
  /// Builds every service over `userDefaults` (previews and tests that bring their own store).
  /// Requires: `userDefaults` is not null.
  static std::unique_ptr<Singletons> make(std::shared_ptr<UserDefaults> userDefaults,
                                          Options options);

  Singletons(const Singletons&) = delete;
  Singletons& operator=(const Singletons&) = delete;

  const std::shared_ptr<DailyLog>& dailyLog() const { return dailyLog_; }
  const std::shared_ptr<Exercises>& exercises() const { return exercises_; }
  const std::shared_ptr<History>& history() const { return history_; }
  const std::shared_ptr<Metronome>& metronome() const { return metronome_; }
  /// A value over the shared store; every copy reads and writes the same notes.
  Notes notes() const { return notes_; }
  const std::shared_ptr<UserDefaults>& userDefaults() const { return userDefaults_; }
  /// Whether every change is on disk (the window's alert reads it).
  SaveHealth& saveHealth() const { return *saveHealth_; }

 private:
  Singletons(std::shared_ptr<UserDefaults> userDefaults, Options options);

  // Declared in build order, so they are released in reverse (History refers to DailyLog).
  const std::shared_ptr<UserDefaults> userDefaults_;
  const std::unique_ptr<SaveHealth> saveHealth_;
  const std::shared_ptr<DailyLog> dailyLog_;
  const std::shared_ptr<Exercises> exercises_;
  const std::shared_ptr<History> history_;
  const std::shared_ptr<Metronome> metronome_;
  const Notes notes_;
};

}  // namespace tarn
