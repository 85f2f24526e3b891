// DateFormatter: writes an instant as text, from a fixed pattern in the Unicode date-pattern
// syntax ("MM/dd/yy", "MMM yyyy") or from one of the locale's date styles, in the Gregorian
// calendar. Backed by ICU.
//
// Unless fixed with setLocale or setTimeZone, a formatter follows the process's default locale
// and time zone (Locale::current, TimeZone::current) as they are at each call, so a shared
// formatter made early still writes what tests set later. Dates are clamped to the calendar's
// range first (Calendar::clamped), so every Date gives a text.
//
// Threads: string() may be called from any thread (a lock guards the ICU formatter). The set...
// calls are for building, before the formatter is shared.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/Date.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"

namespace tarn {

class DateFormatter {
 public:
  /// The locale's date styles, date only: in en_US, Short is "3/15/24", Medium "Mar 15, 2024",
  /// Long "March 15, 2024", Full "Friday, March 15, 2024".
  enum class Style { Short, Medium, Long, Full };

  /// A formatter of a fixed pattern. Requires: a pattern ICU accepts (checked when first used;
  /// a rejected pattern asserts in debug builds and writes empty texts otherwise).
  static DateFormatter withPattern(std::string_view pattern);
  /// A formatter of a date style, without the time.
  static DateFormatter withDateStyle(Style style);

  DateFormatter(DateFormatter&&) noexcept;
  DateFormatter& operator=(DateFormatter&&) noexcept;
  ~DateFormatter();

  /// Fixes the locale instead of following the process's default.
  void setLocale(const Locale& locale);
  /// Fixes the time zone instead of following the process's default.
  void setTimeZone(const TimeZone& zone);

  /// The text of `date`.
  std::string string(Date date) const;

 private:
  struct Impl;
  explicit DateFormatter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarn
