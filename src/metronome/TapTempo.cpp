/*
 * Keeps a short series of tap times and derives a tempo from it. tap() is the one place that
 * changes the series and lets in strictly increasing times only, so bpms() can divide by each
 * difference. averageBPM() weighs what bpms() returns, and wholeTempo() works on a value its
 * caller passes in.
 */
#include "metronome/TapTempo.h"

#include <cmath>

#include "platform/foundation/SaturatingArithmetic.h"

namespace tarn {

TapTempo::Tap TapTempo::tap(double seconds) {
  // A stored NaN would make later intervals NaN, which pass all the comparisons below.
  if (!std::isfinite(seconds)) return Tap::Ignored;
  if (tapTimes_.empty()) {
    tapTimes_.push_back(seconds);
    return Tap::StartedSeries;
  }
  const double interval = seconds - tapTimes_.back();
  if (interval == 0.0) return Tap::Ignored;  // a double tap at one instant would give 60 / 0
  if (interval < 0.0 || interval > kSeriesGapSeconds) {
    tapTimes_.assign(1, seconds);
    return Tap::StartedSeries;
  }
  tapTimes_.push_back(seconds);
  if (tapTimes_.size() > kTapsKept) tapTimes_.erase(tapTimes_.begin());
  return Tap::Continued;
}

std::vector<double> TapTempo::bpms() const {
  std::vector<double> values;
  for (std::size_t i = 1; i < tapTimes_.size(); ++i) {
    values.push_back(60.0 / (tapTimes_[i] - tapTimes_[i - 1]));
  }
  return values;
}

std::optional<double> TapTempo::averageBPM() const {
  const std::vector<double> values = bpms();
  if (values.empty()) return std::nullopt;
  const double last = values.back();
  if (values.size() == 1) return last;
  // Taps at 0, 0.5 and 0.9 s give 120 and 150, so (300 + 120) / 3 = 140.
  return (2.0 * last + values[values.size() - 2]) / 3.0;
}

std::int64_t TapTempo::wholeTempo(double bpm) {
  const double above = std::ceil(bpm);
  if (above - bpm <= kWholeTempoTolerance) return saturatingInt64(above);
  return saturatingInt64(bpm);
}

}  // namespace tarn
