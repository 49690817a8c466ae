// The map's analysis: the map with its inverse, Jacobian and reversors, the fixed points O and H,
// the symmetric search (resonances, closure, threads, completeness, cancelling) and Newton's
// method from a point.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "PeriodicOrbits.h"

namespace {

using namespace Analysis;

constexpr TKvR kPi = std::numbers::pi_v<TKvR>;

TKvR Distance(TPoint A, TPoint B) { return std::hypot(A.X - B.X, A.Y - B.Y); }

double AngleOfCos(double C) { return std::acos(C); }

TPoint Iterate(const TMap& Map, TPoint P, int Steps) {
  for (int k = 0; k < Steps; ++k) P = Map.Step(P);
  return P;
}

// The n-step Jacobian by central differences of T^n.
TMatrix2 FiniteDifferenceJacobian(const TMap& Map, TPoint P, int Steps) {
  const TKvR h = 1e-9L;
  const TPoint xp = Iterate(Map, {P.X + h, P.Y}, Steps), xm = Iterate(Map, {P.X - h, P.Y}, Steps);
  const TPoint yp = Iterate(Map, {P.X, P.Y + h}, Steps), ym = Iterate(Map, {P.X, P.Y - h}, Steps);
  return {(xp.X - xm.X) / (2 * h), (yp.X - ym.X) / (2 * h), (xp.Y - xm.Y) / (2 * h),
          (yp.Y - ym.Y) / (2 * h)};
}

// Whether Orbits holds an orbit of Period with a point within Tolerance of P.
bool Contains(const std::vector<TPeriodicOrbit>& Orbits, int Period, TPoint P,
              TKvR Tolerance = 1e-9L) {
  for (const TPeriodicOrbit& orbit : Orbits) {
    if (orbit.Period != Period) continue;
    for (const TPoint& q : orbit.Points)
      if (Distance(q, P) <= Tolerance) return true;
  }
  return false;
}

TEST(AnalysisMap, InverseJacobianAndReversors) {
  const std::vector<double> angles{0.3, 1.2, 1.5707963267948966, 2.5, 3.1};
  const std::vector<TPoint> points{{0, 0}, {0.4L, -0.7L}, {-1.3L, 0.2L}, {2.5L, 3.1L}};
  for (double alpha : angles) {
    const TMap map(alpha);
    const TKvR c = map.Cos(), s = map.Sin();
    EXPECT_NEAR(static_cast<double>(c), std::cos(alpha), 1e-16);
    for (TPoint p : points) {
      SCOPED_TRACE("alpha " + std::to_string(alpha) + " at " + std::to_string((double)p.X) + "," +
                   std::to_string((double)p.Y));
      const TPoint t = map.Step(p);
      EXPECT_NEAR(t.X, p.X * c - (p.Y - p.X * p.X) * s, 1e-17L);
      EXPECT_LE(Distance(map.Inverse(t), p), 1e-17L);
      EXPECT_LE(Distance(map.Step(map.Inverse(p)), p), 1e-17L);
      const TMatrix2 m = map.Jacobian(p);
      EXPECT_NEAR(m.A * m.D - m.B * m.C, 1, 1e-17L);
      const TMatrix2 fd = FiniteDifferenceJacobian(map, p, 1);
      EXPECT_NEAR(m.A, fd.A, 1e-9L);
      EXPECT_NEAR(m.B, fd.B, 1e-9L);
      EXPECT_NEAR(m.C, fd.C, 1e-9L);
      EXPECT_NEAR(m.D, fd.D, 1e-9L);
      // Involutions, T = I₁ ∘ I₀, and I₀ T I₀ = T⁻¹.
      EXPECT_LE(Distance(map.ReverseParabola(map.ReverseParabola(p)), p), 1e-17L);
      EXPECT_LE(Distance(map.ReverseLine(map.ReverseLine(p)), p), 1e-17L);
      EXPECT_LE(Distance(map.ReverseLine(map.ReverseParabola(p)), t), 1e-17L);
      EXPECT_LE(Distance(map.ReverseParabola(map.Step(map.ReverseParabola(p))), map.Inverse(p)),
                1e-16L);
    }
    // The curves the reversors fix: the parabola y = x²/2 and the line at angle α/2.
    const TPoint onParabola{0.8L, 0.32L};
    EXPECT_LE(Distance(map.ReverseParabola(onParabola), onParabola), 1e-18L);
    const TPoint onLine{0.9L * std::cos(alpha / 2.0L), 0.9L * std::sin(alpha / 2.0L)};
    EXPECT_LE(Distance(map.ReverseLine(onLine), onLine), 1e-17L);
  }
}

TEST(AnalysisFixedPoints, OAndHAsFunctionsOfTheAngle) {
  for (double c : {0.9, 0.5, 0.24, 0.0, -0.3, -0.8, -0.99}) {
    SCOPED_TRACE("cos alpha " + std::to_string(c));
    const double alpha = AngleOfCos(c);
    const std::vector<TPeriodicOrbit> fixed = FixedPoints(TMap(alpha));
    ASSERT_EQ(fixed.size(), 2u);
    const TPeriodicOrbit& o = fixed[0];
    EXPECT_EQ(o.Period, 1);
    EXPECT_EQ(o.Points[0].X, 0);
    EXPECT_EQ(o.Points[0].Y, 0);
    EXPECT_NEAR(o.Residue, (1 - c) / 2, 1e-15L);
    EXPECT_EQ(o.Kind, EOrbitKind::Elliptic);
    EXPECT_NEAR(o.Eigenvalues[0].Re, c, 1e-15L);
    EXPECT_NEAR(std::fabs(o.Eigenvalues[0].Im), std::sin(alpha), 1e-15L);
    EXPECT_NEAR(o.RotationNumber, alpha / (2 * kPi), 1e-15L);

    const TPeriodicOrbit& h = fixed[1];
    const TKvR tanHalf = std::tan(alpha / 2.0L);
    EXPECT_NEAR(h.Points[0].X, 2 * tanHalf, 1e-14L * (1 + tanHalf));
    EXPECT_NEAR(h.Points[0].Y, 2 * tanHalf * tanHalf, 1e-14L * (1 + tanHalf * tanHalf));
    EXPECT_LE(Closure(TMap(alpha), h.Points[0], 1), 1e-13L * (1 + tanHalf * tanHalf));
    EXPECT_NEAR(h.Residue, -(1 - c) / 2, 1e-12L * (1 + tanHalf));
    EXPECT_EQ(h.Kind, EOrbitKind::Hyperbolic);
    const TKvR lambda = 2 - c + std::sqrt((2 - c) * (2 - c) - 1.0L);
    EXPECT_NEAR(h.Eigenvalues[0].Re, lambda, 1e-12L * lambda * (1 + tanHalf));
    EXPECT_NEAR(h.Eigenvalues[0].Re * h.Eigenvalues[1].Re, 1, 1e-15L);
  }
  // At α = π the line of symmetry is vertical and meets the parabola only at O: no H.
  EXPECT_EQ(FixedPoints(TMap(std::numbers::pi)).size(), 1u);
}

// Near O the period-q chain of rotation p/q (one elliptic and one hyperbolic orbit) exists on one
// side of cos α = cos(2πp/q) only, and closes in on O as the angle nears the resonance.
TEST(AnalysisSearch, ChainsAreBornAtTheResonancesNearO) {
  struct TResonance {
    int P, Q;
  };
  for (TResonance r : {TResonance{1, 5}, {2, 5}, {1, 6}, {1, 7}, {3, 7}, {1, 8}}) {
    SCOPED_TRACE(std::to_string(r.P) + "/" + std::to_string(r.Q));
    const double resonance = std::cos(2 * std::numbers::pi * r.P / r.Q);
    int sidesWithChain = 0;
    for (double side : {-1.0, 1.0}) {
      std::vector<TKvR> distances;
      for (double delta : {1e-3, 1e-4}) {
        const TMap map(AngleOfCos(resonance + side * delta));
        TOrbitSearch search;
        search.PeriodMin = search.PeriodMax = r.Q;
        search.XMin = search.YMin = -0.5L;
        search.XMax = search.YMax = 0.5L;
        const TOrbitSearchResult found = FindSymmetricOrbits(map, search);
        int elliptic = 0, hyperbolic = 0;
        TKvR distance = 0;
        for (const TPeriodicOrbit& orbit : found.Orbits) {
          const TKvR d = std::hypot(orbit.Points[0].X, orbit.Points[0].Y);
          if (d > 0.4L) continue;
          EXPECT_EQ(orbit.RotationP, r.P);
          EXPECT_EQ(orbit.RotationQ, r.Q);
          EXPECT_EQ(orbit.Points.size(), static_cast<std::size_t>(r.Q));
          (orbit.Kind == EOrbitKind::Elliptic ? elliptic : hyperbolic) += 1;
          distance = std::max(distance, d);
        }
        if (elliptic + hyperbolic == 0) continue;
        EXPECT_EQ(elliptic, 1) << "delta " << delta;
        EXPECT_EQ(hyperbolic, 1) << "delta " << delta;
        distances.push_back(distance);
      }
      if (distances.empty()) continue;
      ++sidesWithChain;
      ASSERT_EQ(distances.size(), 2u);
      // Distance of order √δ: a tenth of δ brings the chain about √10 closer.
      EXPECT_LT(distances[1], distances[0] / 2);
      EXPECT_GT(distances[1], distances[0] / 5);
    }
    EXPECT_EQ(sidesWithChain, 1);
  }
}

// Every orbit found is periodic with its minimal period, lies on a symmetry curve first, and its
// residue agrees with the finite-difference n-step Jacobian.
TEST(AnalysisSearch, OrbitsCloseAndTheirResiduesAgree) {
  for (double c : {0.0, 0.24, -0.4}) {
    SCOPED_TRACE("cos alpha " + std::to_string(c));
    const TMap map(AngleOfCos(c));
    TOrbitSearch search;
    search.PeriodMax = 10;
    const TOrbitSearchResult found = FindSymmetricOrbits(map, search);
    EXPECT_FALSE(found.Cancelled);
    ASSERT_GT(found.Orbits.size(), 5u);
    const TKvR halfCos = std::cos(map.Alpha() / 2.0L), halfSin = std::sin(map.Alpha() / 2.0L);
    for (const TPeriodicOrbit& orbit : found.Orbits) {
      const TPoint p = orbit.Points[0];
      SCOPED_TRACE("period " + std::to_string(orbit.Period) + " at " + std::to_string((double)p.X));
      ASSERT_EQ(orbit.Points.size(), static_cast<std::size_t>(orbit.Period));
      EXPECT_TRUE(orbit.Symmetric);
      const bool onCurve = std::fabs(p.Y - p.X * p.X / 2) <= 1e-15L ||
                           std::fabs(p.Y * halfCos - p.X * halfSin) <= 1e-15L;
      EXPECT_TRUE(onCurve);
      const TMatrix2 fd = FiniteDifferenceJacobian(map, p, orbit.Period);
      const TKvR closure = Closure(map, p, orbit.Period);
      EXPECT_LE(closure, ClosureTolerance(fd));
      const TKvR size =
          std::max({std::fabs(fd.A), std::fabs(fd.B), std::fabs(fd.C), std::fabs(fd.D)});
      if (size <= 1e3L) {
        EXPECT_LE(closure, 1e-15L);
      }
      for (int d = 1; d < orbit.Period; ++d) {
        if (orbit.Period % d == 0) {
          EXPECT_GT(Closure(map, p, d), 1e-9L);
        }
      }
      EXPECT_NEAR(orbit.Residue, (2 - fd.A - fd.D) / 4, 1e-6L * (1 + std::fabs(orbit.Residue)));
      for (const TPoint& q : orbit.Points) EXPECT_LE(std::hypot(q.X, q.Y), 100);
    }
    for (std::size_t k = 1; k < found.Orbits.size(); ++k) {
      const TPeriodicOrbit &a = found.Orbits[k - 1], &b = found.Orbits[k];
      EXPECT_TRUE(a.Period < b.Period || (a.Period == b.Period && a.Points[0].X <= b.Points[0].X));
      // One entry per orbit.
      if (a.Period == b.Period) {
        EXPECT_FALSE(Contains({a}, b.Period, b.Points[0]));
      }
    }
  }
}

TEST(AnalysisSearch, SameOrbitsWhateverTheThreads) {
  const TMap map(AngleOfCos(0.24));
  TOrbitSearch search;
  search.PeriodMax = 9;
  search.Threads = 1;
  const TOrbitSearchResult one = FindSymmetricOrbits(map, search);
  search.Threads = 2;
  const TOrbitSearchResult two = FindSymmetricOrbits(map, search);
  ASSERT_EQ(one.Orbits.size(), two.Orbits.size());
  for (std::size_t k = 0; k < one.Orbits.size(); ++k) {
    EXPECT_EQ(one.Orbits[k].Period, two.Orbits[k].Period);
    EXPECT_EQ(one.Orbits[k].Points[0].X, two.Orbits[k].Points[0].X);
    EXPECT_EQ(one.Orbits[k].Points[0].Y, two.Orbits[k].Points[0].Y);
    EXPECT_EQ(one.Orbits[k].Residue, two.Orbits[k].Residue);
  }
}

// Newton's method from a grid of starts: every symmetric periodic orbit it finds with a point
// on a symmetry curve inside the window is in the search's result.
TEST(AnalysisSearch, FindsEverySymmetricOrbitNewtonFinds) {
  for (double c : {0.24, -0.2}) {
    SCOPED_TRACE("cos alpha " + std::to_string(c));
    const TMap map(AngleOfCos(c));
    TOrbitSearch search;
    search.PeriodMax = 7;
    search.XMin = search.YMin = -1;
    search.XMax = search.YMax = 1;
    const TOrbitSearchResult found = FindSymmetricOrbits(map, search);
    const TKvR halfCos = std::cos(map.Alpha() / 2.0L), halfSin = std::sin(map.Alpha() / 2.0L);
    int checked = 0;
    constexpr int kGrid = 24;
    for (int period = 1; period <= search.PeriodMax; ++period)
      for (int i = 0; i <= kGrid; ++i)
        for (int j = 0; j <= kGrid; ++j) {
          const TPoint start{-1 + 2.0L * i / kGrid, -1 + 2.0L * j / kGrid};
          const TNewtonResult newton = FindOrbitNear(map, start, period);
          if (!newton.Ok || !newton.Orbit.Symmetric) continue;
          for (const TPoint& q : newton.Orbit.Points) {
            const bool onCurve = std::fabs(q.Y - q.X * q.X / 2) <= 1e-12L ||
                                 std::fabs(q.Y * halfCos - q.X * halfSin) <= 1e-12L;
            if (!onCurve || std::fabs(q.X) > 1 || std::fabs(q.Y) > 1) continue;
            ++checked;
            EXPECT_TRUE(Contains(found.Orbits, period, q))
                << "period " << period << " at " << (double)q.X << ", " << (double)q.Y;
            break;
          }
        }
    EXPECT_GT(checked, 100);
  }
}

TEST(AnalysisSearch, CancelsAndReportsProgress) {
  const TMap map(AngleOfCos(0.24));
  TOrbitSearch search;
  search.PeriodMax = 6;
  std::atomic<int> calls{0}, last{0}, all{0};
  const TOrbitSearchResult whole =
      FindSymmetricOrbits(map, search, nullptr, [&](int done, int total) {
        ++calls;
        // The largest count seen: the threads report concurrently, so a plain load and store
        // could put back a smaller count over a larger one.
        for (int seen = last.load(); done > seen && !last.compare_exchange_weak(seen, done);) {
        }
        all = total;
      });
  EXPECT_FALSE(whole.Cancelled);
  EXPECT_GT(calls.load(), 1);
  EXPECT_EQ(last.load(), all.load());

  const std::atomic<bool> stop{true};
  const TOrbitSearchResult stopped = FindSymmetricOrbits(map, search, &stop);
  EXPECT_TRUE(stopped.Cancelled);
  EXPECT_TRUE(stopped.Orbits.empty());
}

// A search window that the line or the parabola misses, or reaches only in part.
TEST(AnalysisSearch, WindowLimitsTheCurves) {
  const TMap map(AngleOfCos(0.24));
  TOrbitSearch search;
  search.PeriodMax = 8;
  search.YMin = -1.5L;
  search.YMax = -1;  // below O: the parabola is missed, the line passes through
  const TOrbitSearchResult below = FindSymmetricOrbits(map, search);
  for (const TPeriodicOrbit& orbit : below.Orbits) {
    bool inside = false;
    for (const TPoint& q : orbit.Points)
      inside = inside || (q.Y >= -1.5L && q.Y <= -1 && std::fabs(q.X) <= 1.5L);
    EXPECT_TRUE(inside) << "period " << orbit.Period;
  }
  // A window around H alone finds it as the only period-1 orbit.
  const TKvR hx = FixedPoints(map)[1].Points[0].X, hy = FixedPoints(map)[1].Points[0].Y;
  search = {};
  search.PeriodMax = 1;
  search.XMin = hx - 0.1L;
  search.XMax = hx + 0.1L;
  search.YMin = hy - 0.1L;
  search.YMax = hy + 0.1L;
  const TOrbitSearchResult nearH = FindSymmetricOrbits(map, search);
  ASSERT_EQ(nearH.Orbits.size(), 1u);
  EXPECT_LE(Distance(nearH.Orbits[0].Points[0], {hx, hy}), 1e-15L);
  EXPECT_EQ(nearH.Orbits[0].Kind, EOrbitKind::Hyperbolic);
}

// A window far larger than the bounded part of the plane finds the same orbits as one that
// just holds it: the scan is not thinned out over points that all escape.
TEST(AnalysisSearch, AHugeWindowFindsWhatTheBoundedPartHolds) {
  const TMap map(1.2);
  const auto search = [&](TKvR half) {
    TOrbitSearch s;
    s.PeriodMax = 12;
    s.XMin = s.YMin = -half;
    s.XMax = s.YMax = half;
    return FindSymmetricOrbits(map, s).Orbits;
  };
  const std::vector<TPeriodicOrbit> near = search(3);
  ASSERT_EQ(near.size(), 18u);
  for (TKvR half : {TKvR(100), TKvR(1e6), TKvR(1e300)}) {
    SCOPED_TRACE(static_cast<double>(half));
    const std::vector<TPeriodicOrbit> far = search(half);
    ASSERT_EQ(far.size(), near.size());
    for (std::size_t i = 0; i < near.size(); ++i) {
      EXPECT_EQ(far[i].Period, near[i].Period);
      EXPECT_LE(Distance(far[i].Points[0], near[i].Points[0]), 1e-12L);
    }
  }
}

TEST(AnalysisNewton, ConvergesToNonSymmetricAndSymmetricOrbits) {
  const TMap map(AngleOfCos(0.24));
  // From near H: H itself, symmetric.
  const TPoint h = FixedPoints(map)[1].Points[0];
  const TNewtonResult toH = FindOrbitNear(map, {h.X + 0.01L, h.Y - 0.02L}, 1);
  ASSERT_TRUE(toH.Ok) << toH.Reason;
  EXPECT_TRUE(toH.Orbit.Symmetric);
  EXPECT_LE(Distance(toH.Orbit.Points[0], h), 1e-15L);
  // Every orbit Newton finds closes.
  int found = 0;
  for (int period = 2; period <= 8; ++period)
    for (TKvR x = -0.9L; x <= 0.9L; x += 0.3L) {
      const TNewtonResult r = FindOrbitNear(map, {x, 0.37L}, period);
      if (!r.Ok) continue;
      ++found;
      EXPECT_EQ(r.Orbit.Period, period);
      EXPECT_LE(Closure(map, r.Orbit.Points[0], period), 1e-15L);
    }
  EXPECT_GT(found, 5);
}

// Coordinate K of a 21 x 21 grid over [−1.5, 1.5].
TKvR GridStart(int K) { return -1.5L + 3.0L * K / 20; }

TEST(AnalysisNewton, FailsWithAReason) {
  struct TCase {
    double Cos;
    TPoint Start;
    int Period;
    std::string Reason;
  };
  const std::vector<TCase> cases{
      {0.24, {0, 0}, 0, "The period must be at least 1."},
      {0.24, {30, 40}, 3, "The orbit escapes."},
      {0.24, {0.001L, 0.002L}, 3, "The point found has a smaller period 1."},
      // At α = π/2 the fourth power of O's Jacobian is the identity.
      {0.0, {0, 0}, 4, "The point found has a smaller period 1."},
      {0.24, {GridStart(4), GridStart(13)}, 10, "The point found has a smaller period 5."},
      // Starts of a grid where the iteration wanders off, or reaches the resonant O.
      {0.24, {GridStart(9), GridStart(0)}, 4, "Newton did not converge in 50 steps."},
      {0.0, {GridStart(0), GridStart(16)}, 4, "The Jacobian is singular."},
  };
  for (const TCase& c : cases) {
    const TNewtonResult r = FindOrbitNear(TMap(AngleOfCos(c.Cos)), c.Start, c.Period);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Reason, c.Reason) << "period " << c.Period;
  }
}

}  // namespace
