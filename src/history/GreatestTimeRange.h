// greatestTimeRange: the one rule by which both detail screens (the practice-time detail and the
// top-items detail) choose the widest segment of their time-range picker. A screen opened on
// "All Months" always offers "All Months", so a user who taps another segment can go back to
// it; otherwise "All Months" is offered only when the history reaches beyond the twelve-month
// window, each model judging that from its own lists. Plain function; any thread.
#pragma once

#include "model/TimeRange.h"

namespace tarn {

/// allMonths when `openedOn` is allMonths or `reachesBeyondTwelveMonths`, else last12Months.
inline TimeRange greatestTimeRange(TimeRange openedOn, bool reachesBeyondTwelveMonths) {
  return openedOn == TimeRange::allMonths || reachesBeyondTwelveMonths ? TimeRange::allMonths
                                                                       : TimeRange::last12Months;
}

}  // namespace tarn
