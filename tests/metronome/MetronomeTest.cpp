#define TARN_DEFINE_ALLOCATION_COUNTER
#include "metronome/Metronome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "metronome/ClickTrack.h"
#include "platform/audio/AudioSession.h"
#include "platform/dispatch/VirtualMainLoop.h"
#include "platform/foundation/Log.h"
#include "support/AllocationCounter.h"

namespace tarn {
namespace {

using test::ExpectedClick;

constexpr double kRate = 44100.0;
constexpr std::int64_t kHalfSecond = 22050;

struct Tick {
  double seconds;  // virtual time of the report
  MetronomeBeat beat;
};

class SpyDelegate final : public MetronomeDelegate {
 public:
  void metronomeTicking(Metronome&, MetronomeBeat beat) override {
    ticks.push_back({mainQueue().clock().monotonicSeconds(), beat});
  }
  std::vector<Tick> ticks;
};

class MetronomeTest : public ::testing::Test {
 protected:
  audio::OutputDeviceOffline& device() { return *metronome_->engine().offlineDevice(); }
  double now() const { return loop_.now().secondsSinceReferenceDate; }
  std::int64_t rendered() { return metronome_->engine().renderedFrames(); }

  /// Renders `frames` frames in periods of `period`, running the virtual loop along (each period
  /// advances it by the period's duration), checks channel 0 with `checker` when given (channel 1
  /// must equal channel 0), and answers channel 0 when `keep` is set.
  std::vector<float> render(std::int64_t frames, test::ClickChecker* checker = nullptr,
                            std::uint32_t period = 256, bool keep = false) {
    std::vector<float> kept;
    std::vector<float> left(period), right(period);
    float* channels[] = {left.data(), right.data()};
    for (std::int64_t done = 0; done < frames;) {
      const auto count = static_cast<std::uint32_t>(std::min<std::int64_t>(period, frames - done));
      const std::int64_t start = rendered();
      device().pull(channels, 2, count);
      device().deliverCompletions();
      if (checker) {
        auto checked = checker->check(left.data(), start, count);
        if (!checked) {
          ADD_FAILURE() << checked.message();
          return kept;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
          if (left[i] != right[i]) {
            ADD_FAILURE() << "channels differ at frame " << start + i;
            return kept;
          }
        }
      }
      if (keep) kept.insert(kept.end(), left.begin(), left.begin() + count);
      // To the exact time of the frames rendered, so host times do not pick up rounding.
      loop_.advanceTo(Date{origin_ + static_cast<double>(rendered()) / kRate});
      done += count;
    }
    return kept;
  }

  VirtualMainLoop loop_;
  const double origin_ = loop_.now().secondsSinceReferenceDate;  // the time of engine frame 0
  LogCapture log_;
  std::shared_ptr<Metronome> metronome_ =
      Metronome::make({audio::OutputChoice::Offline, &loop_.virtualClock()});
};

TEST_F(MetronomeTest, IsBuiltStoppedAt120InZeroFourWithTwoClickBuffersAndThePlaybackSession) {
  EXPECT_FALSE(metronome_->isPlaying());
  EXPECT_EQ(metronome_->tempoBPM(), 120.0);
  EXPECT_EQ(metronome_->rhythmSelection(), Rhythm::zeroFour);
  EXPECT_EQ(metronome_->beatsToScheduleAhead(), 1);
  EXPECT_EQ(metronome_->delegate(), nullptr);
  EXPECT_FALSE(metronome_->engine().isRunning());
  EXPECT_EQ(metronome_->soundBufferHigh()->frameLength(), 882u);
  EXPECT_EQ(metronome_->soundBufferLow()->frameLength(), 882u);

  auto& session = audio::AudioSession::shared();
  EXPECT_EQ(session.category(), audio::AudioSession::Category::Playback);
  EXPECT_EQ(session.options(), audio::AudioSession::Options::MixWithOthers);
  EXPECT_TRUE(session.isActive());
  const std::string bufferLine =
      "Buffer: <AudioFormat 2 ch, 44100 Hz, Float32, deinterleaved> <PCMBuffer 882/882 frames, 2 ch>\n";
  EXPECT_EQ(log_.consoleLines(), (std::vector<std::string>{bufferLine, bufferLine}));
}

TEST_F(MetronomeTest, PrintsErrorWhenTheSessionFailsAndIsBuiltAnyway) {
  auto& session = audio::AudioSession::shared();
  for (auto operation : {audio::AudioSession::Operation::SetCategory,
                         audio::AudioSession::Operation::SetActive}) {
    SCOPED_TRACE(static_cast<int>(operation));
    (void)session.setActive(false);
    session.setFailure(operation, "session refused");
    log_.clear();
    auto metronome = Metronome::make({audio::OutputChoice::Offline, &loop_.virtualClock()});
    session.setFailure(operation, std::nullopt);
    EXPECT_TRUE(log_.hasConsoleLine("ERROR"));
    EXPECT_FALSE(session.isActive()) << "a failed category skips the activation";
    EXPECT_EQ(metronome->tempoBPM(), 120.0);
  }
}

TEST_F(MetronomeTest, LimitsTheTempoAndSkipsARequestOfTheSameWholeNumber) {
  struct Case {
    double before;
    double request;
    double tempo;
    const char* skipped;  // the skip line's value, or null when the tempo changes
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {120, 0, 1, nullptr},      {120, -5, 1, nullptr},       {120, nan, 1, nullptr},
      {120, 1000, 500, nullptr}, {500, 500.5, 500, "500.5"},  {120, 120.9, 120, "120.9"},
      {120, 120, 120, "120.0"},  {120, 1e20, 500, nullptr},   {1, -0.5, 1, "-0.5"},
      {60, 61.99, 61.99, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.before << " then " << c.request);
    metronome_->setTempo(c.before == 120 ? 121 : 120);
    metronome_->setTempo(c.before);
    log_.clear();
    metronome_->setTempo(c.request);
    EXPECT_EQ(metronome_->tempoBPM(), c.tempo);
    if (c.skipped) {
      EXPECT_EQ(log_.consoleLines(),
                std::vector<std::string>{
                    std::string("Metronome: Skipping unnecessary side-effect, oldTempo and newTempo "
                                "are the same (") + c.skipped + ")."});
    } else {
      EXPECT_TRUE(log_.consoleLines().empty());
    }
  }
}

TEST_F(MetronomeTest, KeepsAQuarterSecondOfClicksScheduledAndRecomputesItForANewRhythm) {
  struct Case {
    double tempo;
    Rhythm rhythm;
    std::int64_t lookAhead;
  };
  const Case cases[] = {
      {120, Rhythm::zeroFour, 1},  {120, Rhythm::eighths, 1},        {120, Rhythm::sixteenths, 2},
      {180, Rhythm::triplets, 2},  {500, Rhythm::zeroFour, 2},       {500, Rhythm::thirtySeconds, 16},
      {1, Rhythm::thirtySeconds, 1}, {1, Rhythm::twelveFour, 1},     {240, Rhythm::oneFour, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tempo << " BPM " << c.rhythm.caseName());
    EXPECT_EQ(Metronome::lookAhead(c.tempo, c.rhythm), c.lookAhead);
    // Through a tempo change in that rhythm...
    metronome_->setRhythmSelection(c.rhythm);
    metronome_->setTempo(c.tempo == 2 ? 3 : 2);
    metronome_->setTempo(c.tempo);
    EXPECT_EQ(metronome_->beatsToScheduleAhead(), c.lookAhead);
    // ...and through a change of rhythm alone, from a rhythm with another count.
    metronome_->setRhythmSelection(c.lookAhead == 1 ? Rhythm::thirtySeconds : Rhythm::zeroFour);
    metronome_->setRhythmSelection(c.rhythm);
    EXPECT_EQ(metronome_->beatsToScheduleAhead(), c.lookAhead);
  }
}

TEST_F(MetronomeTest, GuardsTheIntervalAgainstZeroAndNonFiniteTempi) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double bpm : {0.0, -3.0, std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
    SCOPED_TRACE(bpm);
    EXPECT_DOUBLE_EQ(Metronome::framesPerClick(bpm, Rhythm::sixteenths), kRate * 60.0 / 4.0);
    EXPECT_EQ(Metronome::lookAhead(bpm, Rhythm::sixteenths), 1);
  }
  EXPECT_DOUBLE_EQ(Metronome::framesPerClick(110, Rhythm::zeroFour), kRate * (60.0 / 110.0));
}

TEST_F(MetronomeTest, PlacesEveryClickOnTheFrameTheArithmeticGivesWithTheRightAccents) {
  struct Case {
    double tempo;
    Rhythm rhythm;
    double seconds;
  };
  const Case cases[] = {
      {120, Rhythm::zeroFour, 120},    {110, Rhythm::fourFour, 180},   {100, Rhythm::triplets, 120},
      {500, Rhythm::thirtySeconds, 150}, {499, Rhythm::septuplets, 150}, {173, Rhythm::quintuplets, 120},
      {333, Rhythm::sevenFour, 120},   {87, Rhythm::sixteenths, 120},  {1, Rhythm::oneFour, 150},
      {61, Rhythm::sextuplets, 120},   {250, Rhythm::twelveFour, 120}, {144, Rhythm::eighths, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tempo << " BPM " << c.rhythm.caseName());
    metronome_->setRhythmSelection(c.rhythm);
    metronome_->setTempo(c.tempo);
    const std::int64_t start = rendered();
    const auto total = static_cast<std::int64_t>(c.seconds * kRate);
    std::vector<ExpectedClick> clicks;
    test::appendClicks(clicks, c.tempo, c.rhythm, 0.0, start, start + total);
    test::ClickChecker checker(clicks, *metronome_);
    metronome_->start();
    render(total, &checker);
    metronome_->stop();
    if (HasFailure()) return;
  }
}

// An hour at tempi whose interval is no whole number of frames: the double position never
// drifts by more than a frame from the exact grid k x interval.
TEST_F(MetronomeTest, StaysWithinOneFrameOfTheExactGridAfterAnHour) {
  struct Case {
    double tempo;
    Rhythm rhythm;
  };
  for (const Case& c : {Case{499, Rhythm::septuplets}, Case{110, Rhythm::triplets}}) {
    SCOPED_TRACE(::testing::Message() << c.tempo << " BPM " << c.rhythm.caseName());
    metronome_->setRhythmSelection(c.rhythm);
    metronome_->setTempo(c.tempo);
    const std::int64_t start = rendered();
    const auto total = static_cast<std::int64_t>(3600 * kRate);
    std::vector<ExpectedClick> clicks;
    test::appendClicks(clicks, c.tempo, c.rhythm, 0.0, start, start + total);
    const long double exactInterval =
        44100.0L * 60.0L / (static_cast<long double>(c.tempo) * c.rhythm.clickFactor());
    for (std::size_t k = 0; k < clicks.size(); ++k) {
      const long double exact = exactInterval * static_cast<long double>(k);
      ASSERT_LE(std::fabs(static_cast<long double>(clicks[k].frame - start) - exact), 1.0L)
          << "click " << k;
    }
    test::ClickChecker checker(clicks, *metronome_);
    metronome_->start();
    render(total, &checker, 1024);
    metronome_->stop();
    EXPECT_GT(clicks.size(), 3600u * c.tempo * c.rhythm.clickFactor() / 60 - 1);
    if (HasFailure()) return;
  }
}

TEST_F(MetronomeTest, ReportsEachClickWhenItIsHeardToTheDelegateOfItsScheduling) {
  device().setPresentationLatency(0.05);
  auto first = std::make_shared<SpyDelegate>();
  auto second = std::make_shared<SpyDelegate>();
  metronome_->setRhythmSelection(Rhythm::threeFour);
  metronome_->setDelegate(first);
  EXPECT_EQ(metronome_->delegate(), first);
  const double started = now();
  metronome_->start();
  render(2 * kHalfSecond + 2000);  // clicks 0 to 2 sound; click 3 is scheduled (at 1.02 s)
  metronome_->setDelegate(second);
  render(4 * kHalfSecond);

  ASSERT_EQ(first->ticks.size(), 4u);
  const MetronomeBeat beats[] = {{1, 1}, {2, 1}, {3, 1}, {1, 1}, {2, 1}, {3, 1}, {1, 1}};
  for (std::size_t k = 0; k < first->ticks.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(first->ticks[k].beat, beats[k]);
    EXPECT_NEAR(first->ticks[k].seconds, started + 0.5 * k + 0.05, 1e-6);
  }
  ASSERT_EQ(second->ticks.size(), 2u);
  EXPECT_EQ(second->ticks[0].beat, beats[4]);
  EXPECT_NEAR(second->ticks[1].seconds, started + 0.5 * 5 + 0.05, 1e-6);
}

// A sound server's latency changes while playing (its buffer grows after an underrun): each
// click's report follows the latency known when that click is scheduled.
TEST_F(MetronomeTest, ReportsFollowTheLatencyTheDeviceReportsWhilePlaying) {
  device().setPresentationLatency(0.05);
  auto spy = std::make_shared<SpyDelegate>();
  metronome_->setDelegate(spy);
  const double started = now();
  metronome_->start();
  render(2 * kHalfSecond + 4410);  // clicks 0 to 2 sound; click 3 (at 1.5 s) is scheduled
  device().setPresentationLatency(0.2);
  EXPECT_EQ(metronome_->engine().outputNode().presentationLatency(), 0.2);
  render(4 * kHalfSecond + 4410);
  const double expected[] = {0.05, 0.55, 1.05, 1.55, 2.2, 2.7, 3.2};
  ASSERT_EQ(spy->ticks.size(), std::size(expected));
  for (std::size_t k = 0; k < spy->ticks.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(spy->ticks[k].seconds - started, expected[k], 1e-6);
  }
}

TEST_F(MetronomeTest, DropsReportsDueAfterStopAndStillClicksWithoutADelegate) {
  auto spy = std::make_shared<SpyDelegate>();
  metronome_->setDelegate(spy);
  metronome_->setTempo(500);
  metronome_->setRhythmSelection(Rhythm::thirtySeconds);
  metronome_->start();
  render(kHalfSecond);  // 0.5 s: clicks every 15 ms, 16 of them ahead
  const std::size_t heard = spy->ticks.size();
  metronome_->stop();
  loop_.advance(2.0);
  EXPECT_EQ(spy->ticks.size(), heard) << "a click of a stopped run was reported";
  EXPECT_EQ(heard, 34u);  // clicks at 0 .. 495 ms

  spy.reset();  // the delegate is gone: clicks sound all the same
  std::vector<ExpectedClick> clicks;
  test::appendClicks(clicks, 500, Rhythm::thirtySeconds, 0.0, rendered(), rendered() + kHalfSecond);
  test::ClickChecker checker(clicks, *metronome_);
  metronome_->start();
  render(kHalfSecond, &checker);
}

TEST_F(MetronomeTest, QuickStopAndStartPlaysAFreshRunAndNeverReportsTheStoppedOne) {
  auto spy = std::make_shared<SpyDelegate>();
  metronome_->setDelegate(spy);
  metronome_->setTempo(500);
  metronome_->setRhythmSelection(Rhythm::thirtySeconds);
  metronome_->start();
  render(3000);
  metronome_->stop();
  spy->ticks.clear();
  const double restarted = now();
  metronome_->start();
  EXPECT_EQ(metronome_->beatsScheduled(), 16) << "clicks of the stopped run took places";

  std::vector<ExpectedClick> clicks;
  test::appendClicks(clicks, 500, Rhythm::thirtySeconds, 0.0, rendered(), rendered() + 2 * kHalfSecond);
  test::ClickChecker checker(clicks, *metronome_);
  render(2 * kHalfSecond, &checker);
  ASSERT_FALSE(spy->ticks.empty());
  EXPECT_NEAR(spy->ticks.front().seconds, restarted, 1e-6);
  EXPECT_EQ(spy->ticks.size(), 67u);
  for (std::size_t k = 0; k < spy->ticks.size(); ++k) {
    EXPECT_EQ(spy->ticks[k].beat, (MetronomeBeat{1, static_cast<std::int64_t>(k % 8) + 1}));
  }
}

TEST_F(MetronomeTest, StartWhilePlayingChangesNothing) {
  std::vector<ExpectedClick> clicks;
  test::appendClicks(clicks, 120, Rhythm::zeroFour, 0.0, 0, 6 * kHalfSecond);
  test::ClickChecker checker(clicks, *metronome_);
  metronome_->start();
  render(kHalfSecond + 1000, &checker);
  metronome_->start();
  EXPECT_EQ(metronome_->beatsScheduled(), 1);
  render(5 * kHalfSecond - 1000, &checker);
}

TEST_F(MetronomeTest, StaysStoppedWhenTheEngineDoesNotStart) {
  device().setStartFailure("the sound card is gone");
  auto spy = std::make_shared<SpyDelegate>();
  metronome_->setDelegate(spy);
  metronome_->start();
  EXPECT_FALSE(metronome_->isPlaying());
  EXPECT_TRUE(log_.hasConsoleLine("offline device: the sound card is gone"));
  EXPECT_EQ(metronome_->beatsScheduled(), 0);
  test::ClickChecker silence({}, *metronome_);
  render(kHalfSecond, &silence);
  EXPECT_TRUE(spy->ticks.empty());

  device().setStartFailure(std::nullopt);
  metronome_->start();
  EXPECT_TRUE(metronome_->isPlaying());
}

// A change while playing leaves the scheduled clicks; the next one lies one old interval after
// the last scheduled click, counts as click 0 of the new pattern, and the look-ahead follows.
TEST_F(MetronomeTest, AChangeWhilePlayingStartsTheNewPatternAfterTheScheduledClicks) {
  struct Case {
    const char* name;
    double tempo;
    Rhythm rhythm;
  };
  const Case cases[] = {
      {"rhythm", 120, Rhythm::sixteenths},
      {"tempo", 90, Rhythm::zeroFour},
      {"both", 500, Rhythm::thirtySeconds},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    metronome_->setRhythmSelection(Rhythm::zeroFour);
    metronome_->setTempo(120);
    const std::int64_t start = rendered();
    metronome_->start();
    // At 0.6 s: clicks 0 and 1 sounded, click 2 (at 1.0 s) is scheduled.
    std::vector<ExpectedClick> clicks;
    test::appendClicks(clicks, 120, Rhythm::zeroFour, 0.0, start, start + 2 * kHalfSecond + 1);
    const std::int64_t changeAt = start + static_cast<std::int64_t>(0.6 * kRate);
    test::appendClicks(clicks, c.tempo, c.rhythm, 3.0 * kHalfSecond, start, start + 8 * kHalfSecond);
    test::ClickChecker checker(clicks, *metronome_);
    render(changeAt - start, &checker);
    if (c.rhythm != Rhythm::zeroFour) metronome_->setRhythmSelection(c.rhythm);
    metronome_->setTempo(c.tempo);
    EXPECT_EQ(metronome_->beatsToScheduleAhead(), Metronome::lookAhead(c.tempo, c.rhythm));
    render(start + 8 * kHalfSecond - changeAt, &checker);
    metronome_->stop();
    if (HasFailure()) return;
  }
}

TEST_F(MetronomeTest, RendersAPlayingMetronomeWithoutAllocating) {
  metronome_->setTempo(500);
  metronome_->setRhythmSelection(Rhythm::thirtySeconds);
  metronome_->start();
  std::vector<float> left(256), right(256);
  float* channels[] = {left.data(), right.data()};
  std::size_t allocations = 0;
  for (int period = 0; period < 400; ++period) {
    {
      test::AllocationCounter counter;
      device().pull(channels, 2, 256);
      if (period % 100 == 50) device().skip(300);  // an underrun's frames pass unheard
      allocations += counter.count();
    }
    device().deliverCompletions();  // the engine thread's part: scheduling allocates, here only
    loop_.advance(256 / kRate);
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(metronome_->beatsScheduled(), 16);
}

// The output ran dry (an underrun) and played `gap` frames that were never rendered: the clicks
// due in them are dropped, whether already scheduled or not, and the next ones sound on the
// original grid, as if the clicks had never stopped. The underrun is logged with the buffer.
TEST_F(MetronomeTest, AfterAnUnderrunTheClicksDueInTheGapAreDroppedAndTheRestKeepTheGrid) {
  struct Case {
    double tempo;
    Rhythm rhythm;
    std::int64_t before, gap;
  };
  const Case cases[] = {
      {500, Rhythm::sixteenths, 44100, 22050},  // eight clicks scheduled ahead, all in the gap
      {137, Rhythm::zeroFour, 50000, 60000},    // a fractional interval, one click ahead
      {500, Rhythm::sixteenths, 44100, 300},    // a gap inside a sounding click: it ends there
  };
  int underruns = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tempo << " BPM " << c.rhythm.caseName() << ", gap " << c.gap);
    metronome_->setRhythmSelection(c.rhythm);
    metronome_->setTempo(c.tempo);
    const std::int64_t start = rendered();
    const std::int64_t gapStart = start + c.before, gapEnd = gapStart + c.gap;
    const std::int64_t end = gapEnd + 2 * 44100;
    std::vector<ExpectedClick> grid, heard;
    test::appendClicks(grid, c.tempo, c.rhythm, 0.0, start, end);
    std::int64_t inGap = 0, soundingAtGap = 0;
    for (ExpectedClick click : grid) {
      if (click.frame < gapStart && click.frame + 882 > gapStart) {
        // Its rest after the gap would be a fragment off the grid.
        ++soundingAtGap;
        click.endsAt = gapStart;
      }
      if (click.frame >= gapStart && click.frame < gapEnd) ++inGap;
      else heard.push_back(click);
    }
    test::ClickChecker checker(heard, *metronome_);
    const std::int64_t droppedBefore = metronome_->droppedClicks();
    const std::int64_t ahead = metronome_->beatsToScheduleAhead();
    auto spy = std::make_shared<SpyDelegate>();
    metronome_->setDelegate(spy);
    metronome_->start();
    render(c.before, &checker);
    device().skip(static_cast<std::uint32_t>(c.gap));
    device().underrun(8820);
    ++underruns;
    device().deliverCompletions();
    loop_.advanceTo(Date{origin_ + static_cast<double>(rendered()) / kRate});
    render(end - gapEnd, &checker);
    // The clicks scheduled when the gap came (but the one sounding then) were dropped by the
    // player, the rest of the gap's by the metronome.
    EXPECT_EQ(metronome_->droppedClicks() - droppedBefore,
              std::max<std::int64_t>(0, inGap - (ahead - soundingAtGap)));
    EXPECT_EQ(metronome_->beatsScheduled(), ahead);
    // Every click heard is reported when it sounds, and no click of the gap: those scheduled
    // before the gap came were already queued for reporting.
    std::vector<std::int64_t> reported, heardFrames;
    for (const Tick& tick : spy->ticks) reported.push_back(std::llround((tick.seconds - origin_) * kRate));
    for (const ExpectedClick& click : heard) heardFrames.push_back(click.frame);
    EXPECT_EQ(reported, heardFrames);
    metronome_->stop();
    EXPECT_TRUE(log_.hasConsoleLine("Audio: " + std::to_string(underruns) +
                                    (underruns == 1 ? " underrun" : " underruns") +
                                    " so far; the output buffer is 8820 frames (200.0 ms)"));
    if (HasFailure()) return;
  }
  EXPECT_EQ(metronome_->engine().underruns(), 3u);
}

}  // namespace
}  // namespace tarn
