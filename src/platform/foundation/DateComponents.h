// DateComponents: the wall-clock fields of an instant in one calendar and time zone, as Calendar
// reads and builds them. A plain value. Years are proleptic Gregorian and signed, counted
// astronomically: year 0 is 1 BC, year -1 is 2 BC.
#pragma once

namespace tarn {

struct DateComponents {
  int year = 2001;
  int month = 1;        // 1 ... 12
  int day = 1;          // 1 ... 31
  int hour = 0;         // 0 ... 23
  int minute = 0;       // 0 ... 59
  double second = 0.0;  // [0, 60): whole seconds and their fraction
  /// The weekday, 1 = Sunday ... 7 = Saturday. Read by Calendar::components; ignored when a
  /// date is built from components.
  int weekday = 0;

  friend bool operator==(const DateComponents&, const DateComponents&) = default;
};

}  // namespace tarn
