// BeepPlayer: the end-of-timer beep. scheduleBeep(n) plays the shipped sound "BEEP!.wav" once,
// n x 110 ms from now, on the main queue; the practice screen calls it with 0, 1 and 2 when a
// timer ends while the metronome is silent. playSound(name) plays a shipped WAV resource at
// once through the one sharedAudioPlayer, which keeps the sound going after it returns and is
// replaced by the next beep's player.
//
// A missing resource is silent, without a message; with the environment variable
// "XCODE_RUNNING_FOR_PREVIEWS" set to "1" nothing sounds. Each beep sets the audio session to
// playback with no options (others' audio no longer mixed) and activates it; a failure there,
// or a file that is no audio, prints its message and plays nothing.
//
// Main queue only (the delayed jobs run there too). Its engine starts with the first beep and
// stops again once the sounds have finished. The process-wide shared() player uses the machine's
// output, or an offline engine that nobody pulls when a VirtualMainLoop is installed (tests).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioFilePlayer.h"
#include "platform/foundation/Clock.h"

namespace tarn {

class BeepPlayer {
 public:
  /// Reads one environment variable; none when unset.
  using Environment = std::function<std::optional<std::string>(const std::string& name)>;

  static constexpr double kBeepSpacingSeconds = 0.110;

  struct Options {
    audio::OutputChoice output = audio::OutputChoice::System;
    const Clock* clock = &Clock::system();
    Environment environment = processEnvironment;
    std::vector<std::filesystem::path> resourceDirectories;  // empty: the default folders
  };

  explicit BeepPlayer(Options options);
  ~BeepPlayer();
  BeepPlayer(const BeepPlayer&) = delete;
  BeepPlayer& operator=(const BeepPlayer&) = delete;

  /// The process's beep player, made on first use. Main queue.
  static BeepPlayer& shared();
  /// The real process environment (getenv).
  static std::optional<std::string> processEnvironment(const std::string& name);

  /// Plays "BEEP!" once, index x 110 ms from now. Main queue.
  void scheduleBeep(int index);
  /// Plays the resource "<name>.wav" now. Main queue.
  void playSound(std::string_view name);

  /// The player of the beep that started last; null before the first.
  const audio::AudioFilePlayer* sharedAudioPlayer() const;
  audio::AudioEngine& engine();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

/// BeepPlayer::shared().scheduleBeep(index). Main queue.
void scheduleBeep(int index);

}  // namespace tarn
