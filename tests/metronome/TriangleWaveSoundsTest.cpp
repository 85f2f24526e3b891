/*
 * Checks the click buffers that makeBuffer builds from an audio format and a frequency. The first
 * test covers buffer length, identical channels and the console line over several sample rates.
 * The second follows the samples through one cycle at the normal frequency, then checks the peak,
 * the bounds and the first step at the accent frequency.
 */
#include "metronome/TriangleWaveSounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/foundation/Log.h"

namespace tarn {
namespace {

TEST(TriangleWaveSounds, MakesTwentyMillisecondsOfTheSameWaveOnEveryChannel) {
  struct Case {
    double rate;
    std::uint32_t channels;
    std::uint32_t frames;
  };
  // The frame count is the rate times 0.02 without its fraction: 44100 gives 882 exactly, and
  // 44101 gives 882.02, which still makes 882.
  for (const Case& c : {Case{44100, 2, 882}, Case{48000, 1, 960}, Case{22050, 3, 441},
                        Case{44101, 2, 882}}) {
    SCOPED_TRACE(c.rate);
    // Declared inside the loop so that the single console line expected below belongs to this
    // case's buffer alone.
    LogCapture log;
    auto buffer = TriangleWaveSounds::makeBuffer(*audio::AudioFormat::standard(c.rate, c.channels),
                                                 TriangleWaveSounds::kNormalFrequency);
    ASSERT_EQ(buffer->frameLength(), c.frames);
    for (std::uint32_t channel = 0; channel < c.channels; ++channel) {
      EXPECT_EQ(buffer->channelData(channel)[0], 2.0f);
      EXPECT_TRUE(std::equal(buffer->channelData(0), buffer->channelData(0) + c.frames,
                             buffer->channelData(channel)));
    }
    ASSERT_EQ(log.consoleLines().size(), 1u);
    EXPECT_EQ(log.consoleLines()[0],
              "Buffer: " + buffer->format().description() + " " + buffer->description() + "\n");
  }
}

TEST(TriangleWaveSounds, FallsFromPlusTwoToMinusTwoAndBackOverOneCycle) {
  LogCapture log;
  const auto format = *audio::AudioFormat::standard(44100, 2);
  auto low = TriangleWaveSounds::makeBuffer(format, TriangleWaveSounds::kNormalFrequency);
  const float* samples = low->channelData(0);
  // 1046.5 Hz at 44,100 Hz: about 42 frames per cycle.
  const auto lowest = std::min_element(samples, samples + 42) - samples;
  // A cycle is 44100 / 1046.5, about 42.14 frames, so the trough falls at 21.07 and no sample hits
  // it exactly. Frame 21 reads about -1.99 and frame 42 about 1.97, hence the looser bounds.
  EXPECT_EQ(lowest, 21);
  EXPECT_LT(samples[21], -1.95f);
  EXPECT_GT(samples[42], 1.9f);
  for (int frame = 1; frame <= 21; ++frame) EXPECT_LT(samples[frame], samples[frame - 1]);

  auto high = TriangleWaveSounds::makeBuffer(format, TriangleWaveSounds::kAccentFrequency);
  EXPECT_EQ(high->channelData(1)[0], 2.0f);
  const float* accent = high->channelData(0);
  EXPECT_EQ(*std::max_element(accent, accent + 882), 2.0f);
  EXPECT_GE(*std::min_element(accent, accent + 882), -2.0f);
  // step 1567.98 / 44100 per frame: frame 1 lies 4 x step below the peak.
  EXPECT_NEAR(accent[1], 2.0f * (1.0f - 4.0f * (1567.98f / 44100.0f)), 1e-5f);
}

}  // namespace
}  // namespace tarn
