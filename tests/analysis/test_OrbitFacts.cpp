#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "HenonMap.h"
#include "Indicators.h"
#include "OrbitFacts.h"
#include "PeriodicOrbits.h"

using namespace Analysis;

namespace {

const double kAlpha = std::acos(0.24);  // O elliptic; a period-5 chain about x = 0.6
constexpr int kLength = 5000;

TOrbitFacts Facts(double x, double y, int length = kLength, double alpha = kAlpha) {
  const std::optional<TOrbitFacts> facts = ComputeOrbitFacts(alpha, x, y, length);
  EXPECT_TRUE(facts.has_value());
  return facts.value_or(TOrbitFacts{});
}

// Equal, or both NaN.
bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

TEST(OrbitFacts, NearOTheOrbitWindsWithRotationNumberAlphaOver2Pi) {
  const TOrbitFacts f = Facts(1e-3, 0);
  EXPECT_EQ(f.X, 1e-3);
  EXPECT_EQ(f.Length, kLength);
  EXPECT_EQ(f.EscapeStep, 0);
  EXPECT_EQ(f.Period, 0);
  EXPECT_TRUE(f.Winds);
  EXPECT_NEAR(f.RotationNumber, kAlpha / (2 * std::numbers::pi), 1e-6);
  // At the opposite angle the orbit turns the other way round.
  const TOrbitFacts back = Facts(1e-3, 0, kLength, -kAlpha);
  EXPECT_TRUE(back.Winds);
  EXPECT_NEAR(back.RotationNumber, -kAlpha / (2 * std::numbers::pi), 1e-6);
}

TEST(OrbitFacts, FixedPointsArePeriodOneAndDoNotWind) {
  for (const TPeriodicOrbit& fixed : FixedPoints(TMap(kAlpha))) {
    const double x = static_cast<double>(fixed.Points[0].X),
                 y = static_cast<double>(fixed.Points[0].Y);
    SCOPED_TRACE(x);
    const TOrbitFacts f = Facts(x, y, 50);  // H's rounding grows past 1e-12 after some steps
    EXPECT_EQ(f.Period, 1);
    EXPECT_FALSE(f.Winds);
    EXPECT_TRUE(std::isnan(f.RotationNumber));
  }
}

TEST(OrbitFacts, PointsOfSymmetricOrbitsReportTheirMinimalPeriodAndWinding) {
  // At cos α = −0.5 the period-3 orbit of the strong resonance goes to and fro: no net turn.
  bool sawNoWinding = false;
  for (double c : {0.24, -0.5}) {
    const double alpha = std::acos(c);
    TOrbitSearch search;
    search.PeriodMin = 2;
    search.PeriodMax = 7;
    search.Threads = 1;
    const TOrbitSearchResult found = FindSymmetricOrbits(TMap(alpha), search);
    ASSERT_GE(found.Orbits.size(), 5u);
    for (const TPeriodicOrbit& orbit : found.Orbits) {
      const double x = static_cast<double>(orbit.Points[0].X),
                   y = static_cast<double>(orbit.Points[0].Y);
      SCOPED_TRACE(testing::Message()
                   << "cos α " << c << ", period " << orbit.Period << " at " << x << ", " << y);
      // Three periods: a multiple of the period is not taken for it, and hyperbolic points,
      // whose rounding to double grows like λ^k, still close to 1e-12.
      const TOrbitFacts f = Facts(x, y, 3 * orbit.Period, alpha);
      EXPECT_EQ(f.Period, orbit.Period);
      EXPECT_EQ(f.Winds, orbit.RotationQ != 0);
      sawNoWinding = sawNoWinding || !f.Winds;
      // The period is not seen in an orbit shorter than it.
      EXPECT_EQ(Facts(x, y, orbit.Period - 1, alpha).Period, 0);
      if (orbit.Kind == EOrbitKind::Elliptic && orbit.RotationQ != 0) {
        EXPECT_NEAR(Facts(x, y, kLength, alpha).RotationNumber,
                    static_cast<double>(orbit.RotationNumber), 1e-9);
      }
    }
  }
  EXPECT_TRUE(sawNoWinding);
}

TEST(OrbitFacts, EscapeStepIsWhereTheOrbitComputationStops) {
  // Escaping starts (the last one leaves at the first step) and one that stays.
  for (double x : {0.85, 1.2, 3.0, 150.0}) {
    SCOPED_TRACE(x);
    SetAngle(kAlpha);
    TKvSet orbit;
    ComputeOrbit({x, 0}, kLength, 0, orbit);
    const auto stored = static_cast<int>(orbit.RealVectors.size());
    ASSERT_LT(stored, kLength);
    const TOrbitFacts f = Facts(x, 0);
    EXPECT_EQ(f.EscapeStep, stored + 1);
    EXPECT_FALSE(f.Winds);
    EXPECT_TRUE(std::isnan(f.Fli));
    // An orbit stopped before its escape does not escape.
    EXPECT_EQ(Facts(x, 0, stored).EscapeStep, 0);
  }
  SetAngle(std::numbers::pi / 2);
  EXPECT_EQ(Facts(0.3, 0).EscapeStep, 0);
}

TEST(OrbitFacts, FliAndDigitsAreTheIndicatorsOverTheOrbitsLengthCapped) {
  struct TCase {
    double X;
    int Length, Steps;
  } cases[] = {{0.3, 5000, 5000},
               {0.8, 3000, 3000},
               {0.3, 0, 0},
               {0.3, MaxIndicatorSteps + 10, MaxIndicatorSteps}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << " over " << c.Length);
    const TOrbitFacts f = Facts(c.X, 0, c.Length);
    EXPECT_EQ(f.IndicatorSteps, c.Steps);
    const double fli = ComputeIndicator(EIndicator::Fli, kAlpha, c.Steps, c.X, 0);
    const double digits = ComputeIndicator(EIndicator::Digits, kAlpha, c.Steps, c.X, 0);
    EXPECT_PRED2(Same, f.Fli, fli);
    EXPECT_PRED2(Same, f.Digits, digits);
  }
}

TEST(OrbitFacts, AStopEndsTheComputation) {
  const std::atomic<bool> stop{true};
  EXPECT_FALSE(ComputeOrbitFacts(kAlpha, 0.3, 0, 10000, &stop).has_value());
}
