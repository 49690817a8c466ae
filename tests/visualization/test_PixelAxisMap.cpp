// The axis map must give exactly the pixel indices of the literal extended-precision
// conversion: ties, points just outside the frame, special values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "PixelAxisMap.h"

namespace {

// One view along one axis: the world interval from Min to Max, split into N pixels.
struct AxisCase {
  TKvR Min, Max;
  int N;
};

// The views range from whole-unit pixels with exact ties to extremes: near 1e6 doubles lie about
// 1.2e-10 apart, so a pixel of 3e-7 / 579 spans only four or five of them.
const AxisCase kAxes[] = {
    {-8, 8, 16},        {-1.5L, 1.5L, 1104},       {-10, 10, 400},
    {-0.3L, 2.7L, 997}, {1e6L, 1e6L + 3e-7L, 579}, {-1e-300L, 3e-300L, 7},
    {0.1L, 0.7L, 1},
};

}  // namespace

TEST(FastPath, AxisMapEqualsTheLiteralConversion) {
  // The generator carries on from one axis to the next, so reordering kAxes changes the random
  // values each one gets.
  std::mt19937_64 Random(12345);
  for (const AxisCase& A : kAxes) {
    // Origin is the fraction of the extent at which world 0 lies: 8 / 16 = 0.5 for the first view.
    const TKvR Extent = A.Max - A.Min, Origin = -A.Min / Extent;
    TPixelAxisMap Map;
    Map.Prepare(Extent, Origin, A.N);
    ASSERT_TRUE(Map.Usable());
    std::vector<double> Values = {0.0,
                                  -0.0,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::denorm_min(),
                                  1e308,
                                  -1e308};
    for (int K = -2; K <= A.N + 2; ++K) {
      // Pixel edges and centres, ties included, and their neighbours.
      for (TKvR F : {TKvR(-0.5), TKvR(0), TKvR(0.5)}) {
        // In the first view K = 8 and F = 0.5 give V = 0.5, at position 8.5, a tie.
        const double V = static_cast<double>(A.Min + (K + F) * Extent / A.N);
        Values.push_back(V);
        Values.push_back(std::nextafter(V, 1e308));
        Values.push_back(std::nextafter(V, -1e308));
      }
      if (K >= 0 && K <= A.N) {
        const double T = Map.Threshold(K);
        // A step misplaced by a single double shows up here.
        Values.push_back(T);
        Values.push_back(std::nextafter(T, -1e308));
      }
    }
    // Two thirds of this range lie outside the view.
    std::uniform_real_distribution<double> Near(static_cast<double>(A.Min - Extent),
                                                static_cast<double>(A.Max + Extent));
    for (int I = 0; I < 20000; ++I) Values.push_back(Near(Random));
    for (double V : Values)
      ASSERT_EQ(Map.Map(V), PixelIndex(V, Extent, Origin, A.N))
          << "view [" << double(A.Min) << ", " << double(A.Max) << "] N " << A.N << " V " << V;
  }
}

TEST(FastPath, AxisMapRefusesViewsItCannotMap) {
  TPixelAxisMap Map;
  Map.Prepare(0, 0, 10);
  EXPECT_FALSE(Map.Usable());
  Map.Prepare(-1, 0, 10);
  EXPECT_FALSE(Map.Usable());
  Map.Prepare(1, std::numeric_limits<TKvR>::infinity(), 10);
  EXPECT_FALSE(Map.Usable());
  // Extent and origin are fine here; the zero pixel count alone must cause the refusal.
  Map.Prepare(1, 0, 0);
  EXPECT_FALSE(Map.Usable());
}
