/*
 * Drives a player node through an engine with an offline device and checks the samples it mixes,
 * the times it reports and when its completions run. The usual path is to schedule buffers, play,
 * render in chosen period sizes and compare the output with a computed ramp, while completions are
 * counted by id in a shared map. Pulling frames and delivering completions are separate device
 * steps, which lets tests look at the state between them. The macro has to be defined before the
 * allocation counter's header is included for it to have any effect there.
 */
#define TARN_DEFINE_ALLOCATION_COUNTER
#include "platform/audio/PlayerNode.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "platform/audio/AudioEngine.h"
#include "support/AllocationCounter.h"

namespace tarn::audio {
namespace {

// Buffers, schedule times and the connection all use this one rate, so sample numbers can be
// compared without conversion.
constexpr double kRate = 44100.0;

/// A buffer whose frame i holds `base + i` on channel 0 and -(base + i) on channel 1.
std::shared_ptr<const PCMBuffer> rampBuffer(std::uint32_t frames, float base) {
  auto buffer = PCMBuffer::make(*AudioFormat::standard(kRate, 2), frames);
  buffer->setFrameLength(frames);
  for (std::uint32_t i = 0; i < frames; ++i) {
    buffer->channelData(0)[i] = base + static_cast<float>(i);
    buffer->channelData(1)[i] = -(base + static_cast<float>(i));
  }
  return buffer;
}

// Each test gets a player already attached and connected, but a stopped engine, so a test that
// renders has to start it first.
class PlayerNodeTest : public ::testing::Test {
 protected:
  PlayerNodeTest() {
    AudioEngine::Options options;
    options.output = OutputChoice::Offline;
    options.clock = &clock_;
    engine_ = std::make_unique<AudioEngine>(options);
    // EXPECT is used because googletest's fatal assertions return from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(engine_->attach(player_).ok());
    EXPECT_TRUE(engine_->connect(*player_, engine_->outputNode(), format_).ok());
  }

  // The dereference relies on the constructor having chosen the offline output.
  OutputDeviceOffline& device() { return *engine_->offlineDevice(); }

  /// Renders `total` frames in periods of the given sizes (cycled), concatenated per channel.
  std::vector<std::vector<float>> renderInPeriods(std::uint32_t total,
                                                  const std::vector<std::uint32_t>& periods) {
    std::vector<std::vector<float>> out(2);
    std::size_t next = 0;
    for (std::uint32_t done = 0; done < total;) {
      // Sizes repeat in turn and the last period is cut to fit: 1000 frames in periods of 256
      // become 256, 256, 256 and 232.
      const std::uint32_t frames = std::min(periods[next++ % periods.size()], total - done);
      auto block = device().render(frames);
      for (int channel = 0; channel < 2; ++channel) {
        out[channel].insert(out[channel].end(), block[channel].begin(), block[channel].end());
      }
      // Moving the clock by exactly the time rendered keeps host time and sample time in step, as
      // with a device that is never late.
      clock_.advance(frames / kRate);
      done += frames;
    }
    return out;
  }

  /// A completion that counts its calls under `id`.
  PlayerNode::Completion counting(int id) {
    // The callback captures the fixture, and the map creates a missing id at zero before adding
    // one. An id absent from the map therefore never completed.
    return [this, id] { ++completions_[id]; };
  }

  // Declared first: the engine's destruction still completes what it discards.
  std::map<int, int> completions_;
  // Declared before the engine, which holds its address, so that it is destroyed after it.
  VirtualClock clock_{Date{1000.0}};
  AudioFormat format_ = *AudioFormat::standard(kRate, 2);
  std::shared_ptr<PlayerNode> player_ = std::make_shared<PlayerNode>();
  // Declared last and so destroyed first, while the clock, the player and the completion map still
  // exist.
  std::unique_ptr<AudioEngine> engine_;
};

TEST_F(PlayerNodeTest, MixesEveryBufferAtItsExactSampleWhateverThePeriodSizes) {
  ASSERT_TRUE(engine_->start().ok());

  // The sizes cover several periods per buffer, single frames, uneven cuts inside buffers and,
  // with 1024, all 1000 frames in one call.
  const std::vector<std::vector<std::uint32_t>> periodPatterns = {{256}, {1}, {37, 100, 3}, {1024}};
  for (const auto& periods : periodPatterns) {
    SCOPED_TRACE(::testing::Message() << "first period " << periods.front());
    // Each pattern renders the same timeline afresh: rewind by stopping and rescheduling.
    if (&periods != &periodPatterns.front()) player_->stop();
    // Two buffers that overlap from frame 130 to 149, and one far later.
    ASSERT_TRUE(player_->scheduleBuffer(rampBuffer(50, 1000.0f), AudioTime::atSample(100, kRate),
                                        counting(1)).ok());
    ASSERT_TRUE(player_->scheduleBuffer(rampBuffer(20, 2000.0f), AudioTime::atSample(130, kRate),
                                        counting(2)).ok());
    ASSERT_TRUE(player_->scheduleBuffer(rampBuffer(10, 3000.0f), AudioTime::atSample(700, kRate),
                                        counting(3)).ok());
    // Scheduled times count from play, so each pattern sees its first buffer at output frame 100
    // again, however much the engine has already rendered.
    player_->play();
    const auto out = renderInPeriods(1000, periods);
    for (std::uint32_t frame = 0; frame < 1000; ++frame) {
      float want = 0.0f;
      // Overlapping buffers add up: frame 130 expects 1030 from the first and 2000 from the
      // second, 3030 in all. The values are small whole numbers that float holds exactly.
      if (frame >= 100 && frame < 150) want += 1000.0f + static_cast<float>(frame - 100);
      if (frame >= 130 && frame < 150) want += 2000.0f + static_cast<float>(frame - 130);
      if (frame >= 700 && frame < 710) want += 3000.0f + static_cast<float>(frame - 700);
      ASSERT_FLOAT_EQ(out[0][frame], want) << "frame " << frame;
      // The right channel is the negated left, so swapped or merged channels would show.
      ASSERT_FLOAT_EQ(out[1][frame], -want) << "frame " << frame;
    }
  }
  // Each id is reused by the four patterns, hence four calls apiece. Nothing stops the player
  // after the last pattern, so rendering itself must have delivered those completions.
  EXPECT_EQ(completions_, (std::map<int, int>{{1, 4}, {2, 4}, {3, 4}}));
}

TEST_F(PlayerNodeTest, PlaysABufferDueInThePastOrWithoutATimeAtOnceAndWhole) {
  ASSERT_TRUE(engine_->start().ok());
  player_->play();
  (void)renderInPeriods(512, {256});
  // Player time 10 lies before the 512 frames already rendered.
  ASSERT_TRUE(player_->scheduleBuffer(rampBuffer(30, 1.0f), AudioTime::atSample(10, kRate),
                                      counting(1)).ok());
  // With no time given, this buffer starts together with the late one instead of queuing behind
  // it.
  ASSERT_TRUE(player_->scheduleBuffer(rampBuffer(5, 100.0f), std::nullopt, counting(2)).ok());
  const auto out = renderInPeriods(256, {256});
  for (std::uint32_t frame = 0; frame < 256; ++frame) {
    float want = 0.0f;
    // Both start at the first new frame, which expects 1 + 100 = 101. The late buffer still plays
    // all its 30 frames, with no samples skipped to catch up.
    if (frame < 30) want += 1.0f + static_cast<float>(frame);
    if (frame < 5) want += 100.0f + static_cast<float>(frame);
    ASSERT_FLOAT_EQ(out[0][frame], want) << "frame " << frame;
  }
  EXPECT_EQ(completions_, (std::map<int, int>{{1, 1}, {2, 1}}));
}

TEST_F(PlayerNodeTest, StartsItsTimelineAtTheEnginesNextRenderedSample) {
  ASSERT_TRUE(engine_->start().ok());
  (void)renderInPeriods(1000, {256});
  ASSERT_TRUE(player_->scheduleBuffer(rampBuffer(4, 7.0f), AudioTime::atSample(0, kRate),
                                      counting(1)).ok());
  // Before play the player's timeline has no place on the engine's, so there is nothing to convert
  // to.
  EXPECT_FALSE(player_->nodeTimeForPlayerTime(AudioTime::atSample(0, kRate)).has_value());
  player_->play();

  const double playTime = clock_.monotonicSeconds();
  auto nodeTime = player_->nodeTimeForPlayerTime(AudioTime::atSample(44100, kRate));
  ASSERT_TRUE(nodeTime.has_value());
  // Play came after 1000 rendered frames, so player sample 0 is engine sample 1000 and player
  // sample 44100 is engine sample 45100.
  EXPECT_EQ(nodeTime->sampleTime(), 1000 + 44100);
  ASSERT_TRUE(nodeTime->hostTime().has_value());
  // 44100 frames at this rate last one second. The tolerance absorbs rounding in the conversion to
  // host time and back.
  EXPECT_NEAR(AudioTime::secondsForHostTime(*nodeTime->hostTime()), playTime + 1.0, 1e-6);

  const auto out = renderInPeriods(256, {256});
  // The buffer due at player time 0 fills the first four frames with 7, 8, 9 and 10, then silence
  // follows.
  EXPECT_FLOAT_EQ(out[0][0], 7.0f);
  EXPECT_FLOAT_EQ(out[0][3], 10.0f);
  EXPECT_FLOAT_EQ(out[0][4], 0.0f);
}

TEST_F(PlayerNodeTest, RunsEveryCompletionExactlyOnceOutsideTheRenderCall) {
  ASSERT_TRUE(engine_->start().ok());
  ASSERT_TRUE(player_->scheduleBuffer(rampBuffer(10, 1.0f), AudioTime::atSample(0, kRate),
                                      counting(1)).ok());
  player_->play();
  std::vector<float> left(256), right(256);
  float* channels[] = {left.data(), right.data()};
  // Unlike render, pull leaves finished completions waiting, so the empty map shows that none ran
  // during the real-time part.
  device().pull(channels, 2, 256);
  EXPECT_TRUE(completions_.empty()) << "the real-time path ran a completion";
  device().deliverCompletions();
  // The second delivery finds nothing left, so the count has to stay at one.
  device().deliverCompletions();
  EXPECT_EQ(completions_, (std::map<int, int>{{1, 1}}));
}

TEST_F(PlayerNodeTest, StopResetDetachAndDestructionCompleteWhatTheyDiscardBeforeReturning) {
  ASSERT_TRUE(engine_->start().ok());
  // The three buffers are 100 frames long and start at 0, 50 and 100, so they overlap. The ids are
  // consecutive from firstId.
  auto scheduleThree = [&](int firstId) {
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(player_->scheduleBuffer(rampBuffer(100, 1.0f), AudioTime::atSample(50 * i, kRate),
                                          counting(firstId + i)).ok());
    }
  };
  // One of the three is mid-play when stopped, one finished but not yet delivered, one pending.
  scheduleThree(10);
  player_->play();
  std::vector<float> left(120), right(120);
  float* channels[] = {left.data(), right.data()};
  // After 120 frames the buffer covering 0 to 99 has ended, while those starting at 50 and 100 are
  // still sounding. Using pull keeps the finished one undelivered until stop.
  device().pull(channels, 2, 120);
  player_->stop();
  EXPECT_EQ(completions_, (std::map<int, int>{{10, 1}, {11, 1}, {12, 1}}));
  EXPECT_FALSE(player_->isPlaying());

  scheduleThree(20);
  player_->play();
  player_->reset();
  // The sum shows that all three were completed by the time reset returned; the loop at the end
  // checks that no single id ran twice.
  EXPECT_EQ(completions_[20] + completions_[21] + completions_[22], 3);
  EXPECT_TRUE(player_->isPlaying()) << "reset keeps playing";

  scheduleThree(30);
  engine_->detach(*player_);
  EXPECT_EQ(completions_[30] + completions_[31] + completions_[32], 3);

  auto lonely = std::make_shared<PlayerNode>();
  ASSERT_TRUE(lonely->scheduleBuffer(rampBuffer(5, 1.0f), std::nullopt, counting(40)).ok());
  // This drops the test's only reference to a player that was never attached, so its destruction
  // has to complete the buffer without help from an engine.
  lonely.reset();
  EXPECT_EQ(completions_[40], 1);

  (void)renderInPeriods(1024, {256});
  // The extra rendering gives a leftover entry the chance to complete a second time, which this
  // would catch.
  for (const auto& [id, count] : completions_) EXPECT_EQ(count, 1) << "buffer " << id;
}

TEST_F(PlayerNodeTest, RefusesMoreThanItsCapacityWithoutTakingTheBuffer) {
  // The engine is not started here, so nothing drains the queue while it fills.
  for (std::size_t i = 0; i < PlayerNode::kCapacity; ++i) {
    ASSERT_TRUE(player_->scheduleBuffer(rampBuffer(1, 1.0f), std::nullopt, counting(1)).ok());
  }
  auto refused = player_->scheduleBuffer(rampBuffer(1, 1.0f), std::nullopt, counting(2));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "player queue full: 256 buffers already scheduled");
  player_->stop();
  // Id 2 is missing from the map: a refused buffer's completion never runs, so the caller must
  // handle the refusal itself.
  EXPECT_EQ(completions_, (std::map<int, int>{{1, 256}}));
}

TEST_F(PlayerNodeTest, RendersWithoutAllocatingOrFreeing) {
  ASSERT_TRUE(engine_->start().ok());
  // Starts lie 97 frames apart and each buffer lasts 300, so up to four sound at once. The last
  // one ends at frame 97 * 63 + 300 = 6411.
  for (int i = 0; i < 64; ++i) {
    ASSERT_TRUE(player_->scheduleBuffer(rampBuffer(300, 1.0f), AudioTime::atSample(97 * i, kRate),
                                        counting(i)).ok());
  }
  player_->play();
  std::vector<float> left(4096), right(4096);
  float* channels[] = {left.data(), right.data()};
  std::size_t allocations = 0;
  // The periods add up to 4942 frames, so buffers finish, begin and stay pending during the
  // measurement. Buffer 47 ends at 4859, while buffer 48 would end at 4956.
  for (std::uint32_t frames : {256u, 1u, 333u, 4096u, 256u}) {
    // The counter lives for one pull only, after the output vectors have been allocated.
    test::AllocationCounter counter;
    device().pull(channels, 2, frames);
    allocations += counter.count();
  }
  EXPECT_EQ(allocations, 0u);
  // Delivery is kept outside the measured calls because counting inserts into a map, which
  // allocates.
  device().deliverCompletions();
  EXPECT_FALSE(completions_.empty());
}

}  // namespace
}  // namespace tarn::audio
