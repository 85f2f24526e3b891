// The metronome on a real sound server, in real time: a private PulseAudio server with a null
// sink, the sink recorded, busy threads beside it. These are the tests that run on the wall
// clock: what they check is the timing of the sound itself. The sound path (the server and this
// process) runs on one processor, the busy threads on the others. Skipped, saying why, where no
// server can start (scripts/setup.sh --tests installs one), and where every fault of the run was
// caused by the machine stopping that processor (an overcommitted virtual machine stops each of
// its processors now and then for tens of milliseconds, real-time threads and all; StallVerdict
// says which faults such a stop can cause). Any other fault fails the test, and so do a bell
// off the sound on the whole and a grid that does not come back after an underrun, whatever the
// machine did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/LiveClickRun.h"

namespace tarn {
namespace {

/// How late or early a report may come.
constexpr double kBellAllowance = 0.010;

std::string describeFaults(const std::vector<test::JudgedFault>& faults, double origin) {
  std::string text;
  for (std::size_t i = 0; i < faults.size() && i < 12; ++i) {
    char line[160];
    std::snprintf(line, sizeof line, "%s%s at %.3f s", text.empty() ? "" : "; ", faults[i].fault.what.c_str(),
                  faults[i].fault.hostTime - origin);
    text += line;
  }
  if (faults.size() > 12) text += "; and " + std::to_string(faults.size() - 12) + " more";
  return text;
}

/// The longest stalls first.
std::string describeStalls(std::vector<test::ProcessorStall> stalls, double origin) {
  std::sort(stalls.begin(), stalls.end(), [](const test::ProcessorStall& a, const test::ProcessorStall& b) {
    return a.end - a.start > b.end - b.start;
  });
  std::string text;
  for (std::size_t i = 0; i < stalls.size() && i < 12; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "%s%.1f ms at %.3f s", text.empty() ? "" : ", ",
                  1e3 * (stalls[i].end - stalls[i].start), stalls[i].start - origin);
    text += line;
  }
  if (stalls.size() > 12) text += " and " + std::to_string(stalls.size() - 12) + " more";
  return text;
}

/// Fails on every fault no stall of the sound's processor can have caused; skips, saying so,
/// when the run had faults and a stall caused each.
void judgeFaults(const test::LiveClickResult& result, const std::string& figures) {
  std::vector<test::JudgedFault> excused, ours;
  for (const test::JudgedFault& judged : test::judgedFaultsOf(result, kBellAllowance)) {
    (judged.isExcused ? excused : ours).push_back(judged);
  }
  const double origin = result.engineSamples.empty() ? 0.0 : result.engineSamples.front().time;
  EXPECT_TRUE(ours.empty()) << ours.size() << " faults no stop of the machine explains: " << describeFaults(ours, origin)
                            << (excused.empty() ? "" : "; besides those, the machine's stops explain ")
                            << describeFaults(excused, origin);
  if (ours.empty() && !excused.empty()) {
    const std::vector<test::ProcessorStall> stalls = result.soundStalls();
    GTEST_SKIP() << "the machine stopped the processor the sound ran on (" << result.soundProcessor << ") "
                 << stalls.size() << " times for more than " << test::RealTimeWatch::kStallSeconds * 1e3
                 << " ms during the run (the longest: " << describeStalls(stalls, origin) << "), and each of the run's "
                 << excused.size() << " faults came from such a stop: " << describeFaults(excused, origin)
                 << "; the sound's timing cannot be judged on this machine now; " << figures;
  }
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
  settings.pinToOneProcessor = true;
  const test::LiveClickResult result = test::runLiveClicks(*server, settings);
  ASSERT_TRUE(result.error.empty()) << result.error;
  const test::ClickTiming& timing = result.timing;
  const double rate = test::PulseTestServer::kSinkRate;
  const std::string figures = result.device + ": " + std::to_string(result.underruns) + " underruns; " +
                              timing.describe(rate);
  SCOPED_TRACE(figures);
  // No stop of the machine excuses these: the bell off the sound on the whole, and a grid that
  // stays moved after an underrun.
  EXPECT_LE(std::abs(timing.bellMedian), kBellAllowance * 0.75) << "seconds";
  EXPECT_LE(std::abs(timing.driftEnd), rate * 0.001) << "frames";
  judgeFaults(result, figures);
  if (IsSkipped() || HasFailure()) return;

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
  EXPECT_LE(timing.bellWorst, kBellAllowance) << "seconds";
  EXPECT_EQ(result.underruns, 0u);
  EXPECT_EQ(result.droppedClicks, 0);
  // The figures of a passing run too, with what the machine did meanwhile.
  std::printf("%s; the sound's processor stopped %zu times for more than %.0f ms, the worst stop of any %.1f ms\n",
              figures.c_str(), result.soundStalls().size(), test::RealTimeWatch::kStallSeconds * 1e3,
              result.worstRealTimeLateness * 1e3);
}

}  // namespace
}  // namespace tarn
