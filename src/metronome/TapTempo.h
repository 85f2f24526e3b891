// TapTempo: the tempo a user taps out. Taps are times on a monotonic clock (seconds; the main
// queue's clock in the app, virtual in tests), so a change of the wall clock never breaks a
// series. A tap more than 3.0 s after the previous one starts a new series; exactly 3.0 s
// continues it. Only the last three taps of a series count, so only those are kept.
//
// Intervals that would divide by zero or run backwards never reach the tempo: a tap at the
// same instant as the previous one is ignored (not recorded), a tap earlier than the previous one
// (a clock that went back) starts a new series, and a time that is not finite is ignored.
// A plain value; one thread at a time (the main queue, inside MetronomeViewModel).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarn {

class TapTempo {
 public:
  /// Taps further apart than this start a new series.
  static constexpr double kSeriesGapSeconds = 3.0;
  /// How many taps the tempo is computed from (two intervals).
  static constexpr std::size_t kTapsKept = 3;
  /// A computed tempo this close below a whole number counts as that number: the remainder is
  /// floating-point noise of the tap times, far below what a hand can tap.
  static constexpr double kWholeTempoTolerance = 1e-3;

  /// What a tap did to the series.
  enum class Tap {
    StartedSeries,  ///< the first tap, or one after a gap: no tempo yet
    Continued,      ///< the series has an interval more
    Ignored,        ///< not recorded (same instant as the previous tap, or no finite time)
  };

  /// Records a tap at `seconds` on a monotonic clock.
  Tap tap(double seconds);

  /// The kept tap times, oldest first (at most kTapsKept).
  const std::vector<double>& tapTimes() const { return tapTimes_; }
  /// 60 / interval for each interval between consecutive kept taps, oldest first (0 to 2 values,
  /// every one finite and positive).
  std::vector<double> bpms() const;
  /// The tapped tempo: (2 × last + previous) / 3 of bpms(), or the only value; none before the
  /// second tap of a series.
  std::optional<double> averageBPM() const;

  /// `bpm` as a whole tempo: truncated toward zero, except that a value within
  /// kWholeTempoTolerance below a whole number gives that number (three taps 0.4 s apart give
  /// 150, also when the times make it 149.99999). Not a number gives 0.
  static std::int64_t wholeTempo(double bpm);

 private:
  std::vector<double> tapTimes_;
};

}  // namespace tarn
