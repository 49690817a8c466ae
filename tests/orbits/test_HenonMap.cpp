// The map, its escape test, the angle state and the orbit generators.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "HenonKernel.h"
#include "HenonMap.h"
#include "OrbitBatch.h"
#include "OrbitTestSupport.h"

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const TMapPoint kMarker{-1000, -1000};

bool Same(TMapPoint A, TMapPoint B) {
  return std::memcmp(&A.X, &B.X, sizeof(double)) == 0 && std::memcmp(&A.Y, &B.Y, sizeof(double)) == 0;
}

// The escape test as written: r = m·√(1 + (n/m)²) in extended precision, r = m when n = 0,
// escape when r > 100; a NaN coordinate gives r = NaN, which does not escape.
bool ReferenceEscapes(double X, double Y) {
  const TKvR ax = std::fabs(static_cast<TKvR>(X)), ay = std::fabs(static_cast<TKvR>(Y));
  if (std::isnan(ax) || std::isnan(ay)) return false;
  const TKvR m = std::max(ax, ay), n = std::min(ax, ay);
  const TKvR r = n == 0 ? m : m * std::sqrt(1 + (n / m) * (n / m));
  return r > 100;
}

std::vector<TKvRArray> Entries(const TKvSet& S) {
  std::vector<TKvRArray> result;
  for (std::size_t i = 0; i < S.RealVectors.size(); ++i) result.push_back(S.RealVectors.Get(i));
  return result;
}

}  // namespace

TEST(HenonAngle, StartsAtTheDoubleNearestHalfPi) {
  EXPECT_EQ(GetAngle(), kHalfPi);
  // sin α = 1 and cos α ≈ 6.1e-17, not 0: the image of (1, 0) is (1, 1 − cos α) and 1 − 6.1e-17
  // rounds to the double below 1.
  EXPECT_TRUE(Same(HenonStep({1, 0}), TMapPoint{1, std::nextafter(1.0, 0.0)}));
  // (0.5, 0.25) has w = 0, so x' is the cosine term alone.
  const TMapPoint q = HenonStep({0.5, 0.25});
  EXPECT_NEAR(q.X, 6.123233995736766e-17 / 2, 1e-30);
  EXPECT_EQ(q.Y, 0.5);
}

TEST(HenonAngle, QuarterTurnMapsToMinusShearedYAndX) {
  const TMapPoint starts[] = {{0.3, -0.7}, {-0.9, 0.1}, {0.25, 0.8}};
  for (TMapPoint p : starts) {
    const TMapPoint q = HenonStep(p);
    EXPECT_NEAR(q.X, -(p.Y - p.X * p.X), 1e-15);
    EXPECT_NEAR(q.Y, p.X, 1e-15);
  }
}

TEST(HenonAngle, SetAngleIsReadBackAndUsesTheExtendedSine) {
  TAngleScope angle(kPi);
  EXPECT_EQ(GetAngle(), kPi);
  // At α = π (the double), sin α ≈ 1.2246e-16 and cos α = −1: (0, 1) ↦ (−sin α, −1).
  const TMapPoint q = HenonStep({0, 1});
  EXPECT_NEAR(q.X, -1.2246467991473532e-16, 1e-30);
  EXPECT_EQ(q.Y, -1);
}

TEST(HenonAngle, StepsNeverMixTwoAngles) {
  const double a1 = 0.3, a2 = 2.1;
  const TMapPoint p{0.7, -0.4};
  TMapPoint r1, r2;
  {
    TAngleScope angle(a1);
    r1 = HenonStep(p);
    SetAngle(a2);
    r2 = HenonStep(p);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
      for (int k = 0; !stop.load(); ++k) SetAngle(k % 2 ? a1 : a2);
    });
    int mixed = 0;
    for (int k = 0; k < 100000; ++k) {
      const TMapPoint q = HenonStep(p);
      if (!Same(q, r1) && !Same(q, r2)) ++mixed;
    }
    stop.store(true);
    writer.join();
    EXPECT_EQ(mixed, 0);
  }
}

// ---- Escape test ------------------------------------------------------------------

TEST(HenonEscape, CheapTestAgreesWithTheNormForEveryKindOfValue) {
  std::vector<double> edgeValues = {0.0, 5e-324, 1e-300, 1.0, 60.0, 69.99999999999999, 70.0,
                                  std::nextafter(70.0, kInf), 70.71067811865475, 70.71067811865476,
                                  80.0, 99.99999999999999, 100.0, std::nextafter(100.0, kInf),
                                  1e10, 1e300, std::numeric_limits<double>::max(), kInf, kNaN};
  std::vector<std::pair<double, double>> pairs;
  for (double a : edgeValues)
    for (double b : edgeValues)
      for (int signs = 0; signs < 4; ++signs) pairs.push_back({signs & 1 ? -a : a, signs & 2 ? -b : b});

  std::mt19937_64 rng(12345);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int k = 0; k < 200000; ++k) {
    // Points around the circle of radius 100, a few units in the last place off.
    const double theta = unit(rng) * 2 * kPi;
    double x = 100 * std::cos(theta), y = 100 * std::sin(theta);
    for (int u = static_cast<int>(rng() % 7) - 3; u != 0; u += u > 0 ? -1 : 1) x = std::nextafter(x, u > 0 ? kInf : -kInf);
    for (int u = static_cast<int>(rng() % 7) - 3; u != 0; u += u > 0 ? -1 : 1) y = std::nextafter(y, u > 0 ? kInf : -kInf);
    pairs.push_back({x, y});
    // The band between the two cheap answers, and the plane at large.
    const double m = 69 + 32 * unit(rng);
    pairs.push_back({m, m * unit(rng)});
    pairs.push_back({-m * unit(rng), m});
    pairs.push_back({(unit(rng) - 0.5) * 400, (unit(rng) - 0.5) * 400});
  }
  int disagreements = 0;
  for (const auto& [x, y] : pairs)
    if (HenonKernel::Escapes(x, y) != ReferenceEscapes(x, y)) ++disagreements;
  EXPECT_EQ(disagreements, 0);

  // Exactly 100 stays, NaN stays, both infinite stays (r = ∞·√(1 + NaN)), one infinite escapes.
  struct Case {
    double X, Y;
    bool Escapes;
  } cases[] = {{60, 80, false},    {-80, 60, false},    {100, 0, false},
               {0, -100, false},   {std::nextafter(100.0, kInf), 0, true},
               {kNaN, 0, false},   {0, kNaN, false},    {kNaN, 1e6, false},
               {1e6, kNaN, false}, {kInf, kInf, false}, {-kInf, kNaN, false},
               {kInf, 0, true},    {-kInf, 5, true},    {1e300, 1e300, true}};
  for (const Case& c : cases) EXPECT_EQ(HenonKernel::Escapes(c.X, c.Y), c.Escapes) << c.X << ", " << c.Y;
}

TEST(HenonEscape, StepKeepsDistanceExactlyHundredAndMarksFartherResults) {
  // At α = 0 the step is the shear alone: (x, y) ↦ (x, y − x²).
  TAngleScope angle(0);
  struct Case {
    TMapPoint Start, Image;
  } cases[] = {
      {{60, 3680}, {60, 80}},                          // distance exactly 100
      {{0, 100}, {0, 100}},                            // on the circle, n = 0
      {{-100, 10000}, {-100, 0}},
      {{0, std::nextafter(100.0, kInf)}, kMarker},     // one ulp outside
      {{60, std::nextafter(3680.0, kInf)}, kMarker},
      {{0, 250}, kMarker},
  };
  for (const Case& c : cases) {
    const TMapPoint q = HenonStep(c.Start);
    EXPECT_TRUE(Same(q, c.Image)) << c.Start.X << ", " << c.Start.Y << " -> " << q.X << ", " << q.Y;
  }
  const TMapPoint q = HenonStep({0, kNaN});
  EXPECT_TRUE(std::isnan(q.X) && std::isnan(q.Y));
}

// ---- Generators -------------------------------------------------------------------

TEST(HenonOrbit, FixedPointRepeatsAndOtherFieldsStay) {
  TKvSet s;
  s.Name = u"keep";
  s.Reals = {2.5};
  ComputeOrbit({0, 0}, 5, 0x123456, s);
  EXPECT_EQ(Entries(s), std::vector<TKvRArray>(5, TKvRArray{0, 0, 0x123456}));
  EXPECT_EQ(s.Name, u"keep");
  EXPECT_EQ(s.Reals, std::vector<TKvR>{2.5});
}

TEST(HenonOrbit, LengthZeroLeavesTheListEmpty) {
  TKvSet s;
  s.RealVectors.push_back({1, 2, 3});
  ComputeOrbit({0.1, 0.2}, 0, 7, s);
  EXPECT_TRUE(s.RealVectors.empty());
  s.RealVectors.push_back({1, 2, 3});
  ComputeOrbitClipped({0.1, 0.2}, 0, 7, {-1, 1}, {1, -1}, s);
  EXPECT_TRUE(s.RealVectors.empty());
}

TEST(HenonOrbit, StoresImagesNotTheStart) {
  TKvSet s;
  ComputeOrbit({-1, -1}, 3, 9, s);
  TMapPoint p{-1, -1};
  ASSERT_EQ(s.RealVectors.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    p = HenonStep(p);
    EXPECT_EQ(s.RealVectors.Get(i), (TKvRArray{p.X, p.Y, 9}));
  }
}

// The escape marker ends the orbit; it is not a point of it, so it is never stored (nor drawn).
TEST(HenonOrbit, EscapingOrbitEndsBeforeTheMarker) {
  // At π/2: (0, −20) ↦ (20, ≈0) ↦ (400, …), which escapes.
  TKvSet s;
  ComputeOrbit({0, -20}, 10, 0xABCDEF, s);
  ASSERT_EQ(s.RealVectors.size(), 1u);
  EXPECT_EQ(s.RealVectors.Element(0, 0), 20);
  EXPECT_NEAR(static_cast<double>(s.RealVectors.Element(0, 1)), 0, 1e-14);
  EXPECT_EQ(s.RealVectors.Element(0, 2), 0xABCDEF);
}

TEST(HenonOrbit, ClippedOrbitKeepsWhatLiesInTheRectangleAndStopsAtEscape) {
  struct Case {
    TMapPoint TopLeft, BottomRight;
    std::size_t Kept;
  } cases[] = {
      {{-50, 50}, {50, -50}, 1},          // the first image only
      {{-2000, 2000}, {2000, -2000}, 1},  // the marker lies inside and is no point either
      {{-1000, 10}, {10, -1000}, 0},      // TopLeft.X = −1000 is a rectangle like any other
      {{21, 50}, {50, -50}, 0},
  };
  for (const Case& c : cases) {
    TKvSet s;
    ComputeOrbitClipped({0, -20}, 10, 5, c.TopLeft, c.BottomRight, s);
    ASSERT_EQ(s.RealVectors.size(), c.Kept) << c.TopLeft.X;
    if (c.Kept > 0) {
      EXPECT_EQ(s.RealVectors.Element(0, 0), 20) << c.TopLeft.X;
    }
  }
}

TEST(HenonOrbit, ClipBordersAreInclusive) {
  const double up = std::nextafter(0.0, 1.0), down = std::nextafter(0.0, -1.0);
  struct Case {
    TMapPoint TopLeft, BottomRight;
    std::size_t Kept;
  } cases[] = {
      {{0, 0}, {0, 0}, 4},          // the fixed point on all four borders
      {{up, 0}, {1, -1}, 0},        // xmin above it
      {{-1, 0}, {down, -1}, 0},     // xmax below it
      {{-1, down}, {1, -1}, 0},     // ymax below it
      {{-1, 1}, {1, up}, 0},        // ymin above it
  };
  for (const Case& c : cases) {
    TKvSet s;
    ComputeOrbitClipped({0, 0}, 4, 1, c.TopLeft, c.BottomRight, s);
    EXPECT_EQ(s.RealVectors.size(), c.Kept);
  }
}

TEST(HenonOrbit, NotANumberIsStoredWholePlaneAndFailsTheClip) {
  TKvSet s;
  ComputeOrbit({kNaN, 0}, 3, 1, s);
  ASSERT_EQ(s.RealVectors.size(), 3u);
  EXPECT_TRUE(std::isnan(s.RealVectors.Element(2, 0)));
  ComputeOrbitClipped({kNaN, 0}, 3, 1, {-1e300, 1e300}, {1e300, -1e300}, s);
  EXPECT_TRUE(s.RealVectors.empty());
}

// The interleaved batches of the worker compute exactly the single-orbit generators' points.
TEST(HenonOrbit, BatchesMatchTheGenerators) {
  std::vector<TMapPoint> starts = {{0, 0}, {0, -20}, {kNaN, 0}, {1, 1}, {-1, -1}};
  for (int i = -6; i <= 6; ++i)
    for (int j = -6; j <= 6; ++j) starts.push_back({j / 5.0, i / 5.0});
  const TMapPoint clip[2] = {{-0.5, 0.8}, {0.9, -0.3}};
  for (int length : {0, 1, 7, 300}) {
    for (const TMapPoint* c : {static_cast<const TMapPoint*>(nullptr), clip}) {
      std::vector<TKvRealVectorList> lists(starts.size());
      std::vector<TOrbitJob> jobs;
      for (std::size_t k = 0; k < starts.size(); ++k) {
        lists[k].push_back({1, 2});  // old content goes
        jobs.push_back({starts[k], static_cast<int>(k) * 1000, &lists[k]});
      }
      ComputeOrbits(jobs.data(), jobs.size(), length, c);
      for (std::size_t k = 0; k < starts.size(); ++k) {
        TKvSet expected;
        if (c == nullptr)
          ComputeOrbit(starts[k], length, static_cast<int>(k) * 1000, expected);
        else
          ComputeOrbitClipped(starts[k], length, static_cast<int>(k) * 1000, c[0], c[1], expected);
        EXPECT_TRUE(SamePoints(lists[k], expected.RealVectors)) << "length " << length << ", start " << k;
        EXPECT_LE(lists[k].HeapBytes(), std::max<std::size_t>(lists[k].size() * 24, expected.RealVectors.HeapBytes()));
      }
    }
  }
}
