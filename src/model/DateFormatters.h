// DateFormatters: the model's shared date formatters, one process-wide instance each, made on
// first use (thread-safe) and never changed afterwards. They write in the process's default
// locale and time zone as those are at each call (DateFormatter).
//
//   numericShortDate  "MM/dd/yy"     03/15/24   last-practised dates, day rows, notes headers
//   monthYear         "MMM yyyy"     Mar 2024   month rows
//   monthDayYear      "MMM dd yyyy"  Mar 15 2024  the daily-log title
//   shortStyle        short style    3/15/24 (en_US)  month-report section titles
//
// Every year shown is the calendar year of the date itself ("yyyy"), never the week-based year.
// Any thread.
#pragma once

#include "platform/foundation/DateFormatter.h"

namespace tarn {

struct DateFormatters {
  static const DateFormatter& numericShortDate();
  static const DateFormatter& monthYear();
  static const DateFormatter& monthDayYear();
  static const DateFormatter& shortStyle();
};

}  // namespace tarn
