#include "PeriodicOrbits.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <tuple>
#include <utility>

#include "Workers.h"

namespace Analysis {

namespace {

constexpr TKvR kPi = std::numbers::pi_v<TKvR>;
// An orbit with a point farther than this from O escapes: it is not a periodic orbit.
constexpr TKvR kEscapeRadius = 100;
// |R| or |R − 1| below this times the size of M: parabolic (the residue is known to about the
// rounding of M's entries).
constexpr TKvR kParabolicResidue = 1e-17L;
// A point that comes back within this distance after fewer steps has that smaller period.
constexpr TKvR kSmallerPeriodDistance = 1e-11L;
// Points of one orbit found from different roots agree to the roots' precision; distinct orbits
// of one period are this far apart except at a bifurcation.
constexpr TKvR kSameOrbitDistance = 1e-9L;
// A point this close to a symmetry curve lies on it.
constexpr TKvR kOnCurveDistance = 1e-12L;

TKvR Norm(TPoint P) { return std::hypot(P.X, P.Y); }
TKvR Distance(TPoint A, TPoint B) { return std::hypot(A.X - B.X, A.Y - B.Y); }

TMatrix2 Multiply(const TMatrix2& L, const TMatrix2& R) {
  return {L.A * R.A + L.B * R.C, L.A * R.B + L.B * R.D, L.C * R.A + L.D * R.C,
          L.C * R.B + L.D * R.D};
}

TKvR MatrixSize(const TMatrix2& M) {
  return std::max({std::fabs(M.A), std::fabs(M.B), std::fabs(M.C), std::fabs(M.D)});
}

EOrbitKind KindOfResidue(TKvR Residue, const TMatrix2& M) {
  const TKvR tolerance = kParabolicResidue * std::max<TKvR>(1, MatrixSize(M));
  if (std::fabs(Residue) <= tolerance || std::fabs(Residue - 1) <= tolerance)
    return EOrbitKind::Parabolic;
  return Residue > 0 && Residue < 1 ? EOrbitKind::Elliptic : EOrbitKind::Hyperbolic;
}

// The eigenvalues of a matrix of determinant 1 from its trace.
void EigenvaluesOfTrace(TKvR Trace, TEigen (&Eigen)[2]) {
  const TKvR half = Trace / 2, discriminant = half * half - 1;
  if (discriminant >= 0) {
    const TKvR root = std::sqrt(discriminant);
    // The larger one without cancellation, the smaller as its inverse (determinant 1).
    const TKvR big = half >= 0 ? half + root : half - root;
    Eigen[0] = {big, 0};
    Eigen[1] = {big != 0 ? 1 / big : 0, 0};
  } else {
    const TKvR root = std::sqrt(-discriminant);
    Eigen[0] = {half, root};
    Eigen[1] = {half, -root};
  }
}

// The two symmetry curves, each parametrised by one real t: the parabola y = x²/2 by x, the line
// of symmetry through O at angle α/2 by the signed distance from O (so α near π, where the line
// turns vertical, needs no special case).
enum class ECurve { Parabola, Line };

struct TCurves {
  TKvR HalfCos, HalfSin;  // cos α/2, sin α/2: the line's direction
  explicit TCurves(const TMap& Map)
      : HalfCos(std::cos(static_cast<TKvR>(Map.Alpha()) / 2)),
        HalfSin(std::sin(static_cast<TKvR>(Map.Alpha()) / 2)) {}

  TPoint At(ECurve Curve, TKvR T) const {
    if (Curve == ECurve::Parabola) return {T, T * T / 2};
    return {T * HalfCos, T * HalfSin};
  }
  TPoint Tangent(ECurve Curve, TKvR T) const {
    if (Curve == ECurve::Parabola) return {1, T};
    return {HalfCos, HalfSin};
  }
  // The parameter of the curve's point nearest P (for P close to the curve).
  TKvR ParameterOf(ECurve Curve, TPoint P) const {
    return Curve == ECurve::Parabola ? P.X : P.X * HalfCos + P.Y * HalfSin;
  }
  // A signed offset of P from the curve, zero on it, with its gradient.
  TKvR Offset(ECurve Curve, TPoint P) const {
    if (Curve == ECurve::Parabola) return P.Y - P.X * P.X / 2;
    return P.Y * HalfCos - P.X * HalfSin;
  }
  TPoint OffsetGradient(ECurve Curve, TPoint P) const {
    if (Curve == ECurve::Parabola) return {-P.X, 1};
    return {-HalfSin, HalfCos};
  }
};

// One half-period condition: the point at t on Source is mapped Steps times onto Target. With
// the reversors I₀ (parabola) and I₁ (line), I T^m I = T^−m and I₁ = T I₀, a root gives a point of
// period Period: 2m when both curves are the same, 2m − 1 from the parabola to the line and 2m + 1
// from the line to the parabola. Every symmetric orbit of period n has, for each of its points on
// a curve, a root of exactly one of these (n even: its two curve points on one curve, half a
// period apart; n odd: one point on each curve).
struct TCondition {
  ECurve Source, Target;
  int Steps, Period;
};

std::vector<TCondition> Conditions(ECurve Source, int PeriodMin, int PeriodMax) {
  std::vector<TCondition> result;
  for (int steps = 0; steps <= PeriodMax; ++steps)
    for (ECurve target : {ECurve::Parabola, ECurve::Line}) {
      int period;
      if (target == Source)
        period = 2 * steps;
      else if (Source == ECurve::Parabola)
        period = 2 * steps - 1;
      else
        period = 2 * steps + 1;
      if (period >= std::max(PeriodMin, 1) && period <= PeriodMax)
        result.push_back({Source, target, steps, period});
    }
  return result;
}

// The condition's function along the curve, and its derivative when Slope is given.
TKvR ConditionValue(const TMap& Map, const TCurves& Curves, const TCondition& Condition, TKvR T,
                    TKvR* Slope = nullptr) {
  TPoint p = Curves.At(Condition.Source, T), w = Curves.Tangent(Condition.Source, T);
  for (int k = 0; k < Condition.Steps; ++k) {
    if (Slope) {
      const TMatrix2 m = Map.Jacobian(p);
      w = {m.A * w.X + m.B * w.Y, m.C * w.X + m.D * w.Y};
    }
    p = Map.Step(p);
  }
  if (Slope) {
    const TPoint g = Curves.OffsetGradient(Condition.Target, p);
    *Slope = g.X * w.X + g.Y * w.Y;
  }
  return Curves.Offset(Condition.Target, p);
}

// Brent's method on a bracket [A, B] with F(A), F(B) of opposite signs (or one zero), to the
// resolution of extended precision.
template <typename TFunction>
TKvR Brent(const TFunction& F, TKvR A, TKvR B, TKvR FA, TKvR FB) {
  if (FA == 0) return A;
  if (FB == 0) return B;
  TKvR c = A, fc = FA, d = B - A, e = d;
  const TKvR eps = std::numeric_limits<TKvR>::epsilon();
  for (int iteration = 0; iteration < 300; ++iteration) {
    if ((FB > 0) == (fc > 0)) {
      c = A;
      fc = FA;
      d = e = B - A;
    }
    if (std::fabs(fc) < std::fabs(FB)) {
      A = B;
      B = c;
      c = A;
      FA = FB;
      FB = fc;
      fc = FA;
    }
    const TKvR tol = 2 * eps * std::fabs(B) + std::numeric_limits<TKvR>::denorm_min();
    const TKvR m = (c - B) / 2;
    if (std::fabs(m) <= tol || FB == 0) return B;
    if (std::fabs(e) >= tol && std::fabs(FA) > std::fabs(FB)) {
      TKvR p, q, r;
      const TKvR s = FB / FA;
      if (A == c) {
        p = 2 * m * s;
        q = 1 - s;
      } else {
        q = FA / fc;
        r = FB / fc;
        p = s * (2 * m * q * (q - r) - (B - A) * (r - 1));
        q = (q - 1) * (r - 1) * (s - 1);
      }
      if (p > 0)
        q = -q;
      else
        p = -p;
      if (2 * p < std::min(3 * m * q - std::fabs(tol * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = e = m;
      }
    } else {
      d = e = m;
    }
    A = B;
    FA = FB;
    B += std::fabs(d) > tol ? d : (m > 0 ? tol : -tol);
    FB = F(B);
  }
  return B;
}

// Newton's method along the curve from a root Brent left, kept while it lowers |F| inside
// [Low, High].
TKvR PolishRoot(const TMap& Map, const TCurves& Curves, const TCondition& Condition, TKvR T,
                TKvR Low, TKvR High) {
  TKvR slope = 0;
  TKvR value = ConditionValue(Map, Curves, Condition, T, &slope);
  for (int iteration = 0; iteration < 4 && value != 0 && slope != 0; ++iteration) {
    const TKvR next = T - value / slope;
    if (!(next >= Low && next <= High)) break;
    TKvR nextSlope = 0;
    const TKvR nextValue = ConditionValue(Map, Curves, Condition, next, &nextSlope);
    if (!(std::fabs(nextValue) < std::fabs(value))) break;
    T = next;
    value = nextValue;
    slope = nextSlope;
  }
  return T;
}

// The Period-step Jacobian along the orbit of P, and whether the orbit stays within the escape
// radius.
bool OrbitJacobian(const TMap& Map, TPoint P, int Period, TMatrix2& M, TPoint& End) {
  M = TMatrix2{};
  bool bounded = Norm(P) <= kEscapeRadius;
  for (int k = 0; k < Period; ++k) {
    M = Multiply(Map.Jacobian(P), M);
    P = Map.Step(P);
    if (!(Norm(P) <= kEscapeRadius)) bounded = false;
  }
  End = P;
  return bounded;
}

// The smallest proper divisor d of Period with T^d(P) back at P, or 0.
int SmallerPeriod(const TMap& Map, TPoint P, int Period) {
  TPoint q = P;
  for (int d = 1; d < Period; ++d) {
    q = Map.Step(q);
    if (Period % d == 0 && Distance(q, P) <= kSmallerPeriodDistance * (1 + Norm(P))) return d;
  }
  return 0;
}

bool InWindow(const TOrbitSearch& Search, TPoint P) {
  return P.X >= Search.XMin && P.X <= Search.XMax && P.Y >= Search.YMin && P.Y <= Search.YMax;
}

// The parameter interval of a curve that can lie in the window (the parabola's may overshoot;
// roots outside the window are dropped later). Empty when Low > High.
std::pair<TKvR, TKvR> CurveRange(const TCurves& Curves, ECurve Curve, const TOrbitSearch& S) {
  if (Curve == ECurve::Parabola) {
    if (S.YMax < 0) return {1, 0};
    const TKvR reach = std::sqrt(2 * S.YMax);
    return {std::max(S.XMin, -reach), std::min(S.XMax, reach)};
  }
  return LineRangeInWindow(Curves.HalfCos, Curves.HalfSin, S.XMin, S.XMax, S.YMin, S.YMax);
}

// The part of [Low, High] worth scanning on a curve: the points of the periodic orbits sought
// stay within the escape radius for Steps steps, and in a window much larger than the bounded
// part of the plane nearly all of the scan's samples would escape, leaving too few where the
// orbits are. So the range is narrowed to the hull of the samples of a coarse scan that stay
// that long, widened by a margin; a range that would not shrink to less than half is kept as it
// is (the scan then samples exactly as without the narrowing).
std::pair<TKvR, TKvR> BoundedRange(const TMap& Map, const TCurves& Curves, ECurve Curve,
                                   TKvR Low, TKvR High, int Steps) {
  constexpr int kCoarse = 1 << 16;
  // On both curves a point's distance from O is at least |t|.
  const TKvR Lo = std::max(Low, -kEscapeRadius), Hi = std::min(High, kEscapeRadius);
  if (!(Lo <= Hi)) return {1, 0};
  const TKvR step = (Hi - Lo) / kCoarse;
  if (!(step > 0)) return {Lo, Hi};
  int first = -1, last = -1;
  for (int i = 0; i <= kCoarse; ++i) {
    TPoint p = Curves.At(Curve, Lo + step * i);
    bool bounded = Norm(p) <= kEscapeRadius;
    for (int k = 0; k < Steps && bounded; ++k) {
      p = Map.Step(p);
      bounded = Norm(p) <= kEscapeRadius;
    }
    if (!bounded) continue;
    if (first < 0) first = i;
    last = i;
  }
  if (first < 0) return {1, 0};  // nothing stays: no orbit to find
  const TKvR margin = step * 2 + (last - first) * step / 20;
  const TKvR low = std::max(Lo, Lo + step * first - margin),
             high = std::min(Hi, Lo + step * last + margin);
  if (high - low >= (High - Low) / 2) return {Low, High};
  return {low, high};
}

// A point of a symmetric orbit found as a root: P on the root's source curve, Partner = T^Steps(P)
// on its target curve.
struct TRootPoint {
  int Period;
  TCondition Condition;
  TPoint P, Partner;
};

// The scan's resolution. Each condition's function is a polynomial along the curve (of degree at
// most 2^(m+2) after m steps, 256 for m = 6), so it has few roots in the window, but two of them
// can lie close together: a pair born at a saddle-centre bifurcation, or a chain born at a
// resonance beside O's own root. A sign change is bracketed between neighbouring samples; a pair
// of roots between two samples shows no sign change but makes |F| dip, and every sample where |F|
// has a local minimum without a sign change is searched for the extremum between its neighbours:
// when that crosses zero it brackets both roots. So a pair closer than the spacing is still found
// unless F turns more than twice within one spacing. With 2^18 intervals the spacing is 1.1e-5 on
// the parabola and at most 1.6e-5 on the line in the default window [−1.5, 1.5]²; a chain born near
// O at cos α − cos 2πp/q = δ lies at a distance of about 2√δ, so it is found from δ ≈ 1e-10 on.
// The roots did not change when the scan was made 16 times finer (periods 1–12 at several angles).
// The scan costs 2 · 2^18 · 6 map steps in extended precision, a few hundredths of a second.
constexpr int kScanIntervals = 1 << 18;
constexpr int kChunkIntervals = 2048;

// The roots of every condition in the samples [First, Last] (intervals First…Last − 1) of one
// curve, refined and checked: only points of true minimal period that do not escape.
void ScanChunk(const TMap& Map, const TCurves& Curves, const TOrbitSearch& Search, ECurve Source,
               const std::vector<TCondition>& Conds, TKvR T0, TKvR Step, int First, int Last,
               std::vector<TKvR>& Values, std::vector<TRootPoint>& Out) {
  const int lo = std::max(0, First - 1), hi = std::min(kScanIntervals, Last + 1);
  const int count = hi - lo + 1;
  int maxSteps = 0;
  for (const TCondition& c : Conds) maxSteps = std::max(maxSteps, c.Steps);
  // Values[condition · count + sample − lo], kept by the caller between chunks (allocating it
  // anew for each chunk costs more than the scan).
  Values.resize(Conds.size() * count);
  std::vector<TPoint> images(maxSteps + 1);
  const auto sampleT = [&](int i) { return T0 + Step * i; };
  for (int i = lo; i <= hi; ++i) {
    TPoint p = Curves.At(Source, sampleT(i));
    images[0] = p;
    for (int k = 1; k <= maxSteps; ++k) images[k] = p = Map.Step(p);
    for (std::size_t c = 0; c < Conds.size(); ++c)
      Values[c * count + i - lo] = Curves.Offset(Conds[c].Target, images[Conds[c].Steps]);
  }

  const auto accept = [&](const TCondition& condition, TKvR t) {
    const TPoint p = Curves.At(Source, t);
    if (!InWindow(Search, p)) return;
    TMatrix2 m;
    TPoint end;
    if (!OrbitJacobian(Map, p, condition.Period, m, end)) return;
    if (Distance(end, p) > ClosureTolerance(m)) return;
    if (SmallerPeriod(Map, p, condition.Period) != 0) return;
    TPoint partner = p;
    for (int k = 0; k < condition.Steps; ++k) partner = Map.Step(partner);
    Out.push_back({condition.Period, condition, p, partner});
  };
  const auto refine = [&](const TCondition& condition, TKvR a, TKvR b, TKvR fa, TKvR fb) {
    const auto f = [&](TKvR t) { return ConditionValue(Map, Curves, condition, t); };
    const TKvR root = Brent(f, a, b, fa, fb);
    accept(condition, PolishRoot(Map, Curves, condition, root, std::min(a, b), std::max(a, b)));
  };

  for (std::size_t c = 0; c < Conds.size(); ++c) {
    const TCondition& condition = Conds[c];
    const TKvR* v = Values.data() + c * count;
    const auto at = [&](int i) { return v[i - lo]; };
    for (int i = First; i < Last; ++i) {
      const TKvR a = at(i), b = at(i + 1);
      if (a == 0) {
        accept(condition, sampleT(i));
      } else if ((a < 0 && b > 0) || (a > 0 && b < 0)) {
        refine(condition, sampleT(i), sampleT(i + 1), a, b);
      } else if (i > 0 && i < kScanIntervals) {
        // A dip of |F| at sample i without a sign change: a pair of close roots may hide here.
        const TKvR before = at(i - 1);
        if (!(std::fabs(a) < std::fabs(before) && std::fabs(a) <= std::fabs(b))) continue;
        if ((before > 0) != (a > 0) || (b > 0) != (a > 0)) continue;
        const TKvR sign = a > 0 ? 1 : -1;
        const auto f = [&](TKvR t) { return sign * ConditionValue(Map, Curves, condition, t); };
        // Golden-section search for the minimum of sign·F in [t(i−1), t(i+1)].
        const TKvR ratio = (std::sqrt(TKvR(5)) - 1) / 2;
        TKvR x0 = sampleT(i - 1), x3 = sampleT(i + 1);
        TKvR x1 = x3 - ratio * (x3 - x0), x2 = x0 + ratio * (x3 - x0);
        TKvR f1 = f(x1), f2 = f(x2);
        for (int iteration = 0; iteration < 90 && f1 > 0 && f2 > 0; ++iteration) {
          if (f1 < f2) {
            x3 = x2;
            x2 = x1;
            f2 = f1;
            x1 = x3 - ratio * (x3 - x0);
            f1 = f(x1);
          } else {
            x0 = x1;
            x1 = x2;
            f1 = f2;
            x2 = x0 + ratio * (x3 - x0);
            f2 = f(x2);
          }
        }
        const TKvR tMin = f1 <= f2 ? x1 : x2, fMin = std::min(f1, f2);
        if (fMin > 0) continue;
        if (fMin == 0) {
          accept(condition, tMin);
          continue;
        }
        refine(condition, sampleT(i - 1), tMin, sign * before, sign * fMin);
        refine(condition, tMin, sampleT(i + 1), sign * fMin, sign * b);
      }
    }
    if (Last == kScanIntervals && at(Last) == 0) accept(condition, sampleT(Last));
  }
}

// A symmetric orbit's points on the symmetry curves found by roots, merged.
struct TOrbitGroup {
  int Period;
  std::vector<TPoint> Points;  // the orbit from the first root, for matching
  std::vector<TRootPoint> Roots;
};

TKvR AngleIncrement(TPoint From, TPoint To) {
  return std::atan2(From.X * To.Y - From.Y * To.X, From.X * To.X + From.Y * To.Y);
}

// The point of a group to list first: the curve point with the smallest x. A partner (found by
// mapping, not as a root) is polished onto its curve by Newton's method first.
TPoint FirstPoint(const TMap& Map, const TCurves& Curves, const TOrbitGroup& Group) {
  TPoint best = Group.Roots.front().P;
  for (const TRootPoint& root : Group.Roots)
    if (root.P.X < best.X) best = root.P;
  for (const TRootPoint& root : Group.Roots) {
    if (!(root.Partner.X < best.X - kSameOrbitDistance)) continue;
    // The partner on Target as a root of the reverse condition from Target.
    const TCondition& c = root.Condition;
    TCondition reverse{c.Target, c.Source, c.Steps, c.Period};
    if (c.Source != c.Target)
      reverse.Steps = c.Source == ECurve::Parabola ? c.Steps - 1 : c.Steps + 1;
    TKvR t = Curves.ParameterOf(c.Target, root.Partner);
    for (int iteration = 0; iteration < 6; ++iteration) {
      TKvR slope = 0;
      const TKvR value = ConditionValue(Map, Curves, reverse, t, &slope);
      if (value == 0 || slope == 0) break;
      t -= value / slope;
    }
    const TPoint polished = Curves.At(c.Target, t);
    TMatrix2 m;
    TPoint end;
    if (Distance(polished, root.Partner) <= kSameOrbitDistance &&
        OrbitJacobian(Map, polished, c.Period, m, end) &&
        Distance(end, polished) <= ClosureTolerance(m) && polished.X < best.X)
      best = polished;
  }
  return best;
}

}  // namespace

TMap::TMap(double Alpha)
    : FAlpha(Alpha),
      FSin(std::sin(static_cast<TKvR>(Alpha))),
      FCos(std::cos(static_cast<TKvR>(Alpha))) {}

TPoint TMap::Step(TPoint P) const {
  const TKvR w = P.Y - P.X * P.X;
  return {P.X * FCos - w * FSin, P.X * FSin + w * FCos};
}

TPoint TMap::Inverse(TPoint P) const {
  const TKvR u = P.X * FCos + P.Y * FSin, v = -P.X * FSin + P.Y * FCos;
  return {u, v + u * u};
}

TMatrix2 TMap::Jacobian(TPoint P) const {
  return {FCos + 2 * P.X * FSin, -FSin, FSin - 2 * P.X * FCos, FCos};
}

TPoint TMap::ReverseParabola(TPoint P) const { return {P.X, P.X * P.X - P.Y}; }

TPoint TMap::ReverseLine(TPoint P) const {
  return {P.X * FCos + P.Y * FSin, P.X * FSin - P.Y * FCos};
}

const char* KindName(EOrbitKind Kind) {
  switch (Kind) {
    case EOrbitKind::Elliptic:
      return "elliptic";
    case EOrbitKind::Hyperbolic:
      return "hyperbolic";
    case EOrbitKind::Parabolic:
      break;
  }
  return "parabolic";
}

TKvR ClosureTolerance(const TMatrix2& M) {
  // A point rounded to extended precision (1e-19 relative) comes back off by that times about
  // |M|; 1e-15 holds up to |M| = 1e3, beyond that the tolerance grows with |M|.
  return 1e-15L * std::max<TKvR>(1, MatrixSize(M) * 1e-3L);
}

TPoint PointOnLine(const TMap& Map, TKvR S) { return TCurves(Map).At(ECurve::Line, S); }

std::pair<TKvR, TKvR> LineRangeInWindow(TKvR HalfCos, TKvR HalfSin, TKvR XMin, TKvR XMax,
                                        TKvR YMin, TKvR YMax) {
  // The slabs XMin ≤ t cos ≤ XMax and YMin ≤ t sin ≤ YMax.
  TKvR low = -std::numeric_limits<TKvR>::infinity(), high = -low;
  const auto slab = [&](TKvR direction, TKvR min, TKvR max) {
    if (std::fabs(direction) < 1e-30L) {
      if (min > 0 || max < 0) high = low - 1;
      return;
    }
    TKvR a = min / direction, b = max / direction;
    if (a > b) std::swap(a, b);
    low = std::max(low, a);
    high = std::min(high, b);
  };
  slab(HalfCos, XMin, XMax);
  slab(HalfSin, YMin, YMax);
  return {low, high};
}

TKvR Closure(const TMap& Map, TPoint P, int Period) {
  TPoint q = P;
  for (int k = 0; k < Period; ++k) q = Map.Step(q);
  return Distance(q, P);
}

TPeriodicOrbit MakeOrbit(const TMap& Map, TPoint P, int Period) {
  TPeriodicOrbit orbit;
  orbit.Period = Period;
  TMatrix2 m;
  TKvR turn = 0;
  bool throughO = false;
  TPoint q = P;
  for (int k = 0; k < Period; ++k) {
    orbit.Points.push_back(q);
    m = Multiply(Map.Jacobian(q), m);
    const TPoint next = Map.Step(q);
    if ((q.X == 0 && q.Y == 0) || (next.X == 0 && next.Y == 0))
      throughO = true;
    else
      turn += AngleIncrement(q, next);
    q = next;
  }
  const TKvR trace = m.A + m.D;
  orbit.Residue = (2 - trace) / 4;
  orbit.Kind = KindOfResidue(orbit.Residue, m);
  EigenvaluesOfTrace(trace, orbit.Eigenvalues);
  if (!throughO) {
    orbit.RotationNumber = turn / (2 * kPi * Period);
    const long winding = std::lround(static_cast<double>(turn / (2 * kPi)));
    if (winding != 0) {
      const int divisor = std::gcd(static_cast<int>(std::labs(winding)), Period);
      orbit.RotationP = static_cast<int>(winding) / divisor;
      orbit.RotationQ = Period / divisor;
    }
  }
  return orbit;
}

std::vector<TPeriodicOrbit> FixedPoints(const TMap& Map) {
  std::vector<TPeriodicOrbit> result;
  TPeriodicOrbit o = MakeOrbit(Map, {0, 0}, 1);
  o.Symmetric = true;
  o.RotationNumber = static_cast<TKvR>(Map.Alpha()) / (2 * kPi);
  result.push_back(o);
  const TKvR half = static_cast<TKvR>(Map.Alpha()) / 2;
  const TKvR halfCos = std::cos(half);
  if (std::fabs(halfCos) > 1e-9L) {
    const TKvR t = std::sin(half) / halfCos;
    if (t != 0) {
      TPeriodicOrbit h = MakeOrbit(Map, {2 * t, 2 * t * t}, 1);
      h.Symmetric = true;
      result.push_back(h);
    }
  }
  return result;
}

std::optional<TPeriodicOrbit> FixedPointH(const TMap& Map) {
  for (const TPeriodicOrbit& orbit : FixedPoints(Map))
    if (orbit.Points[0].X != 0 || orbit.Points[0].Y != 0) return orbit;
  return std::nullopt;
}

bool HIsHyperbolic(const TMap& Map) {
  const std::optional<TPeriodicOrbit> h = FixedPointH(Map);
  return h && h->Kind == EOrbitKind::Hyperbolic;
}

TOrbitSearchResult FindSymmetricOrbits(const TMap& Map, const TOrbitSearch& Search,
                                       const std::atomic<bool>* Stop,
                                       const std::function<void(int, int)>& Progress) {
  TOrbitSearchResult result;
  const TCurves curves(Map);
  struct TJob {
    ECurve Source;
    TKvR T0, Step;
    int First, Last;
  };
  std::vector<TJob> jobs;
  std::vector<std::vector<TCondition>> conditions(2);
  for (ECurve source : {ECurve::Parabola, ECurve::Line}) {
    conditions[static_cast<int>(source)] = Conditions(source, Search.PeriodMin, Search.PeriodMax);
    if (conditions[static_cast<int>(source)].empty()) continue;
    auto [low, high] = CurveRange(curves, source, Search);
    if (!(low <= high)) continue;
    int steps = 0;
    for (const TCondition& c : conditions[static_cast<int>(source)]) steps = std::max(steps, c.Steps);
    std::tie(low, high) = BoundedRange(Map, curves, source, low, high, steps);
    if (!(low <= high)) continue;
    const TKvR step = (high - low) / kScanIntervals;
    for (int first = 0; first < kScanIntervals; first += kChunkIntervals)
      jobs.push_back({source, low, step, first, std::min(first + kChunkIntervals, kScanIntervals)});
  }
  std::vector<std::vector<TRootPoint>> found(jobs.size());
  std::atomic<int> next{0}, done{0};
  std::atomic<bool> cancelled{false};
  const int threads = std::max(1, Search.Threads > 0 ? Search.Threads : CoreCount());
  RunOnThreads(std::min<int>(threads, std::max<std::size_t>(jobs.size(), 1)), [&](int) {
    std::vector<TKvR> values;
    for (;;) {
      if (Stop && Stop->load(std::memory_order_relaxed)) {
        cancelled = true;
        return;
      }
      const int index = next.fetch_add(1);
      if (index >= static_cast<int>(jobs.size())) return;
      const TJob& job = jobs[index];
      ScanChunk(Map, curves, Search, job.Source, conditions[static_cast<int>(job.Source)], job.T0,
                job.Step, job.First, job.Last, values, found[index]);
      const int finished = done.fetch_add(1) + 1;
      if (Progress) Progress(finished, static_cast<int>(jobs.size()));
    }
  });
  result.Cancelled = cancelled.load();

  // Merge the roots of one orbit, in the jobs' order (the same whatever the number of threads).
  std::vector<TOrbitGroup> groups;
  for (const std::vector<TRootPoint>& roots : found)
    for (const TRootPoint& root : roots) {
      TOrbitGroup* match = nullptr;
      for (TOrbitGroup& group : groups) {
        if (group.Period != root.Period) continue;
        for (const TPoint& q : group.Points)
          if (Distance(q, root.P) <= kSameOrbitDistance * (1 + Norm(q))) {
            match = &group;
            break;
          }
        if (match) break;
      }
      if (!match) {
        groups.push_back({root.Period, {}, {}});
        match = &groups.back();
        TPoint q = root.P;
        for (int k = 0; k < root.Period; ++k, q = Map.Step(q)) match->Points.push_back(q);
      }
      match->Roots.push_back(root);
    }
  for (const TOrbitGroup& group : groups) {
    TPeriodicOrbit orbit = MakeOrbit(Map, FirstPoint(Map, curves, group), group.Period);
    orbit.Symmetric = true;
    result.Orbits.push_back(std::move(orbit));
  }
  std::sort(result.Orbits.begin(), result.Orbits.end(),
            [](const TPeriodicOrbit& a, const TPeriodicOrbit& b) {
              if (a.Period != b.Period) return a.Period < b.Period;
              if (a.Points[0].X != b.Points[0].X) return a.Points[0].X < b.Points[0].X;
              return a.Points[0].Y < b.Points[0].Y;
            });
  return result;
}

TNewtonResult FindOrbitNear(const TMap& Map, TPoint Start, int Period) {
  TNewtonResult result;
  if (Period < 1) {
    result.Reason = "The period must be at least 1.";
    return result;
  }
  constexpr int kMaxSteps = 50;
  TPoint p = Start;
  TMatrix2 m;
  TPoint end;
  if (!OrbitJacobian(Map, p, Period, m, end)) {
    result.Reason = "The orbit escapes.";
    return result;
  }
  TKvR residual = Distance(end, p);
  bool converged = residual <= ClosureTolerance(m);
  for (int iteration = 0; iteration < kMaxSteps && !converged; ++iteration) {
    // (M − I) δ = p − T^n(p)
    const TKvR a = m.A - 1, b = m.B, c = m.C, d = m.D - 1;
    const TKvR det = a * d - b * c;
    const TKvR scale = std::max({std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d), TKvR(1)});
    if (!(std::fabs(det) > 1e-16L * scale * scale)) {
      result.Reason = "The Jacobian is singular.";
      return result;
    }
    const TKvR fx = end.X - p.X, fy = end.Y - p.Y;
    const TKvR dx = (-fx * d + b * fy) / det, dy = (c * fx - a * fy) / det;
    // Damped: halve the step until the residual falls (or the step is tiny).
    TKvR lambda = 1;
    bool stepped = false;
    for (int halving = 0; halving < 30; ++halving, lambda /= 2) {
      const TPoint trial{p.X + lambda * dx, p.Y + lambda * dy};
      TMatrix2 trialM;
      TPoint trialEnd;
      if (!OrbitJacobian(Map, trial, Period, trialM, trialEnd)) continue;
      const TKvR trialResidual = Distance(trialEnd, trial);
      if (trialResidual < residual || halving == 29) {
        p = trial;
        m = trialM;
        end = trialEnd;
        residual = trialResidual;
        stepped = true;
        break;
      }
    }
    if (!stepped) {
      result.Reason = "The orbit escapes.";
      return result;
    }
    converged = residual <= ClosureTolerance(m);
  }
  if (!converged) {
    result.Reason = "Newton did not converge in " + std::to_string(kMaxSteps) + " steps.";
    return result;
  }
  if (const int smaller = SmallerPeriod(Map, p, Period)) {
    result.Reason = "The point found has a smaller period " + std::to_string(smaller) + ".";
    return result;
  }
  // A symmetric orbit is listed from its curve point with the smallest x, like the search.
  const TCurves curves(Map);
  TPoint first = p;
  bool symmetric = false;
  TPoint q = p;
  for (int k = 0; k < Period; ++k, q = Map.Step(q))
    for (ECurve curve : {ECurve::Parabola, ECurve::Line})
      if (std::fabs(curves.Offset(curve, q)) <= kOnCurveDistance * (1 + Norm(q)) &&
          (!symmetric || q.X < first.X)) {
        first = q;
        symmetric = true;
      }
  result.Orbit = MakeOrbit(Map, first, Period);
  result.Orbit.Symmetric = symmetric;
  result.Ok = true;
  return result;
}

}  // namespace Analysis
