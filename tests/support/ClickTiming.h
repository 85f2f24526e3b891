// ClickTiming: what a recording of the metronome says about its timing. From the click onsets
// (frames of the recording), the exact interval in those frames and the host times of the bell
// reports it finds: the clicks missing (gaps of two or more intervals), the onsets that are no
// click of the grid, the intervals, the drift of every onset from the exact grid set by the
// first one, and the offset of each report from the onset of its click. A report's click is
// counted from the first report by its own time (reports of dropped clicks never come, so
// counting reports would shift every later one), and onsets are counted from the first onset:
// the first report and the first onset are both click 0.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tarn::test {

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
                                 const std::function<double(std::int64_t)>& hostTimeOfFrame) {
  ClickTiming timing;
  timing.exactInterval = exactInterval;
  timing.onsets = static_cast<std::int64_t>(onsets.size());
  timing.reports = static_cast<std::int64_t>(reportTimes.size());
  if (onsets.empty()) return timing;

  std::map<std::int64_t, std::int64_t> onsetOfClick;  // click number -> onset frame
  std::vector<double> intervals;
  std::int64_t click = 0;
  std::int64_t previous = onsets.front();
  onsetOfClick[0] = previous;
  for (std::size_t i = 1; i < onsets.size(); ++i) {
    const double gap = static_cast<double>(onsets[i] - previous);
    const auto steps = static_cast<std::int64_t>(std::llround(gap / exactInterval));
    if (steps < 1) {
      ++timing.strays;
      continue;
    }
    if (steps == 1) intervals.push_back(gap);
    timing.missing += steps - 1;
    click += steps;
    previous = onsets[i];
    onsetOfClick[click] = previous;
    const double drift =
        static_cast<double>(previous - onsets.front()) - static_cast<double>(click) * exactInterval;
    timing.driftWorst = std::max(timing.driftWorst, std::abs(drift));
    timing.driftEnd = drift;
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
    const auto clickOfReport = std::llround((reportTimes[k] - reportTimes.front()) / intervalSeconds);
    const auto onset = onsetOfClick.find(static_cast<std::int64_t>(clickOfReport));
    if (onset == onsetOfClick.end()) continue;
    offsets.push_back(reportTimes[k] - hostTimeOfFrame(onset->second));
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
