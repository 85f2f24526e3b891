/*
 * Turns instants into wall-clock fields and back for one time zone, leaving zone offsets to ICU
 * and counting days and months in integer arithmetic. An adding operation clamps the date, reads
 * its fields with localTime, changes the civil date, and has instantMillis build the new instant
 * with the same time of day. These operations reuse one ICU calendar object even though they are
 * const, so its fields must be read before the next conversion.
 */
#include "platform/foundation/Calendar.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cassert>
#include <cmath>
#include <optional>

namespace tarn {
namespace {

// Years that may be handed to ICU: the supported range is about ±1.58 million years around
// 2001, and this leaves room for the month around either end.
constexpr std::int64_t kMaxAbsYear = 2'000'000;
// More calendar days or months than this from any supported date lands outside the range.
constexpr std::int64_t kMaxDaySteps = 1'200'000'000;
constexpr std::int64_t kMaxMonthSteps = 40'000'000;
// ICU switches to the Julian calendar before its cutover date; putting the cutover before the
// supported range makes the calendar proleptic Gregorian. (A cutover at the lowest double would
// overflow ICU's day arithmetic.)
constexpr double kGregorianCutoverMillis = -1.0e17;

// Rounds toward negative infinity, where / alone truncates toward zero: floorDiv(-1, 400) is -1,
// not 0. This keeps the remainders below non-negative for negative years and days. b must not be
// 0.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

bool isLeapYear(std::int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(std::int64_t year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to a proleptic Gregorian date, and back (H. Hinnant's civil algorithms).
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
  // Counting years from March puts the leap day at the very end of a year, so January and February
  // belong to the year before.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = floorDiv(year, 400);
  const std::int64_t yearOfEra = year - era * 400;
  // Months count from March as 0, and 153 is the length of the five months from March to July. May
  // 1 gives (153 * 2 + 2) / 5 = 61, the 31 days of March plus the 30 of April.
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era of 400 years has 146097 days, and 719468 is the day number of 1970-01-01 counted from
  // March 1 of year 0: 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
  std::int64_t year;
  int month;
  int day;
};

CivilDate civilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = floorDiv(days, 146097);
  const std::int64_t dayOfEra = days - era * 146097;
  // Takes out the leap days before dividing by 365. The last term matters on the final day of an
  // era: 146096 - 100 + 4 = 146000 would give year 400, and subtracting 1 more gives 399.
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Clamping here means that localTime hands ICU a finite, in-range time, even for NaN or infinity.
double toMillis(Date date) { return Calendar::clamped(date).secondsSince1970() * 1000.0; }

Date fromMillis(double millis) { return Date::fromSecondsSince1970(millis / 1000.0); }

std::unique_ptr<icu::Calendar> makeIcuCalendar(const TimeZone& zone) {
  UErrorCode status = U_ZERO_ERROR;
  auto calendar = std::make_unique<icu::GregorianCalendar>(zone.icuTimeZone(),
                                                           icu::Locale::getRoot(), status);
  calendar->setGregorianChange(kGregorianCutoverMillis, status);
  // The skipped-time option below works only in a lenient calendar; a strict one reports an error
  // instead.
  calendar->setLenient(true);
  calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
  // With clocks going from 02:00 to 03:00, a wall time of 02:30 becomes 03:00.
  calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
  // The Gregorian calendar and the zone are built into ICU; failing here is a broken install.
  assert(U_SUCCESS(status) && "ICU Gregorian calendar unavailable");
  return calendar;
}

struct LocalTime {
  std::int64_t year;
  int month;  // 1 ... 12
  int day;
  int hour;
  int minute;
  int second;
  int millisecond;
  double subMillisecond;  // [0, 1) of a millisecond
};

// Leaves the calendar set to the instant, which components() relies on to read the weekday
// afterwards.
LocalTime localTime(icu::Calendar& calendar, Date date) {
  const double millis = toMillis(date);
  // Floor, not truncation, keeps the fraction in [0, 1) before 1970 too: -0.25 ms becomes -1 whole
  // and 0.75 over.
  const double wholeMillis = std::floor(millis);
  UErrorCode status = U_ZERO_ERROR;
  calendar.setTime(wholeMillis, status);
  LocalTime local{calendar.get(UCAL_EXTENDED_YEAR, status),
                  calendar.get(UCAL_MONTH, status) + 1,
                  calendar.get(UCAL_DATE, status),
                  calendar.get(UCAL_HOUR_OF_DAY, status),
                  calendar.get(UCAL_MINUTE, status),
                  calendar.get(UCAL_SECOND, status),
                  calendar.get(UCAL_MILLISECOND, status),
                  millis - wholeMillis};
  assert(U_SUCCESS(status) && "ICU could not read the fields of a supported date");
  return local;
}

// The instant of valid local fields (the year within kMaxAbsYear).
double instantMillis(icu::Calendar& calendar, const LocalTime& local) {
  assert(std::abs(local.year) <= kMaxAbsYear && "year outside the calendar's range");
  // Drops the fields left by the last conversion, which could otherwise compete with the ones set
  // here.
  calendar.clear();
  calendar.set(UCAL_EXTENDED_YEAR, static_cast<std::int32_t>(local.year));
  calendar.set(UCAL_MONTH, local.month - 1);
  calendar.set(UCAL_DATE, local.day);
  calendar.set(UCAL_HOUR_OF_DAY, local.hour);
  calendar.set(UCAL_MINUTE, local.minute);
  calendar.set(UCAL_SECOND, local.second);
  calendar.set(UCAL_MILLISECOND, local.millisecond);
  UErrorCode status = U_ZERO_ERROR;
  const double millis = calendar.getTime(status);
  assert(U_SUCCESS(status) && "ICU could not build a date from valid fields");
  return millis + local.subMillisecond;
}

LocalTime withCivilDate(LocalTime local, const CivilDate& civil) {
  local.year = civil.year;
  local.month = civil.month;
  local.day = civil.day;
  return local;
}

}  // namespace

Date Calendar::clamped(Date date) {
  const double seconds = date.secondsSinceReferenceDate;
  // Tested first because NaN fails both comparisons below and would be returned as it is.
  if (std::isnan(seconds)) return kEarliest;
  if (seconds < kEarliest.secondsSinceReferenceDate) return kEarliest;
  if (seconds > kLatest.secondsSinceReferenceDate) return kLatest;
  return date;
}

Calendar::Calendar(const TimeZone& zone) : zone_(zone), calendar_(makeIcuCalendar(zone)) {}

// Builds a new ICU calendar, so that work on the copy does not disturb the fields of the original.
// The cached day stays valid because the zone is the same.
Calendar::Calendar(const Calendar& other)
    : zone_(other.zone_),
      calendar_(makeIcuCalendar(other.zone_)),
      zoneGeneration_(other.zoneGeneration_),
      dayStart_(other.dayStart_),
      dayEnd_(other.dayEnd_) {}

Calendar& Calendar::operator=(const Calendar& other) {
  // The copy is complete before this object changes, and as a temporary it goes to the move
  // assignment.
  if (this != &other) *this = Calendar(other);
  return *this;
}

Calendar::Calendar(Calendar&&) noexcept = default;
Calendar& Calendar::operator=(Calendar&&) noexcept = default;
Calendar::~Calendar() = default;

Calendar& Calendar::current() {
  thread_local std::optional<Calendar> calendar;
  const std::uint64_t generation = TimeZone::defaultGeneration();
  if (!calendar || calendar->zoneGeneration_ != generation) {
    // Read the generation before the zone: a change in between re-binds on the next call.
    calendar.emplace(TimeZone::current());
    // A new Calendar starts at generation 0 with an empty cache, so it needs this stamp, and no
    // day computed in the old zone survives.
    calendar->zoneGeneration_ = generation;
  }
  return *calendar;
}

DateComponents Calendar::components(Date date) const {
  const LocalTime local = localTime(*calendar_, date);
  UErrorCode status = U_ZERO_ERROR;
  const int weekday = calendar_->get(UCAL_DAY_OF_WEEK, status);
  return DateComponents{static_cast<int>(local.year),
                        local.month,
                        local.day,
                        local.hour,
                        local.minute,
                        local.second + (local.millisecond + local.subMillisecond) / 1000.0,
                        U_SUCCESS(status) ? weekday : 0};
}

std::optional<Date> Calendar::date(const DateComponents& c) const {
  if (c.year < -kMaxAbsYear || c.year > kMaxAbsYear) return std::nullopt;
  if (c.month < 1 || c.month > 12) return std::nullopt;
  if (c.day < 1 || c.day > daysInMonth(c.year, c.month)) return std::nullopt;
  if (c.hour < 0 || c.hour > 23 || c.minute < 0 || c.minute > 59) return std::nullopt;
  if (!(c.second >= 0.0 && c.second < 60.0)) return std::nullopt;  // NaN fails too
  const double wholeSeconds = std::floor(c.second);
  const double millis = (c.second - wholeSeconds) * 1000.0;
  const double wholeMillis = std::floor(millis);
  const LocalTime local{c.year,
                        c.month,
                        c.day,
                        c.hour,
                        c.minute,
                        static_cast<int>(wholeSeconds),
                        static_cast<int>(wholeMillis),
                        millis - wholeMillis};
  const Date result = fromMillis(instantMillis(*calendar_, local));
  if (result < kEarliest || result > kLatest) return std::nullopt;
  return result;
}

Date Calendar::startOfDay(Date date) const {
  const Date day = clamped(date);
  const double seconds = day.secondsSinceReferenceDate;
  // The end is exclusive, so the initial bounds 0 and 0 match no date.
  if (seconds >= dayStart_ && seconds < dayEnd_) return Date{dayStart_};
  const LocalTime local = localTime(*calendar_, day);
  const LocalTime midnight{local.year, local.month, local.day, 0, 0, 0, 0, 0.0};
  const Date start = fromMillis(instantMillis(*calendar_, midnight));
  // Going through the day count carries over month and year ends, where day + 1 would not be a
  // valid date.
  const CivilDate next = civilFromDays(daysFromCivil(local.year, local.month, local.day) + 1);
  const Date end = fromMillis(instantMillis(*calendar_, withCivilDate(midnight, next)));
  // A day always contains its own instant; keep the cache only when ICU agrees.
  if (start <= day && day < end) {
    dayStart_ = start.secondsSinceReferenceDate;
    dayEnd_ = end.secondsSinceReferenceDate;
  }
  return start;
}

Date Calendar::startOfMonth(Date date) const {
  const LocalTime local = localTime(*calendar_, date);
  return fromMillis(instantMillis(*calendar_, {local.year, local.month, 1, 0, 0, 0, 0, 0.0}));
}

Date Calendar::addingDays(Date date, std::int64_t days) const {
  // Zero steps is the date itself, also inside a repeated hour, where rebuilding the wall time
  // would give its first occurrence.
  if (days == 0) return clamped(date);
  // Must precede the addition below, which a huge count could overflow. The whole range is 1.0e14
  // seconds, about 1.157 billion days.
  if (days > kMaxDaySteps) return kLatest;
  if (days < -kMaxDaySteps) return kEarliest;
  const LocalTime local = localTime(*calendar_, date);
  const CivilDate target = civilFromDays(daysFromCivil(local.year, local.month, local.day) + days);
  // An accepted step can still end millions of years out, so the year is tested before ICU sees
  // it.
  if (target.year > kMaxAbsYear) return kLatest;
  if (target.year < -kMaxAbsYear) return kEarliest;
  return clamped(fromMillis(instantMillis(*calendar_, withCivilDate(local, target))));
}

Date Calendar::addingMonths(Date date, std::int64_t months) const {
  if (months == 0) return clamped(date);
  if (months > kMaxMonthSteps) return kLatest;
  if (months < -kMaxMonthSteps) return kEarliest;
  const LocalTime local = localTime(*calendar_, date);
  // Counts months from January of year 0. November 2023 plus 3 is 2023 * 12 + 10 + 3 = 24289,
  // which splits into year 2024 and remainder 1, February.
  const std::int64_t monthIndex = local.year * 12 + (local.month - 1) + months;
  const std::int64_t year = floorDiv(monthIndex, 12);
  const int month = static_cast<int>(monthIndex - year * 12) + 1;
  if (year > kMaxAbsYear) return kLatest;
  if (year < -kMaxAbsYear) return kEarliest;
  // The lost day is not remembered: from Jan 31, 2024 two single steps end on Mar 29, one step of
  // 2 on Mar 31.
  const CivilDate target{year, month, std::min(local.day, daysInMonth(year, month))};
  return clamped(fromMillis(instantMillis(*calendar_, withCivilDate(local, target))));
}

}  // namespace tarn
