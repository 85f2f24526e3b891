/*
 * Checks 64-bit arithmetic that stops at the nearest limit instead of overflowing, its use in
 * sums, and the conversion of doubles.
 */
#include "platform/foundation/SaturatingArithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tarn {
namespace {

TEST(SaturatingArithmetic, StopsAtTheEndsOfTheRange) {
  EXPECT_EQ(saturatingAdd(2, 3), 5);
  EXPECT_EQ(saturatingAdd(kInt64Max, 1), kInt64Max);
  EXPECT_EQ(saturatingAdd(kInt64Min, -1), kInt64Min);
  // Opposite signs cannot overflow: the minimum is one further from zero than the maximum, hence
  // -1.
  EXPECT_EQ(saturatingAdd(kInt64Max, kInt64Min), -1);
  EXPECT_EQ(saturatingSubtract(kInt64Min, 1), kInt64Min);
  // The exact result, 2^63, is one more than the maximum; the same asymmetry makes negating the
  // minimum saturate.
  EXPECT_EQ(saturatingSubtract(0, kInt64Min), kInt64Max);
  EXPECT_EQ(saturatingSubtract(-5, kInt64Max), kInt64Min);
  EXPECT_EQ(saturatingMultiply(kInt64Max / 2, 3), kInt64Max);
  EXPECT_EQ(saturatingMultiply(kInt64Max / 2, -3), kInt64Min);
  EXPECT_EQ(saturatingMultiply(kInt64Min, -1), kInt64Max);
  EXPECT_EQ(saturatingMultiply(-7, 31 * 86400), -7 * 31 * 86400);
  EXPECT_EQ(saturatingNegate(kInt64Min), kInt64Max);
  EXPECT_EQ(saturatingNegate(5), -5);
  // Evaluated by the compiler, so the function must stay usable in constant expressions.
  static_assert(saturatingAdd(kInt64Max, kInt64Max) == kInt64Max);
}

TEST(SaturatingArithmetic, SumsInOrder) {
  EXPECT_EQ(saturatingSum(std::vector<std::int64_t>{}), 0);
  EXPECT_EQ(saturatingSum(std::vector<std::int64_t>{1, 30, 45}), 76);
  // Saturation happens at each step: the second element already hits the limit, and adding 5 stays
  // there.
  EXPECT_EQ(saturatingSum(std::vector<std::int64_t>{kInt64Max, kInt64Max, 5}), kInt64Max);
  EXPECT_EQ(saturatingSum(std::vector<std::int64_t>{kInt64Min, -1}), kInt64Min);
  EXPECT_EQ(saturatingSum(std::vector<int>{1, 2, 3}), 6);
}

TEST(SaturatingArithmetic, ConvertsDoublesTotally) {
  EXPECT_EQ(saturatingInt64(std::nan("")), 0);
  EXPECT_EQ(saturatingInt64(std::numeric_limits<double>::infinity()), kInt64Max);
  EXPECT_EQ(saturatingInt64(-std::numeric_limits<double>::infinity()), kInt64Min);
  // 2^63 is exactly representable as a double but one above the maximum, whereas -2^63 below is
  // the minimum itself.
  EXPECT_EQ(saturatingInt64(9223372036854775808.0), kInt64Max);
  EXPECT_EQ(saturatingInt64(-9223372036854775808.0), kInt64Min);
  EXPECT_EQ(saturatingInt64(1e300), kInt64Max);
  // The fraction is cut toward zero, so -2.9 gives -2, not -3.
  EXPECT_EQ(saturatingInt64(-2.9), -2);
  EXPECT_EQ(saturatingInt64(119.99), 119);
}

}  // namespace
}  // namespace tarn
