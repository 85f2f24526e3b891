// DurationFormatter: writes a number of seconds as duration text: positional ("01:00:01",
// "60:00"), abbreviated ("2h 5m") or with full unit names ("2 hours, 5 minutes"), in the units
// asked for. Unit names and separators come from ICU's data for the locale; en_US gives the
// examples here.
//
// Rules, for every input:
// - The duration is counted in whole seconds, the fraction truncated toward zero; the smallest
//   unit shown takes the whole seconds that fit (the rest is dropped: 119 s in hours and minutes
//   is "1m").
// - A negative duration is written as "-" followed by the text of its size ("-01:05").
// - A duration beyond the range of a signed 64-bit count of seconds saturates at that range.
// - A value that is not a finite number has no text (none).
// - Zero formatting Pad: every positional field has at least two digits ("00:05", "01:00:01",
//   "100:00:00"), in the locale's digits; labelled styles show every unit ("0h 5m"). Default:
//   positional drops a leading zero hours field and leaves the leading field unpadded ("1:05"
//   for 65 s in hours, minutes and seconds); labelled styles drop units whose value is 0 and
//   show the smallest unit as 0 when all are ("1h", "0m").
//
// Like DateFormatter it follows the process's default locale unless fixed with setLocale.
// Threads: string() from any thread (a lock guards the ICU formatter); setLocale before sharing.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Locale.h"

namespace tarn {

class DurationFormatter {
 public:
  enum class Units { HoursMinutesSeconds, MinutesSeconds, HoursMinutes };
  enum class UnitsStyle { Positional, Abbreviated, Full };
  enum class ZeroFormatting { Default, Pad };

  DurationFormatter(Units units, UnitsStyle style, ZeroFormatting zeroFormatting);
  DurationFormatter(DurationFormatter&&) noexcept;
  DurationFormatter& operator=(DurationFormatter&&) noexcept;
  ~DurationFormatter();

  /// Fixes the locale instead of following the process's default.
  void setLocale(const Locale& locale);

  /// The text of `seconds`; none when it is not finite.
  std::optional<std::string> string(double seconds) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarn
