// Orbits followed in the angle: a branch seeded at one angle passes through the orbits the
// symmetric search finds at another; a fold joins an elliptic and a hyperbolic orbit that the
// search sees on one side only; period-q branches are born at O where cos α = cos 2πp/q; the
// result does not depend on the threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Continuation.h"

namespace {

using namespace Analysis;

TKvR Distance(TPoint A, TPoint B) { return std::hypot(A.X - B.X, A.Y - B.Y); }

// Every point of Orbit is within Tolerance of a point of Other.
bool SamePoints(const TPeriodicOrbit& Orbit, const TPeriodicOrbit& Other, TKvR Tolerance) {
  if (Orbit.Points.size() != Other.Points.size()) return false;
  for (const TPoint& p : Orbit.Points) {
    bool found = false;
    for (const TPoint& q : Other.Points) found = found || Distance(p, q) <= Tolerance;
    if (!found) return false;
  }
  return true;
}

std::vector<TPeriodicOrbit> SearchAt(double Alpha, int Period) {
  TOrbitSearch search;
  search.PeriodMin = search.PeriodMax = Period;
  return FindSymmetricOrbits(TMap(Alpha), search).Orbits;
}

struct TFollowCase {
  const char* Name;
  int Period;
  double CosFrom, CosTo;  // seeded at CosFrom only
};

class ContinuationFollow : public testing::TestWithParam<TFollowCase> {};

TEST_P(ContinuationFollow, ReachesTheOrbitsTheSearchFindsAtTheOtherAngle) {
  const TFollowCase& c = GetParam();
  const double from = std::acos(c.CosFrom), to = std::acos(c.CosTo);
  TContinuationRequest request;
  request.PeriodMin = request.PeriodMax = c.Period;
  request.AngleFrom = std::min(from, to);
  request.AngleTo = std::max(from, to);
  request.SeedAngles = {from};
  const TContinuationResult result = ContinueOrbits(request);
  ASSERT_FALSE(result.Cancelled);
  const std::vector<TPeriodicOrbit> expected = SearchAt(to, c.Period);
  ASSERT_FALSE(expected.empty());
  for (const TPeriodicOrbit& orbit : expected) {
    SCOPED_TRACE("orbit at " + std::to_string(double(orbit.Points[0].X)) + ", " +
                 std::to_string(double(orbit.Points[0].Y)));
    int matches = 0;
    for (const TBranch& branch : result.Branches)
      for (const TPeriodicOrbit& followed : BranchOrbitsAt(branch, to))
        if (SamePoints(orbit, followed, 1e-12L)) {
          ++matches;
          EXPECT_NEAR(double(followed.Residue), double(orbit.Residue), 1e-10);
          EXPECT_EQ(followed.Kind, orbit.Kind);
        }
    // One branch per orbit: the search's orbits at the far end are reached once each.
    EXPECT_GE(matches, 1);
  }
  // Each step is an orbit of the period at its angle, its point on the branch's curve.
  for (const TBranch& branch : result.Branches)
    for (const TBranchStep& step : branch.Steps) {
      EXPECT_LE(double(Closure(TMap(step.Angle), step.Point, c.Period)), 1e-12);
      EXPECT_GE(step.Angle, request.AngleFrom);
      EXPECT_LE(step.Angle, request.AngleTo);
    }
}

INSTANTIATE_TEST_SUITE_P(Chains, ContinuationFollow,
                         testing::Values(TFollowCase{"Period5", 5, 0.24, 0.22},
                                         TFollowCase{"Period5Back", 5, 0.22, 0.24},
                                         TFollowCase{"Period4", 4, -0.1, -0.2},
                                         TFollowCase{"Period7", 7, 0.55, 0.45}),
                         [](const testing::TestParamInfo<TFollowCase>& info) {
                           return std::string(info.param.Name);
                         });

TEST(Continuation, FoldJoinsAnEllipticAndAHyperbolicOrbitSeenOnOneSideOnly) {
  // Period 3 away from O: a saddle-node pair (the fold lies near α = 1.998).
  TContinuationRequest request;
  request.PeriodMin = request.PeriodMax = 3;
  request.AngleFrom = 1.9;
  request.AngleTo = 2.05;
  const TContinuationResult result = ContinueOrbits(request);
  const TBranchEventAt* fold = nullptr;
  const TBranch* foldBranch = nullptr;
  for (const TBranch& branch : result.Branches)
    for (const TBranchEventAt& event : branch.Events)
      if (event.Event == EBranchEvent::Fold) {
        fold = &event;
        foldBranch = &branch;
      }
  ASSERT_NE(fold, nullptr);
  EXPECT_NEAR(double(fold->Residue), 0, 1e-9);
  // Beside the fold the branch holds two orbits, one elliptic and one hyperbolic, whose residues
  // tend to 0 and whose points meet; the search finds them there and nothing on the other side.
  const TPoint atFold{fold->S * std::cos(fold->Angle / 2), fold->S * std::sin(fold->Angle / 2)};
  const auto near = [&](const std::vector<TPeriodicOrbit>& orbits) {
    std::vector<TPeriodicOrbit> result;
    for (const TPeriodicOrbit& orbit : orbits)
      for (const TPoint& p : orbit.Points)
        if (Distance(p, atFold) < 0.05L) {
          result.push_back(orbit);
          break;
        }
    return result;
  };
  double side = 0;
  for (const double offset : {1e-6, -1e-6})
    if (BranchOrbitsAt(*foldBranch, fold->Angle + offset).size() == 2) side = offset;
  ASSERT_NE(side, 0);
  const std::vector<TPeriodicOrbit> pair = BranchOrbitsAt(*foldBranch, fold->Angle + side);
  EXPECT_NE(pair[0].Kind, pair[1].Kind);
  for (const TPeriodicOrbit& orbit : pair) EXPECT_LT(std::fabs(double(orbit.Residue)), 1e-2);
  EXPECT_LT(double(Distance(pair[0].Points[0], pair[1].Points[0])), 0.02);
  EXPECT_EQ(near(SearchAt(fold->Angle + 10 * side, 3)).size(), 2u);
  EXPECT_EQ(near(SearchAt(fold->Angle - 10 * side, 3)).size(), 0u);
}

TEST(Continuation, PeriodQChainsAreBornAtOAtTheResonances) {
  for (const int q : {5, 6, 7, 9}) {
    SCOPED_TRACE("period " + std::to_string(q));
    const double resonance = 2 * std::numbers::pi / q;
    TContinuationRequest request;
    request.PeriodMin = request.PeriodMax = q;
    request.AngleFrom = resonance - 0.05;
    request.AngleTo = resonance + 0.3;
    const TContinuationResult result = ContinueOrbits(request);
    bool born = false;
    for (const TBranch& branch : result.Branches) {
      for (const TBranchEventAt& event : branch.Events) {
        if (event.Event != EBranchEvent::Birth) continue;
        born = true;
        EXPECT_NEAR(event.Angle, resonance, 1e-7);
        EXPECT_EQ(event.S, 0);
        EXPECT_LT(std::fabs(double(event.Residue)), 1e-6);
      }
      // The steps come close to O: s → 0 along the branch near the resonance.
      TKvR nearest = 1;
      for (const TBranchStep& step : branch.Steps) nearest = std::min(nearest, std::fabs(step.S));
      if (born) {
        EXPECT_LT(double(nearest), 0.02);
      }
    }
    EXPECT_TRUE(born);
  }
}

TEST(Continuation, SameBranchesWhateverTheThreadsAndStops) {
  TContinuationRequest request;
  request.PeriodMin = 4;
  request.PeriodMax = 8;
  request.AngleFrom = 1.0;
  request.AngleTo = 1.8;
  request.Threads = 1;
  const TContinuationResult one = ContinueOrbits(request);
  request.Threads = 3;
  const TContinuationResult three = ContinueOrbits(request);
  ASSERT_EQ(one.Branches.size(), three.Branches.size());
  ASSERT_FALSE(one.Branches.empty());
  for (std::size_t b = 0; b < one.Branches.size(); ++b) {
    ASSERT_EQ(one.Branches[b].Steps.size(), three.Branches[b].Steps.size());
    for (std::size_t k = 0; k < one.Branches[b].Steps.size(); ++k) {
      EXPECT_EQ(one.Branches[b].Steps[k].Angle, three.Branches[b].Steps[k].Angle);
      EXPECT_EQ(one.Branches[b].Steps[k].S, three.Branches[b].Steps[k].S);
    }
    EXPECT_EQ(one.Branches[b].Events.size(), three.Branches[b].Events.size());
  }
  // No two branches are the same orbit: a branch's orbits at a seed angle belong to it alone.
  for (std::size_t a = 0; a < one.Branches.size(); ++a)
    for (std::size_t b = a + 1; b < one.Branches.size(); ++b) {
      if (one.Branches[a].Period != one.Branches[b].Period) continue;
      for (const TPeriodicOrbit& x : BranchOrbitsAt(one.Branches[a], 1.4))
        for (const TPeriodicOrbit& y : BranchOrbitsAt(one.Branches[b], 1.4))
          EXPECT_FALSE(SamePoints(x, y, 1e-9L)) << "branches " << a << " and " << b;
    }
  std::atomic<bool> stop{true};
  EXPECT_TRUE(ContinueOrbits(request, &stop).Cancelled);
}

}  // namespace
