/*
 * Turns a beep request into a sound through one engine and one current player, both kept in a
 * shared State. A scheduled beep waits on the main queue and then enters the same play path as an
 * immediate one: look up the file, set and activate the audio session, build a player, start it.
 * Each started sound also queues a later check that stops the engine unless a newer sound has
 * started. Queued jobs hold State weakly, so destroying the BeepPlayer turns the pending ones into
 * no-ops.
 */
#include "metronome/BeepPlayer.h"

#include <cstdlib>

#include "metronome/Resources.h"
#include "platform/audio/AudioSession.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/foundation/Log.h"

namespace tarn {

struct BeepPlayer::State : std::enable_shared_from_this<State> {
  explicit State(Options options)
      : environment(std::move(options.environment)),
        resourceDirectories(options.resourceDirectories.empty()
                                ? Resources::defaultDirectories()
                                : std::move(options.resourceDirectories)),
        engine(audio::AudioEngine::Options{options.output, options.clock}) {}

  void play(std::string_view name);
  void restIfIdle(std::uint64_t playGeneration);

  Environment environment;
  std::vector<std::filesystem::path> resourceDirectories;
  audio::AudioEngine engine;
  // Declared after the engine: released before it.
  std::unique_ptr<audio::AudioFilePlayer> sharedAudioPlayer;
  // Number of the latest sound that started; a rest check carrying a smaller number is out of
  // date.
  std::uint64_t generation = 0;
};

void BeepPlayer::State::play(std::string_view name) {
  if (environment("XCODE_RUNNING_FOR_PREVIEWS") == std::optional<std::string>("1")) return;
  const auto path = Resources::find(name, "wav", resourceDirectories);
  if (!path) return;

  // A failure from here to the player's creation returns before sharedAudioPlayer and generation
  // change, so an earlier sound keeps its player and its pending rest check stays valid.
  auto& session = audio::AudioSession::shared();
  if (auto category = session.setCategory(audio::AudioSession::Category::Playback,
                                          audio::AudioSession::Mode::Default,
                                          audio::AudioSession::Options::None);
      !category) {
    log::console(category.error().message);
    return;
  }
  if (auto active = session.setActive(true); !active) {
    log::console(active.error().message);
    return;
  }
  auto player = audio::AudioFilePlayer::make(*path, engine);
  if (!player) {
    log::console(player.error().message);
    return;
  }
  // The previous beep's player is released here.
  sharedAudioPlayer = std::move(player).value();
  if (auto played = sharedAudioPlayer->play(); !played) {
    log::console(played.error().message);
    return;
  }
  // Once this sound, and no later one, has finished, the output may rest.
  mainQueue().asyncAfter(sharedAudioPlayer->duration() + 0.5,
                         [weak = weak_from_this(), playGeneration = ++generation] {
                           if (auto self = weak.lock()) self->restIfIdle(playGeneration);
                         });
}

void BeepPlayer::State::restIfIdle(std::uint64_t playGeneration) {
  // Three 80 ms beeps at 0, 110 and 220 ms queue checks at about 580, 690 and 800 ms; the first
  // two carry 1 and 2 while generation is 3, so just the last may stop the engine.
  if (playGeneration != generation) return;
  if (sharedAudioPlayer && sharedAudioPlayer->isPlaying()) return;
  engine.stop();
}

BeepPlayer::BeepPlayer(Options options) : state_(std::make_shared<State>(std::move(options))) {}

BeepPlayer::~BeepPlayer() = default;

BeepPlayer& BeepPlayer::shared() {
  // The options are chosen once, on first use, so a virtual loop must be installed before that to
  // select the offline output.
  static BeepPlayer player([] {
    Options options;
    // Tests never reach the sound card; the system clock outlives any virtual loop.
    if (VirtualMainLoop::installed()) options.output = audio::OutputChoice::Offline;
    return options;
  }());
  return player;
}

std::optional<std::string> BeepPlayer::processEnvironment(const std::string& name) {
  // A variable set to an empty value yields an empty string, not nullopt.
  if (const char* value = std::getenv(name.c_str())) return std::string(value);
  return std::nullopt;
}

void BeepPlayer::scheduleBeep(int index) {
  // The delay is a whole number of milliseconds.
  const double seconds = (static_cast<double>(index) * 110.0) / 1000.0;
  mainQueue().asyncAfter(seconds, [weak = std::weak_ptr<State>(state_)] {
    if (auto state = weak.lock()) state->play("BEEP!");
  });
}

void BeepPlayer::playSound(std::string_view name) { state_->play(name); }

const audio::AudioFilePlayer* BeepPlayer::sharedAudioPlayer() const {
  return state_->sharedAudioPlayer.get();
}

audio::AudioEngine& BeepPlayer::engine() { return state_->engine; }

void scheduleBeep(int index) { BeepPlayer::shared().scheduleBeep(index); }

}  // namespace tarn
