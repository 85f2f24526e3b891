/*
 * Keeps six duration formatters as function-local statics, built on first call and handed out by
 * reference. They differ only in units, style and treatment of zero units.
 */
#include "model/DurationFormatters.h"

namespace tarn {
namespace {

using Units = DurationFormatter::Units;
using Style = DurationFormatter::UnitsStyle;
using Zero = DurationFormatter::ZeroFormatting;

}  // namespace

const DurationFormatter& DurationFormatters::hoursMinutesSecondsPositional() {
  static const DurationFormatter formatter(Units::HoursMinutesSeconds, Style::Positional, Zero::Pad);
  return formatter;
}

const DurationFormatter& DurationFormatters::minutesSecondsPositional() {
  // Without an hours unit the minutes field runs past 59, which is how 3600 seconds becomes
  // "60:00".
  static const DurationFormatter formatter(Units::MinutesSeconds, Style::Positional, Zero::Pad);
  return formatter;
}

const DurationFormatter& DurationFormatters::hoursMinutesAbbreviated() {
  static const DurationFormatter formatter(Units::HoursMinutes, Style::Abbreviated, Zero::Default);
  return formatter;
}

const DurationFormatter& DurationFormatters::hoursMinutesFull() {
  static const DurationFormatter formatter(Units::HoursMinutes, Style::Full, Zero::Default);
  return formatter;
}

const DurationFormatter& DurationFormatters::hoursMinutesAbbreviatedShared() {
  // A static of its own: the settings equal those of hoursMinutesAbbreviated, but the two
  // functions return different objects.
  static const DurationFormatter formatter(Units::HoursMinutes, Style::Abbreviated, Zero::Default);
  return formatter;
}

const DurationFormatter& DurationFormatters::hoursMinutesFullShared() {
  static const DurationFormatter formatter(Units::HoursMinutes, Style::Full, Zero::Default);
  return formatter;
}

}  // namespace tarn
