// The map's analysis in plain C++ (no Qt): the map in extended precision with its inverse,
// Jacobian and reversors, the fixed points, and the periodic orbits with their stability.
//
// These work on the mathematical map, not on the grid's rounded steps: every operation is in
// extended precision (TKvR) with sin α and cos α computed in extended from α widened exactly.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KvStruct.h"

namespace Analysis {

struct TPoint {
  TKvR X = 0, Y = 0;
};

// [[A, B], [C, D]]
struct TMatrix2 {
  TKvR A = 1, B = 0, C = 0, D = 1;
};

// A complex eigenvalue.
struct TEigen {
  TKvR Re = 0, Im = 0;
};

// The map at one angle.
class TMap {
 public:
  explicit TMap(double Alpha);
  double Alpha() const { return FAlpha; }
  TKvR Sin() const { return FSin; }
  TKvR Cos() const { return FCos; }

  TPoint Step(TPoint P) const;             // T
  TPoint Inverse(TPoint P) const;          // T⁻¹
  TMatrix2 Jacobian(TPoint P) const;       // DT at P, determinant 1
  TPoint ReverseParabola(TPoint P) const;  // I₀, fixing y = x²/2
  TPoint ReverseLine(TPoint P) const;      // I₁, fixing the line of symmetry

 private:
  double FAlpha;
  TKvR FSin, FCos;
};

enum class EOrbitKind { Elliptic, Hyperbolic, Parabolic };

// "elliptic", "hyperbolic", "parabolic"
const char* KindName(EOrbitKind Kind);

struct TPeriodicOrbit {
  int Period = 0;  // minimal
  EOrbitKind Kind = EOrbitKind::Parabolic;
  TKvR Residue = 0;       // (2 − trace M)/4, M the Period-step Jacobian
  TEigen Eigenvalues[2];  // of M
  int RotationP = 0;      // rotation number p/q about O, q = RotationQ; RotationQ = 0 when
  int RotationQ = 0;      // the orbit does not wind around O
  // The mean angle increment about O per step over 2π (α/2π for O itself); RotationP /
  // RotationQ when the orbit winds around O.
  TKvR RotationNumber = 0;
  bool Symmetric = false;  // has points on the symmetry curves
  // Points[0] the orbit's point on a symmetry curve with the smallest x (for a non-symmetric
  // orbit the point Newton converged to); Points[k] = T^k(Points[0]), Period points.
  std::vector<TPoint> Points;
};

// The fixed points O and H as periodic orbits of period 1 (H absent when it does not exist
// as a finite point, α = π).
std::vector<TPeriodicOrbit> FixedPoints(const TMap& Map);

// H, the fixed point other than O, where it exists as a finite point apart from O.
std::optional<TPeriodicOrbit> FixedPointH(const TMap& Map);

// H exists and is hyperbolic (it has manifolds).
bool HIsHyperbolic(const TMap& Map);

struct TOrbitSearch {
  int PeriodMin = 1, PeriodMax = 12;
  // The search window: symmetric orbits with a point on a symmetry curve inside it.
  TKvR XMin = -1.5L, XMax = 1.5L, YMin = -1.5L, YMax = 1.5L;
  int Threads = 0;  // 0: CoreCount()
};

struct TOrbitSearchResult {
  std::vector<TPeriodicOrbit> Orbits;  // sorted by period, then Points[0].X
  bool Cancelled = false;
};

// Every symmetric periodic orbit of a period in the range with a point on a symmetry curve in
// the window, one entry per orbit. Stop (may be null) is polled often; when it turns true the
// search returns what it has with Cancelled set. Progress (may be null) is called from the
// search's threads with (parts done, parts in all).
TOrbitSearchResult FindSymmetricOrbits(const TMap& Map, const TOrbitSearch& Search,
                                       const std::atomic<bool>* Stop = nullptr,
                                       const std::function<void(int, int)>& Progress = {});

struct TNewtonResult {
  bool Ok = false;
  std::string Reason;    // why it failed, one sentence, when !Ok
  TPeriodicOrbit Orbit;  // when Ok
};

// Newton's method for a point of period Period near Start (symmetric or not).
TNewtonResult FindOrbitNear(const TMap& Map, TPoint Start, int Period);

// The orbit of period Period through P with its stability and rotation number (Points[0] = P,
// Symmetric false); the parts every search and Newton's method fill in the same way.
TPeriodicOrbit MakeOrbit(const TMap& Map, TPoint P, int Period);

// The point at signed distance S from O along the line of symmetry at Map's angle,
// S·(cos α/2, sin α/2) in extended precision: the line's parameter the symmetric search uses.
TPoint PointOnLine(const TMap& Map, TKvR S);

// The signed distances S for which S·(HalfCos, HalfSin) — the line of symmetry, HalfCos and
// HalfSin the cosine and sine of α/2 — lies in [XMin, XMax] × [YMin, YMax]; empty when
// Low > High.
std::pair<TKvR, TKvR> LineRangeInWindow(TKvR HalfCos, TKvR HalfSin, TKvR XMin, TKvR XMax,
                                        TKvR YMin, TKvR YMax);

// |T^Period(P) − P| in extended precision, the test a periodic point passes.
TKvR Closure(const TMap& Map, TPoint P, int Period);

// The closure a point of an orbit whose Period-step Jacobian is M can reach in extended
// precision: 1e-15, widened for strongly unstable orbits whose rounding T^n magnifies.
TKvR ClosureTolerance(const TMatrix2& M);

}  // namespace Analysis
