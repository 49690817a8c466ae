// Symmetric periodic orbits followed in the angle α: each orbit the symmetric search finds at a
// seed angle is a point of the curve G(s, α) = 0, G the half-period condition of the orbit along
// a symmetry curve (s the position on the curve), and the curve is followed by pseudo-arclength
// continuation over an angle range — through folds, where an elliptic and a hyperbolic orbit
// meet — with the orbit's point, residue and kind at every step and the events along it.
// Plain C++ (no Qt), extended precision like the search.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "PeriodicOrbits.h"

namespace Analysis {

// The symmetry curve a branch is followed on: the line of symmetry (s the signed distance from
// O along the direction (cos α/2, sin α/2)) or, for an orbit without a point on the line, the
// parabola y = x²/2 (s = x).
enum class ESymmetryCurve { Line, Parabola };

// "line", "parabola"
const char* CurveName(ESymmetryCurve Curve);

struct TBranchStep {
  double Angle = 0;  // α; the map's sin α and cos α are computed in extended from it
  TKvR S = 0;        // the position on the branch's curve
  TPoint Point;      // the orbit's point at S (x, y)
  TKvR Residue = 0;  // Greene's residue of the orbit
  EOrbitKind Kind = EOrbitKind::Parabolic;
};

enum class EBranchEvent {
  Birth,        // the orbit collapses onto an orbit of a smaller period dividing its own: born
                // from O at a resonance (s → 0), or from a period-doubling of its parent
  Fold,         // the branch turns back in α: an elliptic and a hyperbolic orbit meet, R = 0
  ResidueOne,   // R crosses 1: period doubling
  ResidueZero,  // R crosses 0 away from a fold
  Exit,         // the orbit's point leaves the search window or the line's range, or escapes
};

// "birth", "fold", "residue 1", "residue 0", "exit"
const char* EventName(EBranchEvent Event);

struct TBranchEventAt {
  EBranchEvent Event = EBranchEvent::Exit;
  double Angle = 0;
  TKvR S = 0;
  TKvR Residue = 0;
};

struct TBranch {
  int Period = 0;
  ESymmetryCurve Curve = ESymmetryCurve::Line;
  // Along the branch (each step a point of G = 0 at its Angle, exact to extended precision;
  // the angle may go back and forth through folds).
  std::vector<TBranchStep> Steps;
  std::vector<TBranchEventAt> Events;  // in the order met along the steps
};

struct TContinuationRequest {
  int PeriodMin = 1, PeriodMax = 12;
  double AngleFrom = 0.1, AngleTo = 3.0;  // AngleFrom < AngleTo
  // Only branches on the line with s inside [first, second] (none: every branch in the window).
  std::optional<std::pair<TKvR, TKvR>> Line;
  // The search window: a branch's point stays inside it.
  TKvR XMin = -1.5L, XMax = 1.5L, YMin = -1.5L, YMax = 1.5L;
  // The angles the symmetric search seeds branches at, inside the range (empty: both ends and
  // evenly spaced angles at most SeedSpacing apart).
  std::vector<double> SeedAngles;
  double SeedSpacing = 0.1;
  double MaxStep = 0.02;  // the arclength step in the (s, α) plane, at most
  int Threads = 0;        // 0: CoreCount()
};

struct TContinuationResult {
  // One per orbit family, sorted by period, then by the first seed's angle and s.
  std::vector<TBranch> Branches;
  bool Cancelled = false;
};

// Every branch of a symmetric orbit of a period in the range found at a seed angle with its
// curve point in the window (and the line's range), followed both ways to the ends of the angle
// range, or until it exits or is born. The same orbit seeded twice (at another angle, or its
// elliptic and hyperbolic halves at one angle) is one branch. The result does not depend on the
// number of threads. Stop (may be null) is polled between steps; Progress (may be null) is
// called with (seed angles done, seed angles in all) from the calling thread.
TContinuationResult ContinueOrbits(const TContinuationRequest& Request,
                                   const std::atomic<bool>* Stop = nullptr,
                                   const std::function<void(int, int)>& Progress = {});

// The orbits of the branch at Angle (one per pass of the branch through it: two across a fold),
// each solved afresh from the steps around it; empty when the branch does not reach Angle.
std::vector<TPeriodicOrbit> BranchOrbitsAt(const TBranch& Branch, double Angle);

}  // namespace Analysis
