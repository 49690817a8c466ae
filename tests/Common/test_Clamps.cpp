/*
 * Pins down how the clamps treat their edges: both bounds are inclusive, the upper bound wins when
 * the bounds are crossed, and NaN still yields a bound.
 */
#include "Clamps.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace {

TEST(Clamps, ClampInt) {
  const int cases[][4] = {
      // value, lo, hi, expected
      {5, 1, 3, 3},  {-2, 1, 3, 1}, {2, 5, 3, 3},  // lo > hi gives hi
      {2, 1, 3, 2},  {1, 1, 3, 1},  {3, 1, 3, 3},
      {INT_MIN, 0, 10, 0}, {INT_MAX, 0, 10, 10},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ClampInt(c[0], c[1], c[2]), c[3]) << c[0] << " in " << c[1] << ".." << c[2];
}

TEST(Clamps, ClampRealKeepsExtendedPrecision) {
  const TKvR justAboveOne = 1.0L + std::numeric_limits<TKvR>::epsilon();  // not a double
  // Passing through double anywhere would round the value to 1 and fail this comparison.
  EXPECT_EQ(ClampReal(justAboveOne, 0, 2), justAboveOne);
  EXPECT_EQ(ClampReal(-0.5L, 0, 1), 0.0L);
  EXPECT_EQ(ClampReal(400, 0, 360), 360.0L);
  EXPECT_EQ(ClampReal(2, 5, 3), 3.0L);
  EXPECT_EQ(ClampReal(std::numeric_limits<TKvR>::infinity(), 0, 1), 1.0L);
}

// NaN gives what a value below lo gives: 0 in 0..360, and 3 for the crossed bounds 5 and 3, where
// hi wins.
TEST(Clamps, ClampRealOfNaNIsABound) {
  const TKvR nan = std::numeric_limits<TKvR>::quiet_NaN();
  EXPECT_EQ(ClampReal(nan, 0, 360), 0.0L);
  EXPECT_EQ(ClampReal(nan, 5, 3), 3.0L);
}

TEST(Clamps, IntInRange) {
  EXPECT_TRUE(IntInRange(3, 3, 3));
  EXPECT_FALSE(IntInRange(4, 1, 3));
  EXPECT_FALSE(IntInRange(0, 1, 3));
  EXPECT_TRUE(IntInRange(1, 1, 3));
  EXPECT_FALSE(IntInRange(2, 3, 1));  // empty range
}

}  // namespace
