// Stable and unstable manifolds of hyperbolic fixed and periodic points, grown as curves.
//
// A branch starts at the point P on its eigenvector and grows by mapping the curve it already
// has: every new point is the image under F (T^n, or T^2n where the eigenvalue is negative, so
// that a branch maps to itself) of a point of the curve, placed so that neighbours are never
// farther apart than MaxGap and successive segments turn by at most MaxAngle (a turn is allowed
// only where the segment is shorter than MinGap). The new points' preimages are taken on the
// curve's polyline, so the curve is exactly the image of the polyline of its earlier part.
//
// Where the curve leaves the disc of radius Radius, the branch is cut: the stored curve ends on
// the circle and goes on where it comes back (a NaN point separates the pieces). Arc length is
// counted inside the disc only.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "PeriodicOrbits.h"

namespace Analysis {

// A point of a drawn curve, stored compactly; (NaN, NaN) separates pieces of one curve.
struct TCurvePoint {
  double X = 0, Y = 0;
};

enum class EManifoldKind { Unstable, Stable };

// "unstable", "stable"
const char* ManifoldKindName(EManifoldKind Kind);

struct TManifoldParams {
  TKvR ArcLength = 10;        // of each branch, inside the disc
  TKvR MaxGap = 1e-3L;        // largest distance between neighbours
  TKvR MaxAngle = 0.3L;       // largest turn between successive segments, radians
  TKvR MinGap = 1e-9L;        // segments shorter than this may turn more
  TKvR Radius = 100;          // the disc the curve is kept in
  long MaxPoints = 20000000;  // of one branch; the growth stops there (Truncated)
};

struct TManifoldBranch {
  EManifoldKind Kind = EManifoldKind::Unstable;
  int Side = +1;                    // +1 along the eigenvector, −1 against it
  int OrbitPoint = 0;               // index of the orbit's point it starts from
  TKvR Arc = 0;                     // arc length grown inside the disc
  TKvR LargestGap = 0;              // largest distance between neighbours of one piece
  bool Truncated = false;           // stopped at MaxPoints
  bool Escaped = false;             // the rest of the branch left the disc for good
  std::vector<TCurvePoint> Points;  // Points[0] the orbit's point
  // Points[0 .. Mapped] have their images on the curve, where the images lie inside the disc
  // (and did when the curve passed there); the images of later points are still to grow.
  long Mapped = 0;
};

struct TManifoldRequest {
  TManifoldParams Params;
  bool Unstable = true, Stable = true;
  bool AllOrbitPoints = true;  // every point of the orbit, or only Points[0]
  int Threads = 0;             // 0: CoreCount()
};

struct TManifoldResult {
  bool Ok = false;
  std::string Reason;  // when !Ok: why nothing was grown
  bool Cancelled = false;
  TKvR Eigenvalue = 0;  // the unstable eigenvalue of the period-n Jacobian
  // Unstable branches first, then stable; within each by orbit point, side +1 before −1.
  std::vector<TManifoldBranch> Branches;
};

// The Period-step map (or its inverse, Steps < 0) of a point.
TPoint Iterate(const TMap& Map, TPoint P, int Steps);
// The Jacobian of T^Period at P.
TMatrix2 PeriodJacobian(const TMap& Map, TPoint P, int Period);

// The unstable (and stable) manifolds of Orbit, which must be hyperbolic. The stable branches
// are the unstable ones grown with the inverse map. Work is spread over threads by branch; the
// result does not depend on their number. Stop (may be null) is polled while growing.
TManifoldResult GrowManifolds(const TMap& Map, const TPeriodicOrbit& Orbit,
                              const TManifoldRequest& Request,
                              const std::atomic<bool>* Stop = nullptr);

// One branch of the unstable manifold of P for F = T^Steps (Steps < 0: the inverse map, which
// gives the stable manifold). Side picks the direction along the eigenvector. Fails (Ok false
// in the result's Reason) when P is not a hyperbolic point of that period.
bool GrowBranch(const TMap& Map, TPoint P, int Steps, int Side, const TManifoldParams& Params,
                const std::atomic<bool>* Stop, TManifoldBranch& Branch, std::string& Reason);

// The curve under the reversor I₀ or I₁ (Line false: the parabola's I₀): the stable manifold
// from the unstable one of a point that the reversor fixes.
std::vector<TCurvePoint> Reflect(const TMap& Map, const std::vector<TCurvePoint>& Curve, bool Line);

}  // namespace Analysis
