#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "GridIndicators.h"
#include "Indicators.h"
#include "OrbitGrid.h"
#include "PeriodicOrbits.h"

using namespace Analysis;

namespace {

const double kAlpha = std::acos(0.24);  // O elliptic, rotation ≈ 0.2114; a period-5 chain
// Starts on the x axis at this angle: on an invariant circle, in the period-5 chain, in the
// chaotic sea (bounded for more than 20000 steps).
constexpr double kCircle = 0.3, kChain = 0.6, kChaos = 0.8;

double H(double alpha, bool y) {
  const double t = std::tan(alpha / 2);
  return y ? 2 * t * t : 2 * t;
}

double Value(EIndicator indicator, int steps, double x, double y = 0) {
  return ComputeIndicator(indicator, kAlpha, steps, x, y);
}

}  // namespace

TEST(Indicators, NamesReadBack) {
  for (EIndicator i : {EIndicator::Fli, EIndicator::Megno, EIndicator::Digits, EIndicator::Rotation,
                       EIndicator::Escape})
    EXPECT_EQ(IndicatorFromName(IndicatorName(i)), i);
  EXPECT_FALSE(IndicatorFromName("FLI").has_value());
  EXPECT_FALSE(IndicatorFromName("").has_value());
  EXPECT_FALSE(IndicatorFromName("random").has_value());
}

TEST(Indicators, MegnoTendsToTwoOnCirclesAndToZeroAtAnEllipticPoint) {
  EXPECT_NEAR(Value(EIndicator::Megno, 10000, kCircle), 2, 0.05);
  EXPECT_NEAR(Value(EIndicator::Megno, 10000, 0, 0), 0, 1e-12);  // O: DT is a rotation
  EXPECT_GT(Value(EIndicator::Megno, 10000, kChaos), 10);        // grows like σn/2
}

TEST(Indicators, FliGrowsLikeNLnLambdaAtHAndLikeLnNOnCircles) {
  for (double alpha : {kAlpha, std::numbers::pi / 2}) {
    SCOPED_TRACE(alpha);
    const double c = std::cos(alpha);
    const double lnLambda = std::log(2 - c + std::sqrt((2 - c) * (2 - c) - 1));
    const double f10 =
        ComputeIndicator(EIndicator::Fli, alpha, 10, H(alpha, false), H(alpha, true));
    const double f20 =
        ComputeIndicator(EIndicator::Fli, alpha, 20, H(alpha, false), H(alpha, true));
    EXPECT_NEAR(f20 - f10, 10 * lnLambda, 1e-3);
  }
  const double slope =
      (Value(EIndicator::Fli, 100000, kCircle) - Value(EIndicator::Fli, 1000, kCircle)) /
      std::log(100.0);
  EXPECT_NEAR(slope, 1, 0.15);
  EXPECT_GT(Value(EIndicator::Fli, 10000, kChaos), 50);
}

TEST(Indicators, RotationNumberIsAlphaOver2PiNearOAndPOverQOnAChain) {
  EXPECT_NEAR(Value(EIndicator::Rotation, 10000, 1e-3), kAlpha / (2 * std::numbers::pi), 1e-6);
  EXPECT_NEAR(Value(EIndicator::Rotation, 10000, kChain), 0.2, 1e-9);
  EXPECT_TRUE(std::isnan(Value(EIndicator::Rotation, 10000, 0, 0)));
}

TEST(Indicators, BirkhoffDigitsAreHighOnCirclesAndLowInTheChaoticSea) {
  EXPECT_GE(Value(EIndicator::Digits, 10000, kCircle), 10);
  EXPECT_LT(Value(EIndicator::Digits, 10000, kChaos), 5);
}

TEST(Indicators, EscapeTimeAndNaNForWhatIsUndefined) {
  EXPECT_EQ(Value(EIndicator::Escape, 100, 0.85), 61);
  EXPECT_TRUE(std::isnan(Value(EIndicator::Escape, 1000, kCircle)));  // stays
  for (EIndicator i :
       {EIndicator::Fli, EIndicator::Megno, EIndicator::Digits, EIndicator::Rotation})
    EXPECT_TRUE(std::isnan(Value(i, 1000, 0.85))) << IndicatorName(i);
  EXPECT_TRUE(std::isnan(Value(EIndicator::Fli, 0, kCircle)));
}

// A value depends on its own orbit only: alone, in a batch, at any place of the batch.
TEST(Indicators, AValueDoesNotDependOnTheBatch) {
  std::vector<double> x, y;
  for (int k = 0; k < 21; ++k) {
    x.push_back(-0.9 + 0.09 * k);
    y.push_back(0.05 * k - 0.4);
  }
  for (EIndicator i : {EIndicator::Fli, EIndicator::Megno, EIndicator::Digits, EIndicator::Rotation,
                       EIndicator::Escape}) {
    std::vector<double> all(x.size());
    ComputeIndicators(i, kAlpha, 500, x.data(), y.data(), all.data(), x.size());
    for (std::size_t k = 0; k < x.size(); ++k) {
      const double alone = ComputeIndicator(i, kAlpha, 500, x[k], y[k]);
      EXPECT_EQ(0, std::memcmp(&alone, &all[k], sizeof alone)) << IndicatorName(i) << " " << k;
    }
  }
}

// The indicators step on the widest vectors the processor has (AVX2 where it can); their values
// are those of the SSE2 path, bit for bit: whole-step and partial rounds, escapes at every step,
// rescales of the tangent vector (chaotic orbits over 1000 steps), lanes refilled from lists
// longer and shorter than the lanes, the angle increments of the rotation number and the
// Birkhoff digits in every quadrant.
TEST(Indicators, WidestVectorsGiveTheBitsOfSse2) {
  std::vector<double> x, y;
  for (int j = 0; j < 23; ++j)
    for (int i = 0; i < 41; ++i) {
      x.push_back(-1.5 + 3.0 * i / 40);
      y.push_back(-0.8 + 1.6 * j / 22);
    }
  x.push_back(H(kAlpha, false));
  y.push_back(H(kAlpha, true));
  for (EIndicator indicator :
       {EIndicator::Fli, EIndicator::Escape, EIndicator::Rotation, EIndicator::Digits})
    for (double alpha : {kAlpha, std::numbers::pi / 2, 2.5})
      for (int steps : {1, 63, 65, 1000})
        for (std::size_t count : {std::size_t(1), std::size_t(7), std::size_t(13), x.size()}) {
          std::vector<double> widest(count), sse2(count);
          ComputeIndicators(indicator, alpha, steps, x.data(), y.data(), widest.data(), count);
          ComputeIndicators(indicator, alpha, steps, x.data(), y.data(), sse2.data(), count,
                            EIndicatorVectors::Sse2);
          ASSERT_EQ(0, std::memcmp(widest.data(), sse2.data(), count * sizeof(double)))
              << IndicatorName(indicator) << ", alpha " << alpha << ", " << steps << " steps, "
              << count << " orbits";
        }
}

TEST(IndicatorField, PassesGoCoarseToFineAndEndAtThePixelsOwnValues) {
  TFieldRequest request;
  request.Indicator = EIndicator::Fli;
  request.Alpha = kAlpha;
  request.Steps = 200;
  request.Width = 37;
  request.Height = 21;
  request.XMin = -1.5;
  request.XMax = 1.5;
  request.YMin = -0.8;
  request.YMax = 0.8;
  TField field;
  std::vector<int> strides;
  std::vector<TField> after;
  ASSERT_TRUE(ComputeField(request, field, nullptr, [&](int stride) {
    strides.push_back(stride);
    after.push_back(field);
  }));
  EXPECT_EQ(strides, (std::vector<int>{16, 4, 1}));
  ASSERT_EQ(field.Values.size(), 37u * 21u);
  // Row 0 is the top; pixel centres are the starts.
  for (int j : {0, 7, 20})
    for (int i : {0, 18, 36}) {
      const double x = static_cast<double>(-1.5L + (i + 0.5L) * (3.0L / 37));
      const double y = static_cast<double>(0.8L - (j + 0.5L) * (1.6L / 21));
      const float expected =
          static_cast<float>(ComputeIndicator(EIndicator::Fli, kAlpha, 200, x, y));
      const float got = field.Values[j * 37 + i];
      EXPECT_TRUE(std::memcmp(&expected, &got, sizeof got) == 0) << i << "," << j;
    }
  // After the coarse pass each pixel shows its 16-block's corner, after the next its 4-block's.
  const auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  EXPECT_TRUE(same(after[0].Values[5 * 37 + 20], field.Values[0 * 37 + 16]));
  EXPECT_TRUE(same(after[0].Values[20 * 37 + 36], field.Values[16 * 37 + 32]));
  EXPECT_TRUE(same(after[1].Values[7 * 37 + 10], field.Values[4 * 37 + 8]));
  EXPECT_FALSE(std::isnan(field.Values[10 * 37 + 18]));  // near O: bounded
}

TEST(IndicatorField, OneAndTwoThreadsGiveTheSameBits) {
  for (EIndicator i : {EIndicator::Fli, EIndicator::Digits}) {
    TFieldRequest request;
    request.Indicator = i;
    request.Alpha = kAlpha;
    request.Steps = 300;
    request.Width = 64;
    request.Height = 40;
    TField one, two;
    request.Threads = 1;
    ComputeField(request, one);
    request.Threads = 2;
    ComputeField(request, two);
    ASSERT_EQ(one.Values.size(), two.Values.size());
    EXPECT_EQ(0,
              std::memcmp(one.Values.data(), two.Values.data(), one.Values.size() * sizeof(float)));
  }
}

TEST(IndicatorField, AStopEndsItAndAnEmptyFieldIsDone) {
  std::atomic<bool> stop{true};
  TFieldRequest request;
  request.Width = 100;
  request.Height = 100;
  TField field;
  EXPECT_FALSE(ComputeField(request, field, &stop));
  request.Width = 0;
  EXPECT_TRUE(ComputeField(request, field));
  EXPECT_TRUE(field.Values.empty());
}

// The elliptic periodic orbits the search finds (a hyperbolic one leaves its point in double
// precision): MEGNO tends to 0 there, and the rotation number is the orbit's p/q.
TEST(Indicators, AtTheEllipticPointsOfTheSearch) {
  const TMap map(kAlpha);
  TOrbitSearch search;
  search.PeriodMin = 5;
  search.PeriodMax = 7;
  int checked = 0;
  for (const TPeriodicOrbit& orbit : FindSymmetricOrbits(map, search).Orbits) {
    if (orbit.RotationQ == 0 || orbit.Kind != EOrbitKind::Elliptic) continue;
    const double x = static_cast<double>(orbit.Points[0].X);
    const double y = static_cast<double>(orbit.Points[0].Y);
    SCOPED_TRACE(testing::Message() << orbit.RotationP << "/" << orbit.RotationQ);
    EXPECT_NEAR(Value(EIndicator::Rotation, 2000, x, y),
                static_cast<double>(orbit.RotationP) / orbit.RotationQ, 1e-9);
    EXPECT_NEAR(Value(EIndicator::Megno, 20000, x, y), 0, 0.05);
    ++checked;
  }
  EXPECT_GE(checked, 1);  // the 1/5 chain; the others of these periods lie outside the circles
}

// The grid's values are each start's own: the same on one thread as on several, and none at
// all once stopped.
TEST(GridIndicators, AreTheSameOnAnyNumberOfThreadsAndNoneWhenStopped) {
  const double alpha = 1.3;
  for (EIndicator indicator : {EIndicator::Fli, EIndicator::Escape}) {
    const std::optional<std::vector<double>> one = GridIndicators(indicator, alpha, 40, 1, nullptr);
    const std::optional<std::vector<double>> three =
        GridIndicators(indicator, alpha, 40, 3, nullptr);
    ASSERT_TRUE(one && three);
    ASSERT_EQ(one->size(), std::size_t(TOrbitGrid::Cells));
    ASSERT_EQ(three->size(), one->size());
    EXPECT_EQ(std::memcmp(one->data(), three->data(), one->size() * sizeof(double)), 0);
  }
  const std::atomic<bool> stop{true};
  EXPECT_FALSE(GridIndicators(EIndicator::Fli, alpha, 40, 2, &stop));
}
