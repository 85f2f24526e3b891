// The metronome on a real sound server, in real time: a private PulseAudio server with a null
// sink, the sink recorded, busy threads beside it. These are the tests that run on the wall
// clock: what they check is the timing of the sound itself. Skipped, saying why, where no server
// can start (scripts/setup.sh --tests installs one), and where every fault of the run came while
// the machine itself stopped real-time threads (an overcommitted virtual machine stops each of
// its processors now and then for tens of milliseconds): no client keeps time through that, and
// the figures are printed. A fault at any other moment fails the test, however the machine
// stalled elsewhere in the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/LiveClickRun.h"

namespace tarn {
namespace {

std::string describeFaults(const std::vector<test::ClickFault>& faults, double origin) {
  std::string text;
  for (std::size_t i = 0; i < faults.size() && i < 12; ++i) {
    char line[160];
    std::snprintf(line, sizeof line, "%s%s at %.3f s", text.empty() ? "" : "; ", faults[i].what.c_str(),
                  faults[i].hostTime - origin);
    text += line;
  }
  if (faults.size() > 12) text += "; and " + std::to_string(faults.size() - 12) + " more";
  return text;
}

/// Skips when the run had faults and every one of them came while the machine stalled; else
/// the faults that did not are the test's failure, listed with their times.
void judgeFaults(const test::LiveClickResult& result, const std::string& figures) {
  const std::vector<test::ClickFault> faults = test::faultsOf(result);
  std::vector<test::ClickFault> unexcused;
  for (const test::ClickFault& fault : faults) {
    if (!test::coincidesWithStall(fault, result.stalls)) unexcused.push_back(fault);
  }
  const double origin = result.engineSamples.empty() ? 0.0 : result.engineSamples.front().time;
  if (!faults.empty() && unexcused.empty()) {
    GTEST_SKIP() << "every one of the run's " << faults.size()
                 << " faults came while the machine stopped a real-time thread for more than "
                 << test::RealTimeWatch::kStallSeconds * 1e3 << " ms (" << result.stalls.size()
                 << " such stalls, the worst " << result.worstRealTimeLateness * 1e3
                 << " ms), so the sound's timing cannot be judged there: "
                 << describeFaults(faults, origin) << "; " << figures;
  }
  EXPECT_TRUE(unexcused.empty()) << unexcused.size() << " faults while the machine gave real-time threads their time: "
                                 << describeFaults(unexcused, origin);
}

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
  const std::string figures = result.device + ": " + std::to_string(result.underruns) + " underruns; " +
                              timing.describe(rate);
  SCOPED_TRACE(figures);
  judgeFaults(result, figures);
  if (IsSkipped()) return;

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
