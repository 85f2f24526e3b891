// DurationFormatters: the model's shared duration formatters, one process-wide instance each,
// made on first use (thread-safe) and never changed afterwards; each turns seconds into text in
// the process's default locale (DurationFormatter: whole seconds, a "-" before negative values,
// saturation, none for values that are not finite). Texts below are en_US.
//
//   hoursMinutesSecondsPositional  "01:00:01"    positionalTimeString above one hour
//   minutesSecondsPositional       "60:00"       positionalTimeString up to one hour
//   hoursMinutesAbbreviated        "2h 5m"       the daily-log title's total
//   hoursMinutesFull               "2 hours, 5 minutes"  the practice-time overview's total
//   hoursMinutesAbbreviatedShared  "2h 5m"       averages and totals of the statistics screens
//   hoursMinutesFullShared         "2 hours, 5 minutes"  the practice-time detail
//
// The two positional ones pad every field ("00:05"); the others drop zero units ("1h", "0m"). The ...Shared
// ones are separate instances configured like the two before them. Any thread.
#pragma once

#include "platform/foundation/DurationFormatter.h"

namespace tarn {

struct DurationFormatters {
  static const DurationFormatter& hoursMinutesSecondsPositional();
  static const DurationFormatter& minutesSecondsPositional();
  static const DurationFormatter& hoursMinutesAbbreviated();
  static const DurationFormatter& hoursMinutesFull();
  static const DurationFormatter& hoursMinutesAbbreviatedShared();
  static const DurationFormatter& hoursMinutesFullShared();
};

}  // namespace tarn
