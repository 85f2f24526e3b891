/*
 * Makes time zones from ICU by name, from the host or as UTC, and gives a zone's offset from GMT
 * at a date. Each zone pairs a shared, const ICU object with its identifier. The process default
 * is made from host() on first use and again after a reset.
 */
#include "platform/foundation/TimeZone.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "platform/foundation/Calendar.h"
#include "platform/foundation/ProcessDefault.h"

namespace tarn {
namespace {

std::string identifierOf(const icu::TimeZone& zone) {
  icu::UnicodeString id;
  zone.getID(id);
  std::string text;
  id.toUTF8String(text);
  return text;
}

ProcessDefault<TimeZone>& defaultZone() {
  static ProcessDefault<TimeZone> state;
  return state;
}

}  // namespace

std::optional<TimeZone> TimeZone::named(std::string_view identifier) {
  const icu::UnicodeString id = icu::UnicodeString::fromUTF8(
      icu::StringPiece(identifier.data(), static_cast<std::int32_t>(identifier.size())));
  std::shared_ptr<const icu::TimeZone> zone(icu::TimeZone::createTimeZone(id));
  // ICU answers an unknown name with the "Etc/Unknown" zone rather than failing.
  if (!zone || *zone == icu::TimeZone::getUnknown()) return std::nullopt;
  return TimeZone(zone, identifierOf(*zone));
}

TimeZone TimeZone::utc() {
  // getGMT returns a zone that ICU owns; the shared_ptr deletes what it holds, so it needs a
  // clone.
  static const TimeZone zone(std::shared_ptr<const icu::TimeZone>(icu::TimeZone::getGMT()->clone()),
                             "UTC");
  return zone;
}

TimeZone TimeZone::host() {
  std::shared_ptr<const icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
  if (!zone || *zone == icu::TimeZone::getUnknown()) return utc();
  return TimeZone(zone, identifierOf(*zone));
}

// host() runs while the default's lock is held, so it must not call current() or the other default
// functions that lock.
TimeZone TimeZone::current() { return defaultZone().get([] { return host(); }); }

void TimeZone::setDefault(const TimeZone& zone) { defaultZone().set(zone); }

void TimeZone::resetDefault() { defaultZone().reset(); }

std::uint64_t TimeZone::defaultGeneration() { return defaultZone().generation(); }

double TimeZone::secondsFromGmt(Date date) const {
  // ICU counts time in milliseconds since 1970.
  const double millis = Calendar::clamped(date).secondsSince1970() * 1000.0;
  std::int32_t rawOffset = 0;
  std::int32_t dstOffset = 0;
  UErrorCode status = U_ZERO_ERROR;
  // The false says that millis is an instant in GMT, not local wall time.
  zone_->getOffset(millis, false, rawOffset, dstOffset, status);
  if (U_FAILURE(status)) return 0.0;
  // The full offset is the standard one plus daylight saving: -18000000 and 3600000 ms give -14400
  // s.
  return (static_cast<double>(rawOffset) + static_cast<double>(dstOffset)) / 1000.0;
}

}  // namespace tarn
