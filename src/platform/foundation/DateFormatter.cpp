/*
 * Formats dates through an ICU formatter that is built on the first call of string(). The
 * factories and setters only record what is wanted; string() works out the locale and zone in
 * force, compares them with those last built for, and rebuilds or adjusts the formatter when they
 * differ. Calling threads share the ICU object and these records, so string() holds the mutex for
 * its whole run.
 */
#include "platform/foundation/DateFormatter.h"

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cassert>
#include <mutex>
#include <optional>

#include "platform/foundation/Calendar.h"

namespace tarn {
namespace {

icu::DateFormat::EStyle icuStyle(DateFormatter::Style style) {
  switch (style) {
    case DateFormatter::Style::Short:
      return icu::DateFormat::kShort;
    case DateFormatter::Style::Medium:
      return icu::DateFormat::kMedium;
    case DateFormatter::Style::Long:
      return icu::DateFormat::kLong;
    case DateFormatter::Style::Full:
      return icu::DateFormat::kFull;
  }
  return icu::DateFormat::kShort;
}

}  // namespace

// Lives on the heap, which lets DateFormatter be moved although a mutex cannot be.
struct DateFormatter::Impl {
  // What to build: a pattern, or a style when the pattern is absent.
  std::optional<std::string> pattern;
  Style style = Style::Short;
  std::optional<Locale> fixedLocale;
  std::optional<TimeZone> fixedZone;

  std::mutex mutex;
  // Built on first use and rebuilt when the locale changes; guarded by mutex.
  std::unique_ptr<icu::DateFormat> format;
  std::optional<Locale> builtLocale;
  std::optional<TimeZone> builtZone;

  // The caller must hold the mutex. On failure format is left empty, so the next string() call
  // tries again.
  void build(const Locale& locale, const TimeZone& zone) {
    const icu::Locale icuLocale(locale.identifier().c_str());
    UErrorCode status = U_ZERO_ERROR;
    if (pattern) {
      format = std::make_unique<icu::SimpleDateFormat>(
          icu::UnicodeString::fromUTF8(*pattern), icuLocale, status);
    } else {
      format.reset(icu::DateFormat::createDateInstance(icuStyle(style), icuLocale));
    }
    if (U_FAILURE(status) || !format) {
      assert(false && "date pattern rejected by ICU");
      format.reset();
      return;
    }
    // The same proleptic Gregorian calendar as Calendar, so both agree on every date.
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone.icuTimeZone(), icuLocale, status);
    // This value must stay equal to kGregorianCutoverMillis in Calendar.cpp.
    calendar->setGregorianChange(-1.0e17, status);
    if (U_SUCCESS(status)) format->adoptCalendar(calendar.release());
    // Also covers the case where the calendar was not adopted and the formatter keeps the one it
    // was created with.
    format->setTimeZone(zone.icuTimeZone());
    builtLocale = locale;
    builtZone = zone;
  }
};

DateFormatter::DateFormatter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;
DateFormatter::~DateFormatter() = default;

DateFormatter DateFormatter::withPattern(std::string_view pattern) {
  auto impl = std::make_unique<Impl>();
  impl->pattern = std::string(pattern);
  return DateFormatter(std::move(impl));
}

DateFormatter DateFormatter::withDateStyle(Style style) {
  auto impl = std::make_unique<Impl>();
  impl->style = style;
  return DateFormatter(std::move(impl));
}

void DateFormatter::setLocale(const Locale& locale) {
  std::lock_guard lock(impl_->mutex);
  // The formatter is not touched here; string() notices the difference from builtLocale and
  // rebuilds then.
  impl_->fixedLocale = locale;
}

void DateFormatter::setTimeZone(const TimeZone& zone) {
  std::lock_guard lock(impl_->mutex);
  impl_->fixedZone = zone;
}

std::string DateFormatter::string(Date date) const {
  std::lock_guard lock(impl_->mutex);
  // The defaults have locks of their own, never held while taking this one.
  const Locale locale = impl_->fixedLocale ? *impl_->fixedLocale : Locale::current();
  const TimeZone zone = impl_->fixedZone ? *impl_->fixedZone : TimeZone::current();
  // Month names and styles depend on the locale, so a new locale needs a new formatter, while a
  // new zone can be set on the existing one.
  if (!impl_->format || impl_->builtLocale != locale) {
    impl_->build(locale, zone);
  } else if (impl_->builtZone != zone) {
    impl_->format->setTimeZone(zone.icuTimeZone());
    impl_->builtZone = zone;
  }
  if (!impl_->format) return std::string();
  icu::UnicodeString text;
  // ICU takes milliseconds since 1970, and clamping first keeps NaN and infinity away from it.
  impl_->format->format(Calendar::clamped(date).secondsSince1970() * 1000.0, text);
  std::string result;
  text.toUTF8String(result);
  return result;
}

}  // namespace tarn
