// The metronome on a real sound server, in real time: a private PulseAudio server with a null
// sink, the sink recorded, busy threads beside it. This is the one test that runs on the wall
// clock: what it checks is the timing of the sound itself. Skipped, saying why, where no
// server can start (scripts/setup.sh --tests installs one), and where the machine itself
// stopped a real-time thread for longer than the output's buffer can bridge during the run
// (an overcommitted virtual machine): then no client keeps time, and the figures are printed.
#include <gtest/gtest.h>

#include <thread>

#include "support/LiveClickRun.h"

namespace tarn {
namespace {

/// The longest stop of a real-time thread the run can be judged through: the bell's own
/// allowance, well inside the 50 ms the output buffers behind the server at start.
constexpr double kMachineStallSeconds = 0.010;

TEST(LiveClickTiming, SixtySecondsOfSixteenthsAt500UnderLoadKeepEveryClickOnTheGrid) {
  std::string whyNot;
  auto server = test::PulseTestServer::start(whyNot);
  if (!server) GTEST_SKIP() << "no sound server for the real-time test: " << whyNot;

  test::LiveClickSettings settings;
  settings.output = audio::OutputChoice::PulseAudio;
  settings.tempo = 500;
  settings.rhythm = Rhythm::sixteenths;
  settings.seconds = 60;
  settings.loadThreads = std::max(2u, std::thread::hardware_concurrency() / 2);
  const test::LiveClickResult result = test::runLiveClicks(*server, settings);
  ASSERT_TRUE(result.error.empty()) << result.error;
  const test::ClickTiming& timing = result.timing;
  const double rate = test::PulseTestServer::kSinkRate;
  SCOPED_TRACE(result.device + ": " + timing.describe(rate));
  if (result.worstRealTimeLateness > kMachineStallSeconds) {
    GTEST_SKIP() << "the machine stopped a real-time thread for "
                 << result.worstRealTimeLateness * 1e3
                 << " ms during the run, so the timing of the sound cannot be judged here; "
                 << result.underruns << " underruns; " << timing.describe(rate);
  }

  EXPECT_EQ(result.device, "PulseAudio: " + std::string(test::PulseTestServer::kSink));
  // 2,000 clicks in 60 s; the stop may cut the last one or two.
  EXPECT_GE(timing.onsets, 1998);
  EXPECT_EQ(timing.missing, 0);
  EXPECT_EQ(timing.strays, 0);
  EXPECT_LE(timing.worstIntervalError, rate * 0.001) << "frames";
  EXPECT_LE(timing.driftWorst, rate * 0.001) << "frames";
  // Every report has its click's onset; only the clicks still in the output's buffer at the
  // stop sound without one (a report due after the stop is dropped).
  EXPECT_EQ(timing.reportsMatched, timing.reports);
  const double interval = 60.0 / (settings.tempo * settings.rhythm.clickFactor());
  EXPECT_GE(timing.reports, timing.onsets - 1 - static_cast<std::int64_t>(result.latencyAtEnd / interval));
  EXPECT_LE(timing.bellWorst, 0.010) << "seconds";
  EXPECT_EQ(result.underruns, 0u);
  EXPECT_EQ(result.droppedClicks, 0);
}

}  // namespace
}  // namespace tarn
