// TimeZone: a named time zone of the tz database ("America/New_York", "UTC"), backed by ICU. A
// small immutable value; copies share one ICU zone. The process has one default zone, read from
// the TZ environment (or the system's setting) on first use, which every "today" and every shown
// date uses; tests replace it with setDefault (see tests/support/ScopedTimeZone.h).
// Any thread: the default is guarded by a lock. Unsupported: custom rules or fixed offsets that
// are not tz database names ("GMT+05:00" is accepted, as ICU reads it; "EST5EDT"-style POSIX
// rules only where the database names them).
#pragma once

#include <unicode/uversion.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Date.h"

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

namespace tarn {

class TimeZone {
 public:
  /// The zone of a tz database identifier; none for an identifier ICU does not know.
  static std::optional<TimeZone> named(std::string_view identifier);
  /// Coordinated Universal Time ("UTC").
  static TimeZone utc();

  /// The process's default zone. On first use it is the zone of TZ or the system setting; a zone
  /// that cannot be determined reads as UTC.
  static TimeZone current();
  /// Replaces the process's default zone (tests; nothing in the program changes it).
  static void setDefault(const TimeZone& zone);
  /// Goes back to the zone of TZ or the system setting.
  static void resetDefault();
  /// Changes each time the default zone is set, so holders of a zone-bound object (a calendar,
  /// a formatter) can tell that theirs is stale.
  static std::uint64_t defaultGeneration();

  /// The tz database identifier ("Europe/Berlin").
  const std::string& identifier() const { return identifier_; }
  /// The offset from UTC at `date`, in seconds, daylight-saving time included. Dates outside
  /// the calendar's range (see Calendar) read the offset at the nearest end of it.
  double secondsFromGmt(Date date) const;

  /// The ICU zone, for the foundation's calendar and formatters.
  const icu::TimeZone& icuTimeZone() const { return *zone_; }

  friend bool operator==(const TimeZone& a, const TimeZone& b) {
    return a.identifier_ == b.identifier_;
  }

 private:
  TimeZone(std::shared_ptr<const icu::TimeZone> zone, std::string identifier)
      : zone_(std::move(zone)), identifier_(std::move(identifier)) {}
  static TimeZone host();

  std::shared_ptr<const icu::TimeZone> zone_;
  std::string identifier_;
};

}  // namespace tarn
