/*
 * Keeps four date formatters as function-local statics, so the references handed out stay valid
 * until the process exits. Three fix their field order by a pattern; the fourth leaves it to the
 * locale's short style.
 */
#include "model/DateFormatters.h"

namespace tarn {

const DateFormatter& DateFormatters::numericShortDate() {
  static const DateFormatter formatter = DateFormatter::withPattern("MM/dd/yy");
  return formatter;
}

const DateFormatter& DateFormatters::monthYear() {
  static const DateFormatter formatter = DateFormatter::withPattern("MMM yyyy");
  return formatter;
}

const DateFormatter& DateFormatters::monthDayYear() {
  static const DateFormatter formatter = DateFormatter::withPattern("MMM dd yyyy");
  return formatter;
}

const DateFormatter& DateFormatters::shortStyle() {
  static const DateFormatter formatter = DateFormatter::withDateStyle(DateFormatter::Style::Short);
  return formatter;
}

}  // namespace tarn
