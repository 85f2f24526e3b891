/*
 * Exercises the audio engine's life cycle: starting and failing to start, attaching and connecting
 * players, mapping sample positions to host times, and choosing an output device. The offline
 * device and a virtual clock make the first tests deterministic, since frames are rendered only on
 * request and time moves only when advanced. The later tests run the null device and whatever
 * output the machine offers. A player has to be attached before it can be connected.
 */
#include "platform/audio/AudioEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/foundation/Log.h"

namespace tarn::audio {
namespace {

// The frame length is set separately from the size given to make, and the buffer is handed out as
// const once it is ready.
std::shared_ptr<const PCMBuffer> shortBuffer() {
  auto buffer = PCMBuffer::make(*AudioFormat::standard(44100.0, 2), 64);
  buffer->setFrameLength(64);
  return buffer;
}

TEST(AudioEngine, ReportsADeviceThatWillNotStartAndStaysStopped) {
  VirtualClock clock;
  // The engine is given the clock's address, so the clock is declared first and outlives it.
  AudioEngine engine({OutputChoice::Offline, &clock});
  engine.offlineDevice()->setStartFailure("no device here");
  auto started = engine.start();
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error().message, "offline device: no device here");
  EXPECT_FALSE(engine.isRunning());

  // Clearing the failure lets the same engine start, so a failed start must not leave it unusable.
  engine.offlineDevice()->setStartFailure(std::nullopt);
  EXPECT_TRUE(engine.start().ok());
  EXPECT_TRUE(engine.isRunning());
  EXPECT_EQ(engine.deviceName(), "offline");
}

TEST(AudioEngine, ConnectsOnlyAttachedPlayersAtTheOutputsRate) {
  VirtualClock clock;
  AudioEngine engine({OutputChoice::Offline, &clock});
  auto player = std::make_shared<PlayerNode>();
  auto notAttached = engine.connect(*player, engine.outputNode(), *AudioFormat::standard(44100.0, 2));
  ASSERT_FALSE(notAttached.ok());
  EXPECT_EQ(notAttached.error().message, "cannot connect a player that is not attached");

  ASSERT_TRUE(engine.attach(player).ok());
  // The output runs at 44100 Hz, so a 48000 Hz connection is refused with an error, not resampled.
  auto wrongRate = engine.connect(*player, engine.outputNode(), *AudioFormat::standard(48000.0, 2));
  ASSERT_FALSE(wrongRate.ok());
  EXPECT_NE(wrongRate.error().message.find("no sample-rate conversion"), std::string::npos);
  // One channel is accepted at the matching rate: the rate has to agree with the output, the
  // channel count does not.
  EXPECT_TRUE(engine.connect(*player, engine.outputNode(), *AudioFormat::standard(44100.0, 1)).ok());
}

TEST(AudioEngine, MapsSamplesToHostTimesFromTheLastPeriod) {
  VirtualClock clock{Date{500.0}};
  AudioEngine engine({OutputChoice::Offline, &clock});
  ASSERT_TRUE(engine.start().ok());
  // Nothing has been rendered yet, so sample 0 lies at the clock's 500 s and sample 44100 one
  // second later, at 501 s.
  EXPECT_EQ(engine.hostTimeForSampleTime(44100), AudioTime::hostTimeForSeconds(501.0));
  (void)engine.offlineDevice()->render(441);
  clock.advance(2.0);  // the device was late: the next period starts two seconds on
  (void)engine.offlineDevice()->render(441);
  EXPECT_EQ(engine.renderedFrames(), 882);
  // The second period starts at sample 441 when the clock reads 502 s, so a sample 44100 frames
  // later falls at 503 s. Counting from the first period would give 501.01 s and ignore the delay.
  EXPECT_EQ(engine.hostTimeForSampleTime(441 + 44100), AudioTime::hostTimeForSeconds(503.0));
}

TEST(AudioEngine, NullDeviceRunsAndStopDeliversTheCompletions) {
  AudioEngine engine({OutputChoice::Null});
  auto player = std::make_shared<PlayerNode>();
  ASSERT_TRUE(engine.attach(player).ok());
  ASSERT_TRUE(engine.connect(*player, engine.outputNode(), *AudioFormat::standard(44100.0, 2)).ok());
  ASSERT_TRUE(engine.start().ok());
  EXPECT_EQ(engine.deviceName(), "null");
  int completions = 0;
  // Far in the future: only stop can complete it.
  ASSERT_TRUE(player->scheduleBuffer(shortBuffer(), AudioTime::atSample(44100 * 3600, 44100.0),
                                     [&] { ++completions; }).ok());
  player->play();
  player->stop();
  engine.stop();
  // Exactly one: the player's stop and the engine's stop must not both deliver the same
  // completion.
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(engine.isRunning());
}

// The machine may or may not have a sound server or a sound card: the engine plays through the
// first of the server, ALSA (PortAudio) and the null device that opens, and says what failed in
// exactly one line, only the first time.
TEST(AudioEngine, SystemOutputTakesTheFirstDeviceThatOpensAndSaysWhatFailedOnce) {
  // Installed before the first start, so that it catches a line logged while devices are being
  // tried.
  LogCapture log;
  AudioEngine engine({OutputChoice::System});
  ASSERT_TRUE(engine.start().ok());
  const std::string device = engine.deviceName();
  engine.stop();
  ASSERT_TRUE(engine.start().ok());
  // The restart has to settle on the same device, and the line count below shows that it did not
  // log again.
  EXPECT_EQ(engine.deviceName(), device);
  engine.stop();
  const auto lines = log.consoleLines();
  // rfind with position 0 is a prefix test. If the first choice opened, nothing failed and nothing
  // may be logged.
  if (device.rfind("PulseAudio: ", 0) == 0) {
    EXPECT_TRUE(lines.empty());
    return;
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("Audio: PulseAudio: ", 0), 0u) << lines[0];
  if (device == "null") {
    // The null device comes last, so the line must report the PortAudio failure as well as the
    // PulseAudio one.
    EXPECT_NE(lines[0].find("; PortAudio"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("playing through null"), std::string::npos) << lines[0];
  } else {
    EXPECT_EQ(device.rfind("PortAudio: ", 0), 0u) << device;
    EXPECT_NE(lines[0].find("playing through PortAudio: "), std::string::npos) << lines[0];
  }
}

}  // namespace
}  // namespace tarn::audio
