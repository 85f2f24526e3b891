// SaturatingArithmetic: signed 64-bit arithmetic that stops at the ends of the range instead of
// overflowing, for sums and products of counts read from stored data (minutes of practice,
// seconds, day and month counts), where an absurd stored value must give an absurd but defined
// answer, never undefined behaviour. Header-only; any thread.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tarn {

inline constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
inline constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

/// a + b, or the nearer end of the range when the sum does not fit.
constexpr std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kInt64Max : kInt64Min;
  return sum;
}

/// a - b, or the nearer end of the range.
constexpr std::int64_t saturatingSubtract(std::int64_t a, std::int64_t b) {
  std::int64_t difference = 0;
  if (__builtin_sub_overflow(a, b, &difference)) return b < 0 ? kInt64Max : kInt64Min;
  return difference;
}

/// a × b, or the end of the range on the side of the true product's sign.
constexpr std::int64_t saturatingMultiply(std::int64_t a, std::int64_t b) {
  std::int64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return (a < 0) != (b < 0) ? kInt64Min : kInt64Max;
  return product;
}

/// -a; the negation of the most negative value is the most positive one.
constexpr std::int64_t saturatingNegate(std::int64_t a) { return saturatingSubtract(0, a); }

/// The sum of `values` (any range of signed integers), saturating at each step. Once an end of
/// the range is reached, later terms can move the sum back inside it: the result is that of
/// adding in order, which for sums of non-negative counts is the saturated total.
template <typename Range>
constexpr std::int64_t saturatingSum(const Range& values) {
  std::int64_t total = 0;
  for (const auto value : values) total = saturatingAdd(total, static_cast<std::int64_t>(value));
  return total;
}

/// `value` truncated toward zero into the signed 64-bit range, saturating at its ends; NaN gives 0.
inline std::int64_t saturatingInt64(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exactly representable as a double; the range's upper end is not.
  if (value >= 9223372036854775808.0) return kInt64Max;
  if (value <= -9223372036854775808.0) return kInt64Min;
  return static_cast<std::int64_t>(value);
}

}  // namespace tarn
