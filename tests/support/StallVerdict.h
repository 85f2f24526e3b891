// StallVerdict: which faults of a live run the machine caused by stopping the processor the
// sound ran on, and which are the program's. An overcommitted virtual machine stops a virtual
// processor now and then for tens of milliseconds, real-time threads and all; a sound server
// and its client on that processor then fall silent for that long, and no program can help it.
// Everything else is ours: a fault is excused only by a stall that can have caused it.
//
// - An underrun is excused by a stall of at least kUnderrunStall between the latency's length
//   before it and just after it (the render thread or the server stopped while the buffer ran
//   dry; a shorter stop cannot empty it).
// - A missing click, a stray onset, an interval or drift off the grid, a report without its
//   click or a report off its click is excused within kUnderrunReach of an excused underrun
//   (the silence, the click cut by it, the reports already queued for the clicks it took).
// - A late report is excused when the stalls between its click and its coming account for all
//   of its lateness beyond the allowance: without them it would have been in time.
// - An early report, and anything far from an excused stall, is never excused.
//
// Pure; any thread.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "support/ClickTiming.h"

namespace tarn::test {

/// One stop of a processor: when a thread on it should have woken and when it did (host seconds).
struct ProcessorStall {
  double start = 0.0, end = 0.0;
  int processor = 0;
};

struct JudgedFault {
  ClickFault fault;
  bool isExcused = false;
};

/// How far a sound fault may lie from the underrun that excuses it (seconds, either side).
constexpr double kUnderrunReach = 0.3;
/// The stall a watching thread measures begins up to its own sleep (1 ms) before it is noticed.
constexpr double kStallSlack = 0.002;
/// The shortest stop that can empty the output's buffer (tens of milliseconds at the least).
constexpr double kUnderrunStall = 0.010;

/// Judges `faults` against the `stalls` of the processor the sound ran on. `latency`: the
/// output's latency (seconds, the largest of the run); `allowance`: how late a report may be.
inline std::vector<JudgedFault> judgeAgainstStalls(const std::vector<ClickFault>& faults,
                                                   const std::vector<ProcessorStall>& stalls,
                                                   double latency, double allowance) {
  using Kind = ClickFault::Kind;
  const auto longStallWithin = [&](double from, double to) {
    return std::any_of(stalls.begin(), stalls.end(), [&](const ProcessorStall& stall) {
      return stall.end - stall.start >= kUnderrunStall && stall.end >= from && stall.start - kStallSlack <= to;
    });
  };
  // How long the stalls held a thread between `from` and `to` (one watcher: they never overlap).
  const auto heldBetween = [&](double from, double to) {
    double held = 0.0;
    for (const ProcessorStall& stall : stalls) {
      held += std::max(0.0, std::min(stall.end, to) - std::max(stall.start - kStallSlack, from));
    }
    return held;
  };
  std::vector<double> excusedUnderruns;
  std::vector<JudgedFault> judged;
  for (const ClickFault& fault : faults) {
    if (fault.kind != Kind::Underrun) continue;
    const bool isExcused = longStallWithin(fault.hostTime - latency - 0.03, fault.hostTime + 0.005);
    if (isExcused) excusedUnderruns.push_back(fault.hostTime);
  }
  const auto nearExcusedUnderrun = [&](double time) {
    return std::any_of(excusedUnderruns.begin(), excusedUnderruns.end(),
                       [&](double underrun) { return std::abs(time - underrun) <= kUnderrunReach; });
  };
  for (const ClickFault& fault : faults) {
    bool isExcused = false;
    switch (fault.kind) {
      case Kind::Underrun:
        isExcused = std::find(excusedUnderruns.begin(), excusedUnderruns.end(), fault.hostTime) !=
                    excusedUnderruns.end();
        break;
      case Kind::ReportOff:
        isExcused = nearExcusedUnderrun(fault.hostTime) ||
                    (fault.offset > 0.0 &&
                     fault.offset - heldBetween(fault.hostTime - fault.offset, fault.hostTime) <= allowance);
        break;
      default:
        isExcused = nearExcusedUnderrun(fault.hostTime);
        break;
    }
    judged.push_back(JudgedFault{fault, isExcused});
  }
  return judged;
}

}  // namespace tarn::test
