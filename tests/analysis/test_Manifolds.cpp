#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <unordered_map>

#include "Manifolds.h"

using namespace Analysis;

namespace {

const double kCos024 = std::acos(0.24);

TPeriodicOrbit FixedPointH(double alpha) {
  const TKvR t = std::tan(static_cast<TKvR>(alpha) / 2);
  TPeriodicOrbit h;
  h.Period = 1;
  h.Points = {{2 * t, 2 * t * t}};
  return h;
}

// Distance from P to the segment [A, B].
TKvR SegmentDistance(TPoint p, TCurvePoint a, TCurvePoint b) {
  const TKvR ex = static_cast<TKvR>(b.X) - a.X, ey = static_cast<TKvR>(b.Y) - a.Y;
  const TKvR len2 = ex * ex + ey * ey;
  TKvR t = len2 > 0 ? ((p.X - a.X) * ex + (p.Y - a.Y) * ey) / len2 : 0;
  t = std::clamp(t, TKvR(0), TKvR(1));
  return std::hypot(p.X - (a.X + t * ex), p.Y - (a.Y + t * ey));
}

// Distance from P to the polyline, with a grid of cells of side Cell over the segments so
// that long curves are searched near P only.
class TPolylineIndex {
 public:
  TPolylineIndex(const std::vector<TCurvePoint>& curve, double cell) : FCurve(curve), FCell(cell) {
    for (std::size_t i = 0; i + 1 < curve.size(); ++i) {
      if (std::isnan(curve[i].X) || std::isnan(curve[i + 1].X)) continue;
      FCells[Key(curve[i].X, curve[i].Y)].push_back(i);
    }
  }
  // Searches segments starting within one cell of P; Cell must exceed the longest segment.
  TKvR Distance(TPoint p) const {
    TKvR best = INFINITY;
    const long cx = std::floor(static_cast<double>(p.X) / FCell),
               cy = std::floor(static_cast<double>(p.Y) / FCell);
    for (long dx = -1; dx <= 1; ++dx)
      for (long dy = -1; dy <= 1; ++dy) {
        auto it = FCells.find(((cx + dx) << 32) ^ (cy + dy));
        if (it == FCells.end()) continue;
        for (std::size_t i : it->second)
          best = std::min(best, SegmentDistance(p, FCurve[i], FCurve[i + 1]));
      }
    return best;
  }

 private:
  long Key(double x, double y) const {
    return (static_cast<long>(std::floor(x / FCell)) << 32) ^
           static_cast<long>(std::floor(y / FCell));
  }
  const std::vector<TCurvePoint>& FCurve;
  double FCell;
  std::unordered_map<long, std::vector<std::size_t>> FCells;
};

TManifoldResult Grow(double alpha, TKvR arc, TKvR gap, bool stable, int threads = 0) {
  TManifoldRequest request;
  request.Params.ArcLength = arc;
  request.Params.MaxGap = gap;
  request.Stable = stable;
  request.Threads = threads;
  return GrowManifolds(TMap(alpha), FixedPointH(alpha), request);
}

}  // namespace

TEST(Manifolds, TheCurveLeavesHAlongTheUnstableEigenvector) {
  for (double alpha : {std::numbers::pi / 2, kCos024, 2.5}) {
    SCOPED_TRACE(alpha);
    const TMap map(alpha);
    const TPeriodicOrbit h = FixedPointH(alpha);
    const TManifoldResult result = Grow(alpha, 0.1, 1e-3, false);
    ASSERT_TRUE(result.Ok);
    const TMatrix2 m = map.Jacobian(h.Points[0]);
    for (const TManifoldBranch& branch : result.Branches) {
      // The first points (the first domain and its first images) lie on the line through H
      // along the eigenvector v, M v = λ v: the angle between them is below 1e-6.
      const TCurvePoint p0 = branch.Points[0], p2 = branch.Points[2];
      const TKvR vx = p2.X - p0.X, vy = p2.Y - p0.Y;
      const TKvR mx = m.A * vx + m.B * vy, my = m.C * vx + m.D * vy;
      EXPECT_LT(std::fabs(mx * vy - my * vx) / (std::hypot(mx, my) * std::hypot(vx, vy)), 1e-6);
      EXPECT_NEAR(std::hypot(mx, my) / std::hypot(vx, vy), result.Eigenvalue, 1e-6);
    }
    EXPECT_GT(result.Branches[0].Points[2].X - h.Points[0].X, 0);  // side +1: x grows
    EXPECT_LT(result.Branches[1].Points[2].X - h.Points[0].X, 0);
  }
}

// Neighbours of one piece are never farther apart than the bound, whatever the bound.
TEST(Manifolds, NeighboursAreNeverFartherApartThanTheBound) {
  for (TKvR gap : {1e-2L, 1e-3L, 1e-4L}) {
    for (double alpha : {std::numbers::pi / 2, kCos024}) {
      SCOPED_TRACE(testing::Message() << "gap " << static_cast<double>(gap) << " alpha " << alpha);
      const TManifoldResult result = Grow(alpha, 20, gap, true);
      ASSERT_TRUE(result.Ok);
      for (const TManifoldBranch& branch : result.Branches) {
        TKvR largest = 0;
        for (std::size_t i = 0; i + 1 < branch.Points.size(); ++i) {
          const TCurvePoint a = branch.Points[i], b = branch.Points[i + 1];
          if (std::isnan(a.X) || std::isnan(b.X)) continue;
          largest = std::max(
              largest, std::hypot(static_cast<TKvR>(a.X) - b.X, static_cast<TKvR>(a.Y) - b.Y));
        }
        EXPECT_LE(largest, gap);
        EXPECT_EQ(largest, branch.LargestGap);
        EXPECT_GE(branch.Arc, 20);  // H's branches grow this far inside the disc
      }
    }
  }
}

// The curve is invariant: the image of each of its points lies on it, within the bound.
TEST(Manifolds, TheImageOfEveryPointLiesOnTheCurve) {
  for (double alpha : {std::numbers::pi / 2, kCos024}) {
    SCOPED_TRACE(alpha);
    const TKvR gap = 1e-3L;
    const TMap map(alpha);
    const TManifoldResult result = Grow(alpha, 30, gap, false);
    for (const TManifoldBranch& branch : result.Branches) {
      const TPolylineIndex index(branch.Points, 2 * static_cast<double>(gap));
      long checked = 0;
      ASSERT_GT(branch.Mapped, 1000);
      for (long i = 0; i <= branch.Mapped; ++i) {
        const TCurvePoint p = branch.Points[i];
        if (std::isnan(p.X) || std::hypot(p.X, p.Y) > 90) continue;  // near the cut
        const TPoint image = map.Step({p.X, p.Y});
        if (std::hypot(image.X, image.Y) > 90) continue;
        ASSERT_LE(index.Distance(image), gap) << i << ": " << p.X << ", " << p.Y;
        ++checked;
      }
      EXPECT_GT(checked, branch.Mapped / 2);
    }
  }
}

// H lies on both symmetry curves, so I₀ sends its unstable manifold to its stable one: the
// stable branch grown with the inverse map lies on the mirrored unstable one.
TEST(Manifolds, TheStableCurveGrownBackwardsIsTheMirroredUnstableOne) {
  for (double alpha : {std::numbers::pi / 2, kCos024}) {
    for (bool line : {false, true}) {
      SCOPED_TRACE(testing::Message() << alpha << (line ? " line" : " parabola"));
      const TMap map(alpha);
      // Chords this short and this straight stand for the curve to 1e-11 (a chord of length
      // h turning by θ leaves the curve by about hθ/8).
      TManifoldRequest request;
      request.Params.ArcLength = 0.5;
      request.Params.MaxGap = 1e-5;
      request.Params.MaxAngle = 1e-5;
      const TKvR gap = request.Params.MaxGap;
      const TManifoldResult result = GrowManifolds(map, FixedPointH(alpha), request);
      ASSERT_EQ(result.Branches.size(), 4u);
      std::vector<TCurvePoint> mirrored;
      for (int side = 0; side < 2; ++side) {
        const auto part = Reflect(map, result.Branches[side].Points, line);
        mirrored.insert(mirrored.end(), part.begin(), part.end());
        mirrored.push_back({NAN, NAN});
      }
      const TPolylineIndex index(mirrored, 4 * static_cast<double>(gap));
      for (int side = 2; side < 4; ++side) {
        // The two curves end at arc 0.5 each, a little apart along the curve: the points of
        // the last 0.05 may lie past the mirrored curve's end.
        TKvR worst = 0, arc = 0;
        const auto& points = result.Branches[side].Points;
        for (std::size_t i = 0; i < points.size() && arc < 0.45; ++i) {
          if (i > 0)
            arc += std::hypot(points[i].X - points[i - 1].X, points[i].Y - points[i - 1].Y);
          worst = std::max(worst, index.Distance({points[i].X, points[i].Y}));
        }
        EXPECT_LE(worst, 1e-10);
      }
    }
  }
}

TEST(Manifolds, TheResultDoesNotDependOnTheThreads) {
  const TManifoldResult one = Grow(kCos024, 15, 1e-3, true, 1);
  const TManifoldResult two = Grow(kCos024, 15, 1e-3, true, 2);
  const TManifoldResult five = Grow(kCos024, 15, 1e-3, true, 5);
  ASSERT_EQ(one.Branches.size(), 4u);
  for (const TManifoldResult* other : {&two, &five}) {
    ASSERT_EQ(other->Branches.size(), one.Branches.size());
    for (std::size_t b = 0; b < one.Branches.size(); ++b) {
      const auto& p = one.Branches[b].Points;
      const auto& q = other->Branches[b].Points;
      ASSERT_EQ(p.size(), q.size());
      EXPECT_EQ(0, std::memcmp(p.data(), q.data(), p.size() * sizeof(TCurvePoint)));
    }
  }
}

TEST(Manifolds, AnEllipticOrANonPeriodicPointHasNone) {
  const TMap map(std::numbers::pi / 2);
  TPeriodicOrbit o;
  o.Period = 1;
  o.Points = {{0, 0}};
  const TManifoldResult result = GrowManifolds(map, o, {});
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.Reason, "the orbit is not hyperbolic");
  EXPECT_TRUE(result.Branches.empty());
}

// Near α = π the hyperbolic fixed point lies far out: no curve can be kept about it.
TEST(Manifolds, AnOrbitOutsideTheDiscHasNone) {
  const TMap map(3.1);
  for (const TPeriodicOrbit& o : FixedPoints(map)) {
    if (o.Points[0].X == 0 && o.Points[0].Y == 0) continue;
    ASSERT_GT(std::hypot(o.Points[0].X, o.Points[0].Y), 100);
    const TManifoldResult result = GrowManifolds(map, o, {});
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(result.Reason, "the orbit lies outside the disc the curves are kept in");
    EXPECT_TRUE(result.Branches.empty());
  }
}

TEST(Manifolds, AStopRequestEndsTheGrowth) {
  std::atomic<bool> stop{true};
  TManifoldRequest request;
  request.Params.ArcLength = 1e6;
  const TManifoldResult result = GrowManifolds(TMap(kCos024), FixedPointH(kCos024), request, &stop);
  EXPECT_TRUE(result.Cancelled);
}

// The manifolds of a hyperbolic period-5 orbit (the chain around O at cos α = 0.24): every
// orbit point gets its branches, each starts at its point, and the images under T of one
// point's unstable branch lie on the next point's.
TEST(Manifolds, EveryPointOfAHyperbolicOrbitHasItsBranches) {
  const TMap map(kCos024);
  TOrbitSearch search;
  search.PeriodMin = search.PeriodMax = 5;
  const TOrbitSearchResult found = FindSymmetricOrbits(map, search);
  const auto it = std::find_if(found.Orbits.begin(), found.Orbits.end(), [](const auto& o) {
    return o.Kind == EOrbitKind::Hyperbolic && o.RotationQ == 5;
  });
  ASSERT_NE(it, found.Orbits.end());
  TManifoldRequest request;
  request.Params.ArcLength = 2;
  request.Params.MaxGap = 1e-3;
  request.Stable = false;
  const TManifoldResult result = GrowManifolds(map, *it, request);
  ASSERT_TRUE(result.Ok) << result.Reason;
  ASSERT_EQ(result.Branches.size(), 10u);
  for (const TManifoldBranch& branch : result.Branches) {
    const TPoint p = it->Points[branch.OrbitPoint];
    EXPECT_EQ(branch.Points[0].X, static_cast<double>(p.X));
    EXPECT_GE(branch.Arc, 2);
    EXPECT_LE(branch.LargestGap, 1e-3);
  }
  // T maps the unstable curve of point 0 onto that of point 1 (same side or the other).
  const TPolylineIndex next0(result.Branches[2].Points, 2e-3),
      next1(result.Branches[3].Points, 2e-3);
  // Checked over the first 0.3 of arc, whose images lie within the next point's arc of 2.
  const auto& points = result.Branches[0].Points;
  TKvR arc = 0;
  for (std::size_t i = 0; i < points.size() && arc < 0.3; ++i) {
    if (i > 0) arc += std::hypot(points[i].X - points[i - 1].X, points[i].Y - points[i - 1].Y);
    const TPoint image = map.Step({points[i].X, points[i].Y});
    ASSERT_LE(std::min(next0.Distance(image), next1.Distance(image)), 1e-3)
        << i << " at arc " << static_cast<double>(arc);
  }
}
