#include "platform/foundation/DurationFormatter.h"

#include <unicode/locid.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/numberformatter.h>

#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarn {
namespace {

enum class Unit { Hour, Minute, Second };

struct Field {
  Unit unit;
  std::uint64_t value;
};

UMeasureFormatWidth icuWidth(DurationFormatter::UnitsStyle style) {
  switch (style) {
    case DurationFormatter::UnitsStyle::Positional:
      return UMEASFMT_WIDTH_NUMERIC;
    case DurationFormatter::UnitsStyle::Abbreviated:
      return UMEASFMT_WIDTH_NARROW;
    case DurationFormatter::UnitsStyle::Full:
      return UMEASFMT_WIDTH_WIDE;
  }
  return UMEASFMT_WIDTH_NUMERIC;
}

// The size of `seconds` in whole seconds, truncated toward zero and saturated; also whether it
// was negative.
std::uint64_t wholeSecondsMagnitude(double seconds, bool& isNegative) {
  isNegative = seconds < 0.0;
  const double size = std::trunc(std::fabs(seconds));
  // 2^63 is exactly representable; anything at or above it saturates.
  constexpr double kLimit = 9223372036854775808.0;
  if (size >= kLimit) {
    // The most negative count is one larger than the most positive one.
    return isNegative ? static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1
                      : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  }
  if (size == 0.0) isNegative = false;  // no "-0:00"
  return static_cast<std::uint64_t>(size);
}

std::vector<Field> fieldsOf(DurationFormatter::Units units, std::uint64_t seconds) {
  switch (units) {
    case DurationFormatter::Units::HoursMinutesSeconds:
      return {{Unit::Hour, seconds / 3600}, {Unit::Minute, seconds % 3600 / 60},
              {Unit::Second, seconds % 60}};
    case DurationFormatter::Units::MinutesSeconds:
      return {{Unit::Minute, seconds / 60}, {Unit::Second, seconds % 60}};
    case DurationFormatter::Units::HoursMinutes:
      return {{Unit::Hour, seconds / 3600}, {Unit::Minute, seconds % 3600 / 60}};
  }
  return {};
}

// Applies the zero-formatting rule of the header to the fields shown.
std::vector<Field> shownFields(std::vector<Field> fields, DurationFormatter::UnitsStyle style,
                               DurationFormatter::ZeroFormatting zeroFormatting) {
  if (zeroFormatting == DurationFormatter::ZeroFormatting::Pad) return fields;
  if (style == DurationFormatter::UnitsStyle::Positional) {
    // Positional text needs at least two fields; only a leading zero hours field goes.
    if (fields.size() == 3 && fields.front().value == 0) fields.erase(fields.begin());
    return fields;
  }
  std::vector<Field> nonZero;
  for (const Field& field : fields)
    if (field.value != 0) nonZero.push_back(field);
  if (nonZero.empty()) nonZero.push_back({fields.back().unit, 0});
  return nonZero;
}

icu::MeasureUnit* createUnit(Unit unit, UErrorCode& status) {
  switch (unit) {
    case Unit::Hour:
      return icu::MeasureUnit::createHour(status);
    case Unit::Minute:
      return icu::MeasureUnit::createMinute(status);
    case Unit::Second:
      return icu::MeasureUnit::createSecond(status);
  }
  return nullptr;
}

}  // namespace

struct DurationFormatter::Impl {
  Units units;
  UnitsStyle style;
  ZeroFormatting zeroFormatting;
  std::optional<Locale> fixedLocale;

  std::mutex mutex;
  // Built on first use and rebuilt when the locale changes; guarded by mutex.
  std::unique_ptr<icu::MeasureFormat> format;
  // The locale's plain and two-digit integers, for padding a positional leading field.
  std::optional<icu::number::LocalizedNumberFormatter> plainInteger;
  std::optional<icu::number::LocalizedNumberFormatter> twoDigitInteger;
  std::optional<Locale> builtLocale;
  // The texts made with the built locale, by whole seconds (the sign goes in front): ICU takes
  // tenths of a millisecond for each text of several units, and the statistics screens ask for
  // the same few again at every drawing. Emptied when the locale changes or it holds kMemoSize.
  static constexpr std::size_t kMemoSize = 4096;
  std::unordered_map<std::uint64_t, std::string> memo;

  bool padsLeadingField() const {
    return style == UnitsStyle::Positional && zeroFormatting == ZeroFormatting::Pad;
  }
};

DurationFormatter::DurationFormatter(Units units, UnitsStyle style, ZeroFormatting zeroFormatting)
    : impl_(std::make_unique<Impl>()) {
  impl_->units = units;
  impl_->style = style;
  impl_->zeroFormatting = zeroFormatting;
}

DurationFormatter::DurationFormatter(DurationFormatter&&) noexcept = default;
DurationFormatter& DurationFormatter::operator=(DurationFormatter&&) noexcept = default;
DurationFormatter::~DurationFormatter() = default;

void DurationFormatter::setLocale(const Locale& locale) {
  std::lock_guard lock(impl_->mutex);
  impl_->fixedLocale = locale;
}

std::optional<std::string> DurationFormatter::string(double seconds) const {
  if (!std::isfinite(seconds)) return std::nullopt;
  bool isNegative = false;
  const std::uint64_t magnitude = wholeSecondsMagnitude(seconds, isNegative);
  const std::vector<Field> fields =
      shownFields(fieldsOf(impl_->units, magnitude), impl_->style, impl_->zeroFormatting);

  std::lock_guard lock(impl_->mutex);
  const Locale locale = impl_->fixedLocale ? *impl_->fixedLocale : Locale::current();
  UErrorCode status = U_ZERO_ERROR;
  if (!impl_->format || impl_->builtLocale != locale) {
    const icu::Locale icuLocale(locale.identifier().c_str());
    impl_->format = std::make_unique<icu::MeasureFormat>(icuLocale, icuWidth(impl_->style), status);
    impl_->plainInteger = icu::number::NumberFormatter::withLocale(icuLocale);
    impl_->twoDigitInteger =
        impl_->plainInteger->integerWidth(icu::number::IntegerWidth::zeroFillTo(2));
    impl_->builtLocale = locale;
    impl_->memo.clear();
    if (U_FAILURE(status)) {
      impl_->format.reset();
      return std::nullopt;
    }
  }
  const std::string sign = isNegative ? "-" : "";
  if (const auto known = impl_->memo.find(magnitude); known != impl_->memo.end()) return sign + known->second;
  std::vector<icu::Measure> measures;
  measures.reserve(fields.size());
  for (const Field& field : fields) {
    // Every field fits a signed 64-bit integer: the magnitude is at most 2^63 seconds.
    measures.emplace_back(icu::Formattable(static_cast<std::int64_t>(field.value)),
                          createUnit(field.unit, status), status);
  }
  icu::UnicodeString text;
  icu::FieldPosition position;
  impl_->format->formatMeasures(measures.data(), static_cast<std::int32_t>(measures.size()), text,
                                position, status);
  if (U_FAILURE(status)) return std::nullopt;
  if (impl_->padsLeadingField() && fields.front().value < 10) {
    // The locale's numeric patterns ("h:mm:ss", "m:ss") pad every field but the leading one.
    // Its digit is the first in the text, so that one is replaced by its two-digit form.
    const auto leading = static_cast<std::int64_t>(fields.front().value);
    const icu::UnicodeString bare = impl_->plainInteger->formatInt(leading, status).toString(status);
    const icu::UnicodeString padded = impl_->twoDigitInteger->formatInt(leading, status).toString(status);
    if (U_FAILURE(status)) return std::nullopt;
    const std::int32_t at = text.indexOf(bare);
    if (at >= 0) text.replace(at, bare.length(), padded);
  }
  std::string result;
  text.toUTF8String(result);
  if (impl_->memo.size() >= Impl::kMemoSize) impl_->memo.clear();
  impl_->memo.emplace(magnitude, result);
  return sign + result;
}

}  // namespace tarn
