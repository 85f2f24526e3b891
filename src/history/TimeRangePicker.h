// TimeRangePicker: the segmented "Time Range" control of the two detail screens, bound to their
// model's range. Its segments, left to right, are "7 Days", "30 Days", "12 Months" and "All
// Months", up to and including `greatestTimeRange` (never a 90-day segment); a bound range without
// a segment shows none as chosen until one is tapped. Tapping a segment sets the bound range.
// (The platform's ease-in-out animation of the change has no counterpart in our renderer.)
// Holds no state; main thread.
#pragma once

#include "model/TimeRange.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Node.h"

namespace tarn {

struct TimeRangePicker {
  ui::Binding<TimeRange> value;
  TimeRange greatestTimeRange = TimeRange::last12Months;

  ui::Node body() const;
};

}  // namespace tarn
