/*
 * Converts practice reports and minute scales into the bars and axis marks that the chart node
 * draws. Bars and date marks both take their position from the report's date in seconds, which
 * keeps labels lined up with bars. The date formatters are built on first use and then reused, one
 * for each label style. Minute labels all go through minutesText, so axes and titles read alike.
 */
#include "history/StatisticsChart.h"

#include <cmath>
#include <string>

#include "model/DurationFormatters.h"
#include "platform/foundation/DateFormatter.h"

namespace tarn {
namespace {

const DateFormatter& narrowWeekday() {
  static const DateFormatter formatter = DateFormatter::withPattern("EEEEE");
  return formatter;
}
const DateFormatter& abbreviatedMonth() {
  static const DateFormatter formatter = DateFormatter::withPattern("MMM");
  return formatter;
}
const DateFormatter& narrowMonth() {
  static const DateFormatter formatter = DateFormatter::withPattern("MMMMM");
  return formatter;
}
const DateFormatter& monthDay() {
  static const DateFormatter formatter = DateFormatter::withPattern("MMM d");
  return formatter;
}

// Makes a label without asking for a tick or a grid line; the caller picks the formatter and so
// the label's width.
ui::AxisMark centredLabel(Date date, const DateFormatter& formatter) {
  ui::AxisMark mark;
  mark.value = date.secondsSinceReferenceDate;
  mark.label = formatter.string(date);
  mark.centered = true;
  return mark;
}

}  // namespace

std::vector<ui::ChartBar> StatisticsChart::sessionBars(const std::vector<ChartData::SessionsReport>& reports) {
  std::vector<ui::ChartBar> bars;
  bars.reserve(reports.size());
  for (const auto& report : reports) {
    ui::ChartBar bar;
    bar.x = report.date.secondsSinceReferenceDate;
    bar.y = static_cast<double>(report.minutes());
    bars.push_back(std::move(bar));
  }
  return bars;
}

std::vector<ui::AxisMark> StatisticsChart::dateMarks(const std::vector<ChartData::SessionsReport>& reports,
                                                     TimeRange range) {
  std::vector<ui::AxisMark> marks;
  switch (range) {
    case TimeRange::last7Days:
      for (const auto& report : reports) marks.push_back(centredLabel(report.date, narrowWeekday()));
      break;
    case TimeRange::last30Days:
    case TimeRange::last90Days: {
      // Both strides give five marks on a full list: 30 days are marked at 0, 7, 14, 21 and 28
      // from the oldest, 90 days at 0, 21, 42, 63 and 84.
      const std::size_t stride = range == TimeRange::last30Days ? 7 : 21;
      // Rows are newest first; the strides count from the oldest day.
      for (std::size_t fromOldest = 0; fromOldest < reports.size(); fromOldest += stride) {
        // Converts a distance from the oldest day to an index: in 30 rows, 7 becomes 22. The loop
        // condition keeps the unsigned subtraction from wrapping, and an empty list never gets
        // here.
        const Date date = reports[reports.size() - 1 - fromOldest].date;
        ui::AxisMark mark;
        mark.value = date.secondsSinceReferenceDate;
        mark.label = monthDay().string(date);
        mark.tick = true;
        marks.push_back(std::move(mark));
      }
      break;
    }
    case TimeRange::last12Months:
      for (const auto& report : reports) marks.push_back(centredLabel(report.date, abbreviatedMonth()));
      break;
    case TimeRange::allMonths:
      for (const auto& report : reports) marks.push_back(centredLabel(report.date, narrowMonth()));
      break;
  }
  return marks;
}

std::vector<ui::AxisMark> StatisticsChart::minutesMarks(double maximum, FractionalMarks fractional) {
  std::vector<ui::AxisMark> marks;
  for (const double value : ui::ChartContent::automaticValues(0, maximum)) {
    const bool isWhole = value == std::floor(value);
    if (!isWhole) {
      switch (fractional) {
        case FractionalMarks::gridAndTick:
          break;
        case FractionalMarks::nothing:
          // Goes on to the next value of the loop, whereas the break above leaves only the switch
          // and lets the mark be made.
          continue;
      }
    }
    ui::AxisMark mark;
    mark.value = value;
    mark.tick = true;
    mark.grid = true;
    // A mark at 2.5 minutes keeps its line and tick but gets no text, as the label shows whole
    // minutes only.
    if (isWhole) mark.label = minutesText(value);
    marks.push_back(std::move(mark));
  }
  return marks;
}

std::string StatisticsChart::minutesText(double minutes) {
  return DurationFormatters::hoursMinutesAbbreviatedShared().string(minutes * 60).value_or("");
}

}  // namespace tarn
