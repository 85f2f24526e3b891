/*
 * Checks the shipped beep file against the generator that makes it, then BeepPlayer on an offline
 * device: when beeps start, how it sets the audio session, and when it stays silent or logs an
 * error. The player tests keep two timelines that a test moves separately: the virtual loop
 * decides when a beep starts, and rendering pulls the sound out of the engine. The audio session
 * is shared by the whole process, so a test that alters its failures must restore them.
 */
#include "metronome/BeepPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "metronome/BeepSound.h"
#include "metronome/Resources.h"
#include "platform/audio/AudioSession.h"
#include "platform/audio/WavFile.h"
#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/foundation/Log.h"

namespace tarn {
namespace {

const std::filesystem::path kShippedResources = std::filesystem::path(TARN_SOURCE_DIR) / "resources";

TEST(BeepSound, IsShippedAsResourceBeepWavOfAtMostATenthOfASecond) {
  const auto path = Resources::find("BEEP!", "wav", {kShippedResources});
  ASSERT_TRUE(path.has_value());
  auto read = audio::WavFile::read(*path);
  ASSERT_TRUE(read.ok()) << read.error().message;
  const audio::PCMBuffer& shipped = *read.value();
  EXPECT_LE(shipped.frameLength() / shipped.format().sampleRate(), 0.100);
  // The file is what our generator makes (make_beep), to 16-bit precision.
  const auto made = BeepSound::makeBuffer();
  // An assertion and not an expectation, because the loop below indexes the shipped samples by the
  // generated length and would read past the end of a shorter file.
  ASSERT_EQ(shipped.frameLength(), made->frameLength());
  ASSERT_EQ(shipped.format(), made->format());
  float loudest = 0.0f;
  for (std::uint32_t i = 0; i < made->frameLength(); ++i) {
    // Allows one step of a 16-bit sample, and stops at the first bad frame instead of reporting
    // thousands.
    ASSERT_NEAR(shipped.channelData(0)[i], made->channelData(0)[i], 1.0 / 32767) << "frame " << i;
    loudest = std::max(loudest, std::fabs(made->channelData(0)[i]));
  }
  EXPECT_NEAR(loudest, 0.5f, 0.01f);
  EXPECT_EQ(made->channelData(0)[0], 0.0f) << "starts without a click";
}

class BeepPlayerTest : public ::testing::Test {
 protected:
  BeepPlayer::Options options(std::vector<std::filesystem::path> directories = {kShippedResources}) {
    BeepPlayer::Options result;
    result.output = audio::OutputChoice::Offline;
    result.clock = &loop_.virtualClock();
    // Lookups go to the fixture's map, so the variables of the machine running the tests have no
    // effect. The map is read at each lookup through `this`, so the fixture must outlive the
    // player.
    result.environment = [this](const std::string& name) -> std::optional<std::string> {
      auto found = environment_.find(name);
      if (found == environment_.end()) return std::nullopt;
      return found->second;
    };
    result.resourceDirectories = std::move(directories);
    return result;
  }

  /// Renders `seconds` of the beep engine's output and tells whether any sample was not silent.
  static bool soundsFor(BeepPlayer& player, double seconds) {
    // Rendering moves the sound on but not loop_'s clock: 0.05 s pulls 2,205 frames and no timer
    // comes due. Only the first channel is examined.
    auto* device = player.engine().offlineDevice();
    auto block = device->render(static_cast<std::uint32_t>(seconds * 44100.0));
    return std::any_of(block[0].begin(), block[0].end(), [](float s) { return s != 0.0f; });
  }

  VirtualMainLoop loop_;
  LogCapture log_;
  std::map<std::string, std::string> environment_;
};

TEST_F(BeepPlayerTest, SchedulesThreeBeepsOneHundredTenMillisecondsApart) {
  BeepPlayer player(options());
  // The argument is the beep's place in the row, and its start is that number times 0.110 s: 0,
  // 0.110 and 0.220 s.
  player.scheduleBeep(0);
  player.scheduleBeep(1);
  player.scheduleBeep(2);
  EXPECT_EQ(player.sharedAudioPlayer(), nullptr) << "nothing sounds before the main queue turns";

  loop_.drain();
  ASSERT_NE(player.sharedAudioPlayer(), nullptr);
  const auto* first = player.sharedAudioPlayer();
  EXPECT_TRUE(soundsFor(player, 0.080));
  EXPECT_FALSE(soundsFor(player, 0.030)) << "one beep is 80 ms";

  // One millisecond short of the second beep's start; the next advance of 0.001 s reaches it,
  // which pins the spacing from both sides.
  loop_.advance(0.109);
  EXPECT_EQ(player.sharedAudioPlayer(), first);
  loop_.advance(0.001);
  EXPECT_NE(player.sharedAudioPlayer(), first) << "the second beep replaces the first's player";
  // Renders the whole gap, 80 ms of beep and 30 ms of silence, so that the next render begins with
  // the third beep and not with the tail of this one.
  EXPECT_TRUE(soundsFor(player, 0.110));
  loop_.advance(0.110);
  EXPECT_TRUE(soundsFor(player, 0.080));
  EXPECT_FALSE(soundsFor(player, 0.100));
  EXPECT_TRUE(log_.consoleLines().empty());

  // Half a second after the last beep ended, the output rests.
  EXPECT_TRUE(player.engine().isRunning());
  loop_.advance(1.0);
  EXPECT_FALSE(player.engine().isRunning());
}

TEST_F(BeepPlayerTest, SetsTheSessionToPlaybackWithoutMixingOnEachBeep) {
  BeepPlayer player(options());
  auto& session = audio::AudioSession::shared();
  // Starts from the opposite option, so that finding None afterwards shows the player set it
  // itself.
  ASSERT_TRUE(session.setCategory(audio::AudioSession::Category::Playback,
                                  audio::AudioSession::Mode::Default,
                                  audio::AudioSession::Options::MixWithOthers).ok());
  player.playSound("BEEP!");
  EXPECT_EQ(session.category(), audio::AudioSession::Category::Playback);
  EXPECT_EQ(session.options(), audio::AudioSession::Options::None);
  EXPECT_TRUE(session.isActive());
}

TEST_F(BeepPlayerTest, StaysSilentInThePreviewHostOrWithoutTheResource) {
  struct Case {
    const char* name;
    std::optional<std::string> preview;
    bool isShipped;
    bool sounds;
  };
  // Only the value "1" silences the player; "0" counts as no preview. The last case leaves the
  // variable unset and silences by an unknown directory alone. None of the three may log anything.
  const Case cases[] = {
      {"preview host", "1", true, false},
      {"preview variable of another value", "0", true, true},
      {"no such resource", std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    environment_.clear();
    if (c.preview) environment_["XCODE_RUNNING_FOR_PREVIEWS"] = *c.preview;
    BeepPlayer player(c.isShipped ? options() : options({"/nonexistent/resources"}));
    player.playSound("BEEP!");
    // No drain is needed here: unlike scheduleBeep(), playSound() acts before it returns.
    EXPECT_EQ(player.sharedAudioPlayer() != nullptr, c.sounds);
    EXPECT_EQ(soundsFor(player, 0.05), c.sounds);
    EXPECT_TRUE(log_.consoleLines().empty());
  }
}

TEST_F(BeepPlayerTest, PrintsWhyItCannotPlayAndPlaysNothing) {
  auto& session = audio::AudioSession::shared();
  // The process id keeps test processes running at the same time out of each other's directory.
  const auto directory =
      std::filesystem::temp_directory_path() / ("tarn-beep-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(directory);
  { std::ofstream(directory / "Broken.wav") << "not audio at all"; }
  struct Case {
    const char* name;
    std::optional<audio::AudioSession::Operation> failing;
    const char* sound;
    std::string message;
  };
  const Case cases[] = {
      {"category", audio::AudioSession::Operation::SetCategory, "BEEP!", "category refused"},
      {"activation", audio::AudioSession::Operation::SetActive, "BEEP!", "activation refused"},
      {"not audio", std::nullopt, "Broken",
       "not a RIFF/WAVE file: '" + (directory / "Broken.wav").string() + "'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log belongs to the fixture and lives through all cases; without this, the check for
    // exactly one line would also see the earlier cases' lines.
    log_.clear();
    if (c.failing) session.setFailure(*c.failing, c.message);
    // Both directories are needed: "Broken" exists only in the temporary one, while "BEEP!" comes
    // from the shipped resources.
    BeepPlayer player(options({directory, kShippedResources}));
    player.playSound(c.sound);
    // Lifted right after the call, since the refusal sits in the shared session and would
    // otherwise spoil the following cases and later tests.
    if (c.failing) session.setFailure(*c.failing, std::nullopt);
    EXPECT_EQ(log_.consoleLines(), std::vector<std::string>{c.message});
    EXPECT_EQ(player.sharedAudioPlayer(), nullptr);
    EXPECT_FALSE(player.engine().isRunning());
  }
  std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace tarn
