// AudioFilePlayer: plays one decoded WAV file (a short sound, such as the end-of-timer beep)
// through an engine: it attaches its own player node, starts the engine when needed and
// schedules the whole sound at once. The engine must outlive the player; releasing the player
// stops its sound and detaches it. Control calls from one thread at a time (not the real-time
// callback); isPlaying from any thread.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>

#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioResult.h"
#include "platform/audio/PCMBuffer.h"
#include "platform/audio/PlayerNode.h"

namespace tarn::audio {

class AudioFilePlayer {
 public:
  /// Decodes `path`; fails with the file's problem, or when its rate differs from the engine's.
  static AudioResult<std::unique_ptr<AudioFilePlayer>> make(const std::filesystem::path& path,
                                                            AudioEngine& engine);
  ~AudioFilePlayer();
  AudioFilePlayer(const AudioFilePlayer&) = delete;
  AudioFilePlayer& operator=(const AudioFilePlayer&) = delete;

  /// Plays the sound from its start, now. Fails when the engine does not start.
  AudioResult<void> play();
  /// True from play() until the sound has been rendered to its end (or stopped).
  bool isPlaying() const { return playing_->load(std::memory_order_acquire) > 0; }
  /// Seconds of sound.
  double duration() const;

 private:
  AudioFilePlayer(AudioEngine& engine, std::shared_ptr<const PCMBuffer> sound,
                  std::shared_ptr<PlayerNode> player)
      : engine_(engine), sound_(std::move(sound)), player_(std::move(player)) {}

  AudioEngine& engine_;
  std::shared_ptr<const PCMBuffer> sound_;
  std::shared_ptr<PlayerNode> player_;
  /// Plays not yet completed; shared with the completions, which may outlive nothing but this.
  std::shared_ptr<std::atomic<int>> playing_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace tarn::audio
