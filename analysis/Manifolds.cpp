#include "Manifolds.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Workers.h"

namespace Analysis {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TMatrix2 Multiply(const TMatrix2& L, const TMatrix2& R) {
  return {L.A * R.A + L.B * R.C, L.A * R.B + L.B * R.D, L.C * R.A + L.D * R.C,
          L.C * R.B + L.D * R.D};
}

bool IsBreak(const TCurvePoint& P) { return std::isnan(P.X); }

// The branch being grown: the map F, the curve so far, and where on the curve the last point's
// preimage lies (a position: index + fraction along the polyline).
class TGrower {
 public:
  TGrower(const TMap& map, int steps, const TManifoldParams& params, TManifoldBranch& branch)
      : FMap(map), FSteps(steps), FParams(params), FBranch(branch), FCurve(branch.Points) {}

  // Grows from the curve's first two points (the orbit's point and the start of the first
  // domain). False when Stop ended it.
  bool Grow(const std::atomic<bool>* stop) {
    TKvR u = 1;  // the preimage position of the curve's last point
    struct TNote {
      TManifoldBranch& Branch;
      const TKvR& U;
      ~TNote() { Branch.Mapped = static_cast<long>(U); }
    } note{FBranch, u};
    Push(F(At(1)));
    TKvR du = 0.25L;
    bool outside = false;
    long polls = 0;
    for (;;) {
      if ((++polls & 1023) == 0 && stop && stop->load(std::memory_order_relaxed)) return false;
      if (FBranch.Arc >= FParams.ArcLength) return true;
      if (static_cast<long>(FCurve.size()) >= FParams.MaxPoints) {
        FBranch.Truncated = true;
        return true;
      }
      if (outside) {
        if (!ReEnter(u)) {
          FBranch.Escaped = true;
          return true;
        }
        outside = false;
        du = 1.0L / 64;
        continue;
      }
      // Positions up to End are interpolated within one piece of the curve.
      const long brk = NextBreak(static_cast<long>(u));
      const TKvR end = static_cast<TKvR>(brk >= 0 ? brk - 1 : Last());
      if (u >= end) {
        if (brk < 0) {  // the preimage caught up with the curve: nothing is left inside
          FBranch.Escaped = true;
          return true;
        }
        // The preimage's piece ends, and so does the image's; the next piece of the image
        // starts where the image of the preimage's next piece comes inside.
        PushBreak();
        u = static_cast<TKvR>(brk);
        outside = true;
        continue;
      }
      TKvR target = std::min(u + du, end);
      TPoint c = F(At(target));
      if (!Inside(c)) {
        TKvR lo = u, hi = target;  // the image of lo is inside, of hi outside
        Bisect(lo, hi, true);
        if (lo == u) {  // the curve leaves the disc at its last point
          PushBreak();
          outside = true;
          continue;
        }
        target = lo;
        c = F(At(target));
      }
      // The gap and the turn are those of the points as stored.
      c = {static_cast<double>(c.X), static_cast<double>(c.Y)};
      const TCurvePoint lp = FCurve.back();
      const TKvR dx = c.X - lp.X, dy = c.Y - lp.Y;
      const TKvR d = std::hypot(dx, dy);
      TKvR turn = 0;
      if (FCurve.size() >= 2 && !IsBreak(FCurve[FCurve.size() - 2])) {
        const TCurvePoint& pp = FCurve[FCurve.size() - 2];
        const TKvR ex = static_cast<TKvR>(lp.X) - pp.X, ey = static_cast<TKvR>(lp.Y) - pp.Y;
        turn = std::fabs(std::atan2(ex * dy - ey * dx, ex * dx + ey * dy));
      }
      const bool tooFar = d > FParams.MaxGap;
      const bool tooSharp = turn > FParams.MaxAngle && d > FParams.MinGap;
      const bool canShrink = target - u > std::numeric_limits<TKvR>::epsilon() * (1 + u) * 4;
      if ((tooFar || tooSharp) && canShrink) {
        du = (target - u) / 2;
        continue;
      }
      Push(c);
      FBranch.Arc += d;
      FBranch.LargestGap = std::max(FBranch.LargestGap, d);
      du = target - u;
      u = target;
      if (d < FParams.MaxGap / 3 && turn < FParams.MaxAngle / 3) du *= 2;
    }
  }

 private:
  TPoint F(TPoint p) const { return Iterate(FMap, p, FSteps); }

  bool Inside(TPoint p) const {
    return std::isfinite(p.X) && std::isfinite(p.Y) && std::hypot(p.X, p.Y) <= FParams.Radius;
  }

  long Last() const { return static_cast<long>(FCurve.size()) - 1; }

  // The polyline's point at a position whose segment's ends are points of one piece.
  TPoint At(TKvR position) const {
    const long i = static_cast<long>(position);
    const TKvR f = position - static_cast<TKvR>(i);
    const TCurvePoint& a = FCurve[i];
    if (f == 0) return {a.X, a.Y};
    const TCurvePoint& b = FCurve[i + 1];
    return {a.X + f * (static_cast<TKvR>(b.X) - a.X), a.Y + f * (static_cast<TKvR>(b.Y) - a.Y)};
  }

  // Narrows [Lo, Hi] to the crossing of the circle: the image of Lo stays inside when
  // LoInside, of Hi otherwise.
  void Bisect(TKvR& lo, TKvR& hi, bool loInside) const {
    for (int k = 0; k < 80; ++k) {
      const TKvR mid = lo + (hi - lo) / 2;
      if (mid <= lo || mid >= hi) return;
      (Inside(F(At(mid))) == loInside ? lo : hi) = mid;
    }
  }

  void Push(TPoint p) { FCurve.push_back({static_cast<double>(p.X), static_cast<double>(p.Y)}); }

  void PushBreak() {
    if (IsBreak(FCurve.back())) return;
    FBreaks.push_back(static_cast<long>(FCurve.size()));
    FCurve.push_back({kNaN, kNaN});
  }

  // The first break after index I, or −1.
  long NextBreak(long i) {
    while (FBreakCursor < FBreaks.size() && FBreaks[FBreakCursor] <= i) ++FBreakCursor;
    return FBreakCursor < FBreaks.size() ? FBreaks[FBreakCursor] : -1;
  }

  // Outside the disc from position U (a point of the curve whose image is outside, or a break):
  // scans the curve's points after U for the first whose image is inside, finds the entry
  // between it and the point before, and starts a new piece there. False when the curve's
  // points run out first (they do not grow meanwhile).
  bool ReEnter(TKvR& u) {
    TKvR lo = u;
    bool loValid = !IsBreak(FCurve[static_cast<long>(u)]);
    for (long j = static_cast<long>(u) + 1; j <= Last(); ++j) {
      if (IsBreak(FCurve[j])) {
        loValid = false;
        continue;
      }
      if (Inside(F(At(static_cast<TKvR>(j))))) {
        TKvR hi = static_cast<TKvR>(j);
        if (loValid) Bisect(lo, hi, false);
        u = hi;
        Push(F(At(u)));
        return true;
      }
      lo = static_cast<TKvR>(j);
      loValid = true;
    }
    return false;
  }

  const TMap& FMap;
  int FSteps;
  const TManifoldParams& FParams;
  TManifoldBranch& FBranch;
  std::vector<TCurvePoint>& FCurve;
  std::vector<long> FBreaks;  // indices of the curve's breaks, ascending
  std::size_t FBreakCursor = 0;
};

}  // namespace

const char* ManifoldKindName(EManifoldKind Kind) {
  return Kind == EManifoldKind::Unstable ? "unstable" : "stable";
}

TPoint Iterate(const TMap& Map, TPoint P, int Steps) {
  if (Steps >= 0)
    for (int k = 0; k < Steps; ++k) P = Map.Step(P);
  else
    for (int k = 0; k < -Steps; ++k) P = Map.Inverse(P);
  return P;
}

TMatrix2 PeriodJacobian(const TMap& Map, TPoint P, int Period) {
  TMatrix2 m;
  for (int k = 0; k < Period; ++k) {
    m = Multiply(Map.Jacobian(P), m);
    P = Map.Step(P);
  }
  return m;
}

std::vector<TCurvePoint> Reflect(const TMap& Map, const std::vector<TCurvePoint>& Curve,
                                 bool Line) {
  std::vector<TCurvePoint> out;
  out.reserve(Curve.size());
  for (const TCurvePoint& p : Curve) {
    if (IsBreak(p)) {
      out.push_back(p);
      continue;
    }
    const TPoint q = Line ? Map.ReverseLine({p.X, p.Y}) : Map.ReverseParabola({p.X, p.Y});
    out.push_back({static_cast<double>(q.X), static_cast<double>(q.Y)});
  }
  return out;
}

bool GrowBranch(const TMap& Map, TPoint P, int Steps, int Side, const TManifoldParams& Params,
                const std::atomic<bool>* Stop, TManifoldBranch& Branch, std::string& Reason) {
  const int period = Steps >= 0 ? Steps : -Steps;
  TMatrix2 m = PeriodJacobian(Map, P, period);
  if (Steps < 0) m = {m.D, -m.B, -m.C, m.A};  // the inverse (determinant 1)
  const TKvR trace = m.A + m.D;
  if (!(std::fabs(trace) > 2)) {
    Reason = "the point is not hyperbolic";
    return false;
  }
  const TKvR root = std::sqrt(trace * trace - 4);
  TKvR lambda = trace > 0 ? (trace + root) / 2 : (trace - root) / 2;
  // The eigenvector of λ: the larger of the two forms, pointing to x ≥ 0.
  TKvR vx = m.B, vy = lambda - m.A;
  const TKvR wx = lambda - m.D, wy = m.C;
  if (std::hypot(wx, wy) > std::hypot(vx, vy)) vx = wx, vy = wy;
  const TKvR norm = std::hypot(vx, vy);
  vx /= norm;
  vy /= norm;
  if (vx < 0 || (vx == 0 && vy < 0)) vx = -vx, vy = -vy;
  int steps = Steps;
  if (lambda < 0) {  // the branches swap sides at every step: grow with the square
    steps *= 2;
    lambda *= lambda;
  }
  // The first domain: from P + δv to its image, short enough that the eigenvector's line
  // stands for the curve to well within 1e-12.
  const TKvR delta = std::min({1e-7L, 1e-6L / lambda, Params.MaxGap / lambda});
  Branch.Side = Side;
  Branch.Points.clear();
  Branch.Points.push_back({static_cast<double>(P.X), static_cast<double>(P.Y)});
  Branch.Points.push_back(
      {static_cast<double>(P.X + Side * delta * vx), static_cast<double>(P.Y + Side * delta * vy)});
  TGrower grower(Map, steps, Params, Branch);
  if (grower.Grow(Stop)) return true;
  Reason = "cancelled";
  return false;
}

TManifoldResult GrowManifolds(const TMap& Map, const TPeriodicOrbit& Orbit,
                              const TManifoldRequest& Request, const std::atomic<bool>* Stop) {
  TManifoldResult result;
  if (Orbit.Points.empty() || Orbit.Period < 1) {
    result.Reason = "no orbit";
    return result;
  }
  for (const TPoint& p : Orbit.Points)
    if (!(std::isfinite(p.X) && std::isfinite(p.Y) &&
          std::hypot(p.X, p.Y) <= Request.Params.Radius)) {
      result.Reason = "the orbit lies outside the disc the curves are kept in";
      return result;
    }
  const TMatrix2 m = PeriodJacobian(Map, Orbit.Points[0], Orbit.Period);
  const TKvR trace = m.A + m.D;
  if (!(std::fabs(trace) > 2)) {
    result.Reason = "the orbit is not hyperbolic";
    return result;
  }
  const TKvR root = std::sqrt(trace * trace - 4);
  result.Eigenvalue = trace > 0 ? (trace + root) / 2 : (trace - root) / 2;

  struct TTask {
    EManifoldKind Kind;
    int Point, Side;
  };
  std::vector<TTask> tasks;
  const int points = Request.AllOrbitPoints ? static_cast<int>(Orbit.Points.size()) : 1;
  for (EManifoldKind kind : {EManifoldKind::Unstable, EManifoldKind::Stable}) {
    if (kind == EManifoldKind::Unstable ? !Request.Unstable : !Request.Stable) continue;
    for (int k = 0; k < points; ++k)
      for (int side : {+1, -1}) tasks.push_back({kind, k, side});
  }
  result.Branches.resize(tasks.size());
  std::atomic<int> next{0};
  std::atomic<bool> cancelled{false};
  const int threads = std::clamp(Request.Threads > 0 ? Request.Threads : CoreCount(), 1,
                                 std::max(1, static_cast<int>(tasks.size())));
  RunOnThreads(threads, [&](int) {
    for (;;) {
      const int t = next.fetch_add(1);
      if (t >= static_cast<int>(tasks.size())) return;
      TManifoldBranch& branch = result.Branches[t];
      branch.Kind = tasks[t].Kind;
      branch.OrbitPoint = tasks[t].Point;
      const int steps = tasks[t].Kind == EManifoldKind::Unstable ? Orbit.Period : -Orbit.Period;
      std::string reason;
      if (!GrowBranch(Map, Orbit.Points[tasks[t].Point], steps, tasks[t].Side, Request.Params, Stop,
                      branch, reason))
        cancelled = true;
    }
  });
  result.Cancelled = cancelled || (Stop && Stop->load());
  result.Ok = true;
  return result;
}

}  // namespace Analysis
