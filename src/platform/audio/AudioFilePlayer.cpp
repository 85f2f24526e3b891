/*
 * Builds a player that is either fully wired or not returned at all, then replays one decoded
 * buffer on request. play() raises a shared counter which each buffer's completion lowers, and
 * isPlaying() reads it. The destructor stops the node before detaching it.
 */
#include "platform/audio/AudioFilePlayer.h"

#include "platform/audio/WavFile.h"

namespace tarn::audio {

AudioResult<std::unique_ptr<AudioFilePlayer>> AudioFilePlayer::make(
    const std::filesystem::path& path, AudioEngine& engine) {
  auto decoded = WavFile::read(path);
  if (!decoded) return decoded.error();
  std::shared_ptr<const PCMBuffer> sound = std::move(decoded).value();
  auto player = std::make_shared<PlayerNode>();
  if (auto attached = engine.attach(player); !attached) return attached.error();
  if (auto connected = engine.connect(*player, engine.outputNode(), sound->format()); !connected) {
    // Undoes the attach above, since no AudioFilePlayer exists yet whose destructor would do it.
    engine.detach(*player);
    return AudioError{"cannot play '" + path.string() + "': " + connected.error().message};
  }
  return std::unique_ptr<AudioFilePlayer>(
      new AudioFilePlayer(engine, std::move(sound), std::move(player)));
}

AudioFilePlayer::~AudioFilePlayer() {
  player_->stop();
  engine_.detach(*player_);
}

AudioResult<void> AudioFilePlayer::play() {
  if (auto started = engine_.start(); !started) return started;
  // Counted before scheduling: a completion that ran before scheduleBuffer returned would
  // otherwise take the count to -1.
  playing_->fetch_add(1, std::memory_order_acq_rel);
  auto scheduled = player_->scheduleBuffer(
      sound_, std::nullopt,
      [playing = playing_] { playing->fetch_sub(1, std::memory_order_acq_rel); });
  if (!scheduled) {
    playing_->fetch_sub(1, std::memory_order_acq_rel);
    return scheduled;
  }
  player_->play();
  return AudioResult<void>::success();
}

double AudioFilePlayer::duration() const {
  // Frames divided by frames per second: 22050 frames at 44100 Hz give 0.5.
  return sound_->frameLength() / sound_->format().sampleRate();
}

}  // namespace tarn::audio
