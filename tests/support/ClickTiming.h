// ClickTiming: what a recording of the metronome says about its timing. From the click onsets
// (frames of the recording), the exact interval in those frames and the host times of the bell
// reports it finds: the clicks missing (places of the grid without an onset), the onsets that are
// no click of the grid, the intervals, the drift of every onset from the exact grid set by the
// first one, the offset of each report from the onset of its click, and every fault with its
// time. A report's click is its place on the grid from the first report by its own time (reports
// of dropped clicks never come, so counting reports would shift every later one), and an onset's
// click its place from the first onset: the first report and the first onset are both click 0.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tarn::test {

/// One sign of a click lost or misplaced, or a report off its click: when (host seconds; for a
/// missing click, when it was due) and what.
struct ClickFault {
  enum class Kind { MissingClick, StrayOnset, Interval, Drift, ReportOff, ReportWithoutClick, Underrun };
  double hostTime = 0.0;
  std::string what;
  Kind kind = Kind::MissingClick;
  double offset = 0.0;  // ReportOff: the report minus its click's onset (seconds)
};

/// How far an interval, an onset's drift and a report may be off before it counts as a fault.
struct ClickTolerances {
  double intervalFrames = 48.0;  // 1 ms at 48 kHz
  double driftFrames = 48.0;
  double bellSeconds = 0.010;
};

struct ClickTiming {
  double exactInterval = 0.0;  // frames
  std::int64_t onsets = 0;
  std::int64_t missing = 0;    // clicks of the grid without an onset, between the first and last
  std::int64_t strays = 0;     // onsets less than half an interval after the one before
  double intervalMin = 0.0, intervalMedian = 0.0, intervalMax = 0.0;  // frames, neighbours only
  double worstIntervalError = 0.0;  // frames, largest |interval - exact|
  double driftWorst = 0.0;          // frames, largest |onset - exact grid from the first onset|
  double driftEnd = 0.0;            // frames, the last onset against that grid
  std::int64_t reports = 0;
  std::int64_t reportsMatched = 0;  // reports whose click has an onset
  double bellMin = 0.0, bellMedian = 0.0, bellMax = 0.0;  // seconds, report minus onset
  double bellWorst = 0.0;                                 // seconds, largest |offset|
  /// For looking inside a run: every matched report (its host time, its offset in seconds),
  /// and every onset whose drift moved by more than a frame from the one before (its frame,
  /// its drift in frames).
  std::vector<std::pair<double, double>> bellSeries;
  std::vector<std::pair<std::int64_t, double>> driftSteps;
  /// Every fault, in the order found (not by time).
  std::vector<ClickFault> faults;

  std::string describe(double rate) const {
    char text[640];
    std::snprintf(text, sizeof text,
                  "onsets %lld, missing %lld, strays %lld; interval min/median/max %.0f/%.0f/%.0f "
                  "frames (exact %.2f, worst error %.2f ms); drift worst %.1f frames (%.2f ms), "
                  "at the end %.1f frames; reports %lld (%lld matched), bell minus sound "
                  "min/median/max %+.2f/%+.2f/%+.2f ms",
                  static_cast<long long>(onsets), static_cast<long long>(missing),
                  static_cast<long long>(strays), intervalMin, intervalMedian, intervalMax,
                  exactInterval, 1e3 * worstIntervalError / rate, driftWorst,
                  1e3 * driftWorst / rate, driftEnd, static_cast<long long>(reports),
                  static_cast<long long>(reportsMatched), 1e3 * bellMin, 1e3 * bellMedian,
                  1e3 * bellMax);
    return text;
  }
};

inline double medianOf(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

inline ClickTiming analyseClicks(const std::vector<std::int64_t>& onsets, double exactInterval,
                                 const std::vector<double>& reportTimes,
                                 const std::function<double(std::int64_t)>& hostTimeOfFrame,
                                 const ClickTolerances& tolerances = {}) {
  ClickTiming timing;
  timing.exactInterval = exactInterval;
  timing.onsets = static_cast<std::int64_t>(onsets.size());
  timing.reports = static_cast<std::int64_t>(reportTimes.size());
  if (onsets.empty()) return timing;
  using Kind = ClickFault::Kind;
  const auto fault = [&](double hostTime, std::string what, Kind kind, double offset = 0.0) {
    timing.faults.push_back(ClickFault{hostTime, std::move(what), kind, offset});
  };
  const auto frameText = [](double frames) { return std::to_string(std::llround(frames)) + " frames"; };

  // Each onset's click is its nearest place on the grid of the first onset, never counted from
  // the onset before: a fragment of a click cut by an underrun would otherwise shift the count,
  // and every later click would look one place off. Of two onsets at one place, the nearer is
  // the click and the other a stray.
  const auto first = onsets.front();
  const auto driftOf = [&](std::int64_t onset, std::int64_t click) {
    return static_cast<double>(onset - first) - static_cast<double>(click) * exactInterval;
  };
  std::map<std::int64_t, std::int64_t> onsetOfClick;  // click number -> onset frame
  for (const std::int64_t onset : onsets) {
    const auto click = static_cast<std::int64_t>(std::llround(static_cast<double>(onset - first) / exactInterval));
    auto [place, isNew] = onsetOfClick.emplace(click, onset);
    if (isNew) continue;
    ++timing.strays;
    const std::int64_t stray =
        std::abs(driftOf(onset, click)) < std::abs(driftOf(place->second, click)) ? std::exchange(place->second, onset)
                                                                                  : onset;
    fault(hostTimeOfFrame(stray), "a stray onset", Kind::StrayOnset);
  }

  std::vector<double> intervals;
  std::int64_t previousClick = 0;
  for (const auto& [click, onset] : onsetOfClick) {
    const double drift = driftOf(onset, click);
    if (click > 0) {
      const std::int64_t steps = click - previousClick;
      if (steps == 1) {
        const double interval = static_cast<double>(onset - onsetOfClick[previousClick]);
        intervals.push_back(interval);
        if (std::abs(interval - exactInterval) > tolerances.intervalFrames) {
          fault(hostTimeOfFrame(onset), "an interval of " + frameText(interval), Kind::Interval);
        }
      }
      for (std::int64_t gone = previousClick + 1; gone < click; ++gone) {
        fault(hostTimeOfFrame(first + std::llround(static_cast<double>(gone) * exactInterval)), "a missing click",
              Kind::MissingClick);
      }
      timing.missing += steps - 1;
    }
    if (std::abs(drift) > tolerances.driftFrames) fault(hostTimeOfFrame(onset), "a drift of " + frameText(drift), Kind::Drift);
    if (timing.driftSteps.empty() || std::abs(drift - timing.driftSteps.back().second) > 1.0) {
      timing.driftSteps.emplace_back(onset, drift);
    }
    timing.driftWorst = std::max(timing.driftWorst, std::abs(drift));
    timing.driftEnd = drift;
    previousClick = click;
  }
  if (!intervals.empty()) {
    timing.intervalMin = *std::min_element(intervals.begin(), intervals.end());
    timing.intervalMax = *std::max_element(intervals.begin(), intervals.end());
    timing.intervalMedian = medianOf(intervals);
  }
  timing.worstIntervalError = std::max(std::abs(timing.intervalMin - exactInterval),
                                       std::abs(timing.intervalMax - exactInterval));

  std::vector<double> offsets;
  const double intervalSeconds =
      exactInterval * (hostTimeOfFrame(1000000) - hostTimeOfFrame(0)) / 1000000.0;
  for (std::size_t k = 0; k < reportTimes.size(); ++k) {
    // A report belongs to the click it follows by up to three quarters of an interval or
    // precedes by up to a quarter: a report late by more than half an interval is a late report
    // of its own click, not an early one of the next.
    const auto clickOfReport = std::llround((reportTimes[k] - reportTimes.front()) / intervalSeconds - 0.25);
    const auto onset = onsetOfClick.find(static_cast<std::int64_t>(clickOfReport));
    if (onset == onsetOfClick.end()) {
      fault(reportTimes[k], "a report without its click", Kind::ReportWithoutClick);
      continue;
    }
    offsets.push_back(reportTimes[k] - hostTimeOfFrame(onset->second));
    timing.bellSeries.emplace_back(reportTimes[k], offsets.back());
    if (std::abs(offsets.back()) > tolerances.bellSeconds) {
      char what[64];
      std::snprintf(what, sizeof what, "a report %+.1f ms from its click", 1e3 * offsets.back());
      fault(reportTimes[k], what, Kind::ReportOff, offsets.back());
    }
  }
  timing.reportsMatched = static_cast<std::int64_t>(offsets.size());
  if (!offsets.empty()) {
    timing.bellMin = *std::min_element(offsets.begin(), offsets.end());
    timing.bellMax = *std::max_element(offsets.begin(), offsets.end());
    timing.bellMedian = medianOf(offsets);
    timing.bellWorst = std::max(std::abs(timing.bellMin), std::abs(timing.bellMax));
  }
  return timing;
}

}  // namespace tarn::test
