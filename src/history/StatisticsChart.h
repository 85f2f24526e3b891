// StatisticsChart: the parts the statistics screens' charts share, computed for the ui Chart
// node (platform/ui/ChartContent.h), which draws marks only as given: the bars of practice-time
// rows, the marks of a date axis by range, and the marks of a minutes axis labelled as hours and
// minutes. Private to this folder. Main thread (colours resolve for the build in progress).
#pragma once

#include <vector>

#include "history/ChartData.h"
#include "model/TimeRange.h"
#include "platform/ui/ChartContent.h"

namespace tarn {

struct StatisticsChart {
  /// One vertical bar per row, at the row's date, as high as its minutes.
  static std::vector<ui::ChartBar> sessionBars(const std::vector<ChartData::SessionsReport>& reports);

  /// The date axis of `range` over the rows' dates: last7Days one centred narrow-weekday label per
  /// day ("M"); last30Days and last90Days a tick and a "Mar 3" label every week (30 days) or
  /// three weeks (90 days), counted from the oldest day; last12Months one centred abbreviated
  /// month label per month ("Mar"); allMonths one centred narrow month label ("M").
  static std::vector<ui::AxisMark> dateMarks(const std::vector<ChartData::SessionsReport>& reports, TimeRange range);

  /// What a minutes mark whose value is no whole number draws.
  enum class FractionalMarks { gridAndTick, nothing };

  /// Automatic marks from 0 to `maximum` minutes. Those whose value is a whole number of minutes
  /// have a grid line, a tick and the abbreviated hours-and-minutes text of that many minutes
  /// ("30m", "1h 30m"); the others a grid line and a tick, or nothing (left out).
  static std::vector<ui::AxisMark> minutesMarks(double maximum, FractionalMarks fractional = FractionalMarks::gridAndTick);

  /// The abbreviated hours-and-minutes text of `minutes` (DurationFormatters::
  /// hoursMinutesAbbreviatedShared); empty when the formatter gives none.
  static std::string minutesText(double minutes);
};

}  // namespace tarn
