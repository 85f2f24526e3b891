// Which faults of a live run a stop of the sound's processor excuses: only those it can have
// caused, so that a stalled machine never hides a fault of the program.
#include "support/StallVerdict.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarn::test {
namespace {

using Kind = ClickFault::Kind;

// Faults around an underrun share its verdict here: the click missing 50 ms before it and the
// drift 20 ms after it are excused when a stop explains the underrun, and not otherwise.
TEST(StallVerdict, AStopExcusesOnlyTheFaultsItCanHaveCaused) {
  const ClickFault underrun{5.000, "an underrun", Kind::Underrun};
  const ClickFault missingAtIt{4.950, "a missing click", Kind::MissingClick};
  const ClickFault cutAtIt{5.020, "a drift", Kind::Drift};
  const ClickFault missingLater{9.000, "a missing click", Kind::MissingClick};
  // The last field is signed: positive for a late report, negative for an early one.
  const ClickFault lateReport{7.025, "a late report", Kind::ReportOff, 0.025};
  const ClickFault justLateReport{7.0104, "a report just late", Kind::ReportOff, 0.0104};
  const ClickFault earlyReport{7.025, "an early report", Kind::ReportOff, -0.025};
  // A stop alone does not excuse an early report, as the last case shows; this one is excused
  // through the underrun 0.1 s before it.
  const ClickFault reportAtUnderrun{5.100, "an early report", Kind::ReportOff, -0.015};
  const ClickFault orphanReport{5.200, "a report without its click", Kind::ReportWithoutClick};
  // Spans the underrun at 5.000, ending 1 ms after it.
  const ProcessorStall atUnderrun{4.960, 5.001};

  struct Case {
    const char* name;
    std::vector<ClickFault> faults;
    std::vector<ProcessorStall> stalls;
    // Entry i is the expected verdict for faults[i], so both lists need the same length and order.
    std::vector<bool> excused;
  };
  // Both length and timing of a stop count. The one at 3.000 lasts 50 ms but ends almost 2 s too
  // early; the one at 4.990 is close but lasts only 6 ms. The one ending at 4.965 still excuses an
  // underrun 35 ms later.
  const Case cases[] = {
      {"an underrun after a stop, and what it cut", {underrun, missingAtIt, cutAtIt, orphanReport, reportAtUnderrun},
       {atUnderrun}, {true, true, true, true, true}},
      {"an underrun without a stop, and what it cut", {underrun, missingAtIt, cutAtIt}, {}, {false, false, false}},
      {"a stop seconds before the underrun", {underrun, missingAtIt}, {{3.000, 3.050}}, {false, false}},
      {"a stop of the render thread's whole latency before", {underrun}, {{4.950, 4.965}}, {true}},
      {"a stop too short to empty the buffer", {underrun, missingAtIt}, {{4.990, 4.996}}, {false, false}},
      {"a click lost far from the excused underrun", {underrun, missingLater}, {atUnderrun}, {true, false}},
      {"a report held up by a stop", {lateReport}, {{7.004, 7.024}}, {true}},
      {"a report just late, by less than a short stop held it", {justLateReport}, {{7.006, 7.009}}, {true}},
      {"a report later than a short stop explains", {lateReport}, {{7.015, 7.022}}, {false}},
      {"a report late after a stop that had ended", {lateReport}, {{6.990, 7.008}}, {false}},
      {"a report late beside a stop after it came", {lateReport}, {{7.030, 7.060}}, {false}},
      {"an early report during a stop", {earlyReport}, {{6.990, 7.030}}, {false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both limits are the same for every case, so verdicts differ only through the faults and
    // stops listed.
    const std::vector<JudgedFault> judged = judgeAgainstStalls(c.faults, c.stalls, 0.030, 0.010);
    ASSERT_EQ(judged.size(), c.faults.size());
    for (std::size_t i = 0; i < judged.size(); ++i) {
      // Confirms that the results keep the order of the input, without which the verdicts could
      // not be matched by index.
      EXPECT_EQ(judged[i].fault.what, c.faults[i].what);
      EXPECT_EQ(judged[i].isExcused, c.excused[i]) << c.faults[i].what << " at " << c.faults[i].hostTime;
    }
  }
}

}  // namespace
}  // namespace tarn::test
