// Date: an instant, kept as seconds since 2001-01-01 00:00:00 UTC (the reference date of every
// stored record). A plain value; any double is a Date, so code that turns one into calendar
// fields must cope with huge, tiny and non-finite values (see Calendar).
#pragma once

#include <compare>

namespace tarn {

struct Date {
  /// Seconds between 1970-01-01 and 2001-01-01, both 00:00:00 UTC.
  static constexpr double kSecondsFrom1970To2001 = 978307200.0;

  double secondsSinceReferenceDate = 0.0;

  static constexpr Date fromSecondsSince1970(double seconds) {
    return Date{seconds - kSecondsFrom1970To2001};
  }
  constexpr double secondsSince1970() const {
    return secondsSinceReferenceDate + kSecondsFrom1970To2001;
  }
  constexpr Date addingSeconds(double seconds) const {
    return Date{secondsSinceReferenceDate + seconds};
  }
  /// Seconds from `other` to this date (positive when this date is later).
  constexpr double secondsSince(Date other) const {
    return secondsSinceReferenceDate - other.secondsSinceReferenceDate;
  }

  friend constexpr auto operator<=>(Date, Date) = default;
  friend constexpr bool operator==(Date, Date) = default;
};

constexpr Date operator+(Date date, double seconds) { return date.addingSeconds(seconds); }
constexpr Date operator-(Date date, double seconds) { return date.addingSeconds(-seconds); }
constexpr double operator-(Date later, Date earlier) { return later.secondsSince(earlier); }

}  // namespace tarn
