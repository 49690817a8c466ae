#include "Continuation.h"

#include <algorithm>
#include <cmath>

#include "Workers.h"

namespace Analysis {

namespace {

// An orbit with a point farther than this from O escapes (as in the search).
constexpr TKvR kEscapeRadius = 100;
// A point this close to a symmetry curve (relative to 1 + its distance from O) lies on it.
constexpr TKvR kOnCurve = 1e-10L;
// An orbit whose point comes this close to its image after a proper divisor d of its period has
// collapsed onto an orbit of period d: the branch is born there.
constexpr TKvR kCollapse = 1e-5L;
// The arclength steps: the first, and the smallest before a branch is given up.
constexpr TKvR kFirstStep = 0.005L;
constexpr TKvR kMinStep = 1e-10L;
// The steps of one direction of one branch, at most (a guard; a branch needs a few hundred).
constexpr int kMaxSteps = 200000;
// Successive tangents turn by at most acos(kMinTurnCos): the steps follow the curve's bends.
constexpr TKvR kMinTurnCos = 0.99L;
// A seed lies on a branch when the branch's orbit solved at the seed's angle is this close.
constexpr TKvR kSameOrbit = 1e-7L;

// The angle with the sines the map and the curves use, in extended precision.
struct TAngle {
  TKvR Alpha, Cos, Sin, HalfCos, HalfSin;
  explicit TAngle(TKvR A)
      : Alpha(A),
        Cos(std::cos(A)),
        Sin(std::sin(A)),
        HalfCos(std::cos(A / 2)),
        HalfSin(std::sin(A / 2)) {}
};

// A branch's root function: the point at s on Source mapped Steps times lands on Target (the
// reversors make it a point of the branch's period, as in the search).
struct TCondition {
  ESymmetryCurve Source, Target;
  int Steps;
};

// The condition of a period-Period orbit followed on Curve: an odd period has one point on each
// curve, an even one two points on one curve, half a period apart.
TCondition ConditionOf(ESymmetryCurve Curve, int Period) {
  if (Period % 2 == 0) return {Curve, Curve, Period / 2};
  if (Curve == ESymmetryCurve::Line) return {Curve, ESymmetryCurve::Parabola, (Period - 1) / 2};
  return {Curve, ESymmetryCurve::Line, (Period + 1) / 2};
}

TPoint CurvePoint(ESymmetryCurve Curve, const TAngle& A, TKvR S) {
  if (Curve == ESymmetryCurve::Parabola) return {S, S * S / 2};
  return {S * A.HalfCos, S * A.HalfSin};
}

TPoint StepAt(const TAngle& A, TPoint P) {
  const TKvR w = P.Y - P.X * P.X;
  return {P.X * A.Cos - w * A.Sin, P.X * A.Sin + w * A.Cos};
}

TKvR Norm(TPoint P) { return std::hypot(P.X, P.Y); }

// G and its partial derivatives in s and α.
struct TValue {
  TKvR G = 0, Gs = 0, Ga = 0;
};

TValue Evaluate(const TCondition& C, const TAngle& A, TKvR S) {
  TPoint p = CurvePoint(C.Source, A, S);
  // w = ∂p/∂s, v = ∂p/∂α along the orbit.
  TPoint w = C.Source == ESymmetryCurve::Line ? TPoint{A.HalfCos, A.HalfSin} : TPoint{1, S};
  TPoint v = C.Source == ESymmetryCurve::Line ? TPoint{-S * A.HalfSin / 2, S * A.HalfCos / 2}
                                              : TPoint{0, 0};
  for (int k = 0; k < C.Steps; ++k) {
    const TKvR a = A.Cos + 2 * p.X * A.Sin, b = -A.Sin, c = A.Sin - 2 * p.X * A.Cos, d = A.Cos;
    w = {a * w.X + b * w.Y, c * w.X + d * w.Y};
    v = {a * v.X + b * v.Y, c * v.X + d * v.Y};
    p = StepAt(A, p);
    // T is a rotation by α after a shear: ∂T/∂α at a fixed point is T(p) turned by a right angle.
    v.X -= p.Y;
    v.Y += p.X;
  }
  TValue value;
  if (C.Target == ESymmetryCurve::Line) {
    value.G = p.Y * A.HalfCos - p.X * A.HalfSin;
    value.Gs = -A.HalfSin * w.X + A.HalfCos * w.Y;
    value.Ga = -A.HalfSin * v.X + A.HalfCos * v.Y - (p.Y * A.HalfSin + p.X * A.HalfCos) / 2;
  } else {
    value.G = p.Y - p.X * p.X / 2;
    value.Gs = -p.X * w.X + w.Y;
    value.Ga = -p.X * v.X + v.Y;
  }
  return value;
}

// A point of the (s, α) plane with the unit tangent of G = 0 there, (−G_α, G_s) normalised.
struct TNode {
  TKvR S = 0, Alpha = 0;
  TKvR TauS = 0, TauA = 0;
};

bool Tangent(const TValue& V, TKvR& TauS, TKvR& TauA) {
  const TKvR norm = std::hypot(V.Ga, V.Gs);
  if (!(norm > 0) || !std::isfinite(norm)) return false;
  TauS = -V.Ga / norm;
  TauA = V.Gs / norm;
  return true;
}

// Newton's method on G = 0 together with N·((s, α) − (S0, A0)) = 0, from (S0, A0) given in S,
// Alpha. The iterations it took, or 0 when it failed.
int Correct(const TCondition& C, TKvR Ns, TKvR Na, TKvR& S, TKvR& Alpha) {
  const TKvR s0 = S, a0 = Alpha;
  bool close = false;
  for (int iteration = 1; iteration <= 10; ++iteration) {
    const TValue v = Evaluate(C, TAngle(Alpha), S);
    const TKvR r = Ns * (S - s0) + Na * (Alpha - a0);
    const TKvR det = v.Gs * Na - v.Ga * Ns;
    if (!(det != 0) || !std::isfinite(det)) return 0;
    const TKvR ds = (-v.G * Na + v.Ga * r) / det, da = (-v.Gs * r + Ns * v.G) / det;
    S += ds;
    Alpha += da;
    if (!std::isfinite(S) || !std::isfinite(Alpha)) return 0;
    // One more iteration once the update is tiny, to the resolution of extended precision.
    if (close) return iteration;
    close = std::fabs(ds) + std::fabs(da) <= 1e-13L * (1 + std::fabs(S) + std::fabs(Alpha));
  }
  return 0;
}

// Newton's method in s alone at a fixed angle, kept while it lowers |G|.
TKvR Polish(const TCondition& C, const TAngle& A, TKvR S, int Iterations = 4) {
  TValue v = Evaluate(C, A, S);
  for (int iteration = 0; iteration < Iterations && v.G != 0 && v.Gs != 0; ++iteration) {
    const TKvR next = S - v.G / v.Gs;
    const TValue nextValue = Evaluate(C, A, next);
    if (!(std::fabs(nextValue.G) < std::fabs(v.G))) break;
    S = next;
    v = nextValue;
  }
  return S;
}

// Newton's method in s at a fixed angle from a guess (the branch's orbit between two steps);
// nullopt when it does not settle.
std::optional<TKvR> SolveAt(const TCondition& C, const TAngle& A, TKvR S) {
  for (int iteration = 0; iteration < 12; ++iteration) {
    const TValue v = Evaluate(C, A, S);
    if (v.G == 0) return S;
    if (!(v.Gs != 0)) return std::nullopt;
    const TKvR ds = v.G / v.Gs;
    S -= ds;
    if (!std::isfinite(S)) return std::nullopt;
    if (std::fabs(ds) <= 1e-14L * (1 + std::fabs(S))) return Polish(C, A, S);
  }
  return std::nullopt;
}

TKvR ResidueAt(const TAngle& A, TPoint P, int Period) {
  TKvR m11 = 1, m12 = 0, m21 = 0, m22 = 1;
  for (int k = 0; k < Period; ++k) {
    const TKvR a = A.Cos + 2 * P.X * A.Sin, b = -A.Sin, c = A.Sin - 2 * P.X * A.Cos, d = A.Cos;
    const TKvR n11 = a * m11 + b * m21, n12 = a * m12 + b * m22, n21 = c * m11 + d * m21,
               n22 = c * m12 + d * m22;
    m11 = n11;
    m12 = n12;
    m21 = n21;
    m22 = n22;
    P = StepAt(A, P);
  }
  return (2 - m11 - m22) / 4;
}

// How a direction of a branch ended.
enum class EEnd { Range, Exit, Stuck, Stopped };

struct TTrace {
  std::vector<TNode> Nodes;
  EEnd End = EEnd::Stuck;
};

// Which branch is followed: the condition of one period along one symmetry curve.
struct TBranchKey {
  int Period;
  ESymmetryCurve Curve;
  TCondition Condition;
};

// Whether a node's orbit stays: one of its two points of the branch's condition (the followed
// point and its image on the target curve) inside the window and, when a line's range is given,
// a point on the line inside it; no point escaping.
bool Inside(const TBranchKey& B, const TContinuationRequest& R, const TAngle& A, TKvR S) {
  const TPoint p = CurvePoint(B.Curve, A, S);
  const auto inWindow = [&R](TPoint q) {
    return q.X >= R.XMin && q.X <= R.XMax && q.Y >= R.YMin && q.Y <= R.YMax;
  };
  const auto onLine = [&](TPoint q) {
    if (!R.Line) return true;
    const TKvR s = q.X * A.HalfCos + q.Y * A.HalfSin;
    return s >= R.Line->first && s <= R.Line->second;
  };
  bool inside = inWindow(p) && (B.Curve != ESymmetryCurve::Line || onLine(p));
  TPoint q = p;
  for (int k = 1; k <= B.Period; ++k) {
    q = StepAt(A, q);
    if (!(Norm(q) <= kEscapeRadius)) return false;
    // With a line's range only points on the line count.
    if (k == B.Condition.Steps && !inside) {
      if (B.Condition.Target == ESymmetryCurve::Line)
        inside = inWindow(q) && onLine(q);
      else if (!R.Line)
        inside = inWindow(q);
    }
  }
  return inside;
}

// The orbit through the curve point at S comes back within Tolerance (relative to 1 + |p|)
// after a proper divisor of its period: it is (nearly) an orbit of that smaller period.
bool Collapsed(const TBranchKey& B, const TAngle& A, TKvR S, TKvR Tolerance) {
  const TPoint p = CurvePoint(B.Curve, A, S);
  TPoint q = p;
  for (int k = 1; k < B.Period; ++k) {
    q = StepAt(A, q);
    if (B.Period % k == 0 && std::hypot(q.X - p.X, q.Y - p.Y) <= Tolerance * (1 + Norm(p)))
      return true;
  }
  return false;
}

// Follows the branch from Start along Direction · its tangent until the angle range ends, the
// orbit exits, or the steps cannot go on. A branch born at O or from a period doubling passes
// through its birth: the curve G = 0 turns there onto the other orbit of the pair (or the other
// curve point of the same orbit).
TTrace Follow(const TBranchKey& B, const TContinuationRequest& R, TNode Start, int Direction,
              const std::atomic<bool>* Stop) {
  TTrace trace;
  TNode x = Start;
  x.TauS *= Direction;
  x.TauA *= Direction;
  TKvR h = kFirstStep;
  const TKvR maxStep = std::max<TKvR>(R.MaxStep, kMinStep);
  for (int n = 0; n < kMaxSteps; ++n) {
    if (Stop && Stop->load(std::memory_order_relaxed)) {
      trace.End = EEnd::Stopped;
      return trace;
    }
    TKvR s = x.S + h * x.TauS, alpha = x.Alpha + h * x.TauA;
    const int iterations = Correct(B.Condition, x.TauS, x.TauA, s, alpha);
    TNode y{s, alpha, 0, 0};
    bool ok = iterations > 0 && std::hypot(s - x.S, alpha - x.Alpha) <= 2 * h;
    if (ok) {
      ok = Tangent(Evaluate(B.Condition, TAngle(alpha), s), y.TauS, y.TauA);
      if (y.TauS * x.TauS + y.TauA * x.TauA < 0) {
        y.TauS = -y.TauS;
        y.TauA = -y.TauA;
      }
      ok = ok && y.TauS * x.TauS + y.TauA * x.TauA >= kMinTurnCos;
    }
    if (!ok) {
      h /= 2;
      if (h < kMinStep) {
        trace.End = EEnd::Stuck;
        return trace;
      }
      continue;
    }
    // The end of the angle range: the branch's orbit at the range's edge closes it.
    const bool beyond = alpha > R.AngleTo || alpha < R.AngleFrom;
    if (beyond) {
      const double edge = alpha > R.AngleTo ? R.AngleTo : R.AngleFrom;
      const TKvR guess = x.S + (s - x.S) * (edge - x.Alpha) / (alpha - x.Alpha);
      const TAngle a(edge);
      const std::optional<TKvR> solved = SolveAt(B.Condition, a, guess);
      if (x.Alpha != edge && solved && std::fabs(*solved - guess) <= 2 * h &&
          Inside(B, R, a, *solved) && Tangent(Evaluate(B.Condition, a, *solved), y.TauS, y.TauA)) {
        if (y.TauS * x.TauS + y.TauA * x.TauA < 0) {
          y.TauS = -y.TauS;
          y.TauA = -y.TauA;
        }
        trace.Nodes.push_back({*solved, static_cast<TKvR>(edge), y.TauS, y.TauA});
      }
      trace.End = EEnd::Range;
      return trace;
    }
    // Each step's angle is a double, the orbit exact at it in extended precision.
    const double angle = static_cast<double>(alpha);
    const TAngle a(angle);
    y.Alpha = angle;
    const TKvR polished = Polish(B.Condition, a, s);
    if (std::fabs(polished - s) <= 1e-9L * (1 + std::fabs(s))) y.S = polished;
    if (!Inside(B, R, a, y.S)) {
      trace.End = EEnd::Exit;
      return trace;
    }
    trace.Nodes.push_back(y);
    x = y;
    if (iterations <= 3) h = std::min(h * 1.5L, maxStep);
  }
  return trace;
}

// A point located between two nodes: its place σ ∈ [0, 1] along their chord, s and α.
struct TLocated {
  TKvR Sigma, S, Alpha;
};

// The point between two nodes where F (of the corrected point and its tangent oriented along
// the chord) changes sign, by bisection along the chord with each guess corrected onto G = 0.
template <typename TFunction>
TLocated Locate(const TCondition& C, const TNode& From, const TNode& To, const TFunction& F) {
  const TKvR ns = To.S - From.S, na = To.Alpha - From.Alpha;
  TKvR s = From.S, alpha = From.Alpha;
  const auto at = [&](TKvR sigma) {
    s = From.S + sigma * ns;
    alpha = From.Alpha + sigma * na;
    if (!Correct(C, ns, na, s, alpha)) {
      s = From.S + sigma * ns;
      alpha = From.Alpha + sigma * na;
    }
    TNode node{s, alpha, 0, 0};
    Tangent(Evaluate(C, TAngle(alpha), s), node.TauS, node.TauA);
    if (node.TauS * ns + node.TauA * na < 0) {
      node.TauS = -node.TauS;
      node.TauA = -node.TauA;
    }
    return F(node);
  };
  TKvR low = 0, high = 1;
  const bool lowSign = at(0) > 0;
  for (int iteration = 0; iteration < 48; ++iteration) {
    const TKvR middle = (low + high) / 2;
    if ((at(middle) > 0) == lowSign)
      low = middle;
    else
      high = middle;
  }
  const TKvR sigma = (low + high) / 2;
  at(sigma);
  return {sigma, s, alpha};
}

TBranchStep StepOf(const TBranchKey& B, const TNode& Node) {
  const double angle = static_cast<double>(Node.Alpha);
  const TMap map(angle);
  const TAngle a(angle);
  const TPoint p = CurvePoint(B.Curve, a, Node.S);
  const TPeriodicOrbit orbit = MakeOrbit(map, p, B.Period);
  return {angle, Node.S, p, orbit.Residue, orbit.Kind};
}

TBranchEventAt EventAt(const TBranchKey& B, EBranchEvent Event, TKvR S, TKvR Alpha) {
  const TAngle a(Alpha);
  return {Event, static_cast<double>(Alpha), S, ResidueAt(a, CurvePoint(B.Curve, a, S), B.Period)};
}

// The angle where the branch through O meets it, from a guess: there O's linearised map has
// the period (a root of ∂G/∂s at s = 0, by the secant method). The guess when it does not settle.
TKvR BirthAngle(const TCondition& C, TKvR Guess) {
  TKvR a0 = Guess, a1 = Guess + 1e-6L;
  TKvR f0 = Evaluate(C, TAngle(a0), 0).Gs, f1 = Evaluate(C, TAngle(a1), 0).Gs;
  for (int iteration = 0; iteration < 30 && f1 != f0; ++iteration) {
    const TKvR a2 = a1 - f1 * (a1 - a0) / (f1 - f0);
    if (!std::isfinite(a2) || std::fabs(a2 - Guess) > 1e-3L) return Guess;
    a0 = a1;
    f0 = f1;
    a1 = a2;
    f1 = Evaluate(C, TAngle(a1), 0).Gs;
    if (std::fabs(a1 - a0) <= 1e-18L) break;
  }
  return std::fabs(a1 - Guess) <= 1e-3L ? a1 : Guess;
}

// A residue this close to 0 or 1 has no sign against it: near a birth the residues of the
// chain are rounding noise about 0.
constexpr TKvR kResidueDeadZone = 1e-12L;
// A fold whose orbit comes back this close after a proper divisor of the period is a birth.
constexpr TKvR kBirthCollapse = 1e-6L;

// The branch through a seed: both directions joined, the steps and the events.
TBranch BuildBranch(const TBranchKey& B, const TContinuationRequest& R, const TNode& Seed,
                    const std::atomic<bool>* Stop) {
  const TTrace back = Follow(B, R, Seed, -1, Stop);
  const TTrace ahead = Follow(B, R, Seed, 1, Stop);
  std::vector<TNode> nodes(back.Nodes.rbegin(), back.Nodes.rend());
  for (TNode& node : nodes) {  // oriented along the branch
    node.TauS = -node.TauS;
    node.TauA = -node.TauA;
  }
  nodes.push_back(Seed);
  nodes.insert(nodes.end(), ahead.Nodes.begin(), ahead.Nodes.end());

  TBranch branch;
  branch.Period = B.Period;
  branch.Curve = B.Curve;
  for (const TNode& node : nodes) branch.Steps.push_back(StepOf(B, node));
  // Events with their place along the steps (step index + σ), sorted at the end.
  std::vector<std::pair<TKvR, TBranchEventAt>> events;
  const TKvR last = static_cast<TKvR>(nodes.size() - 1);
  if (back.End == EEnd::Exit)
    events.push_back({-1, EventAt(B, EBranchEvent::Exit, nodes.front().S, nodes.front().Alpha)});
  if (ahead.End == EEnd::Exit)
    events.push_back(
        {last + 1, EventAt(B, EBranchEvent::Exit, nodes.back().S, nodes.back().Alpha)});
  // Folds and births: s crosses 0 (the branch passes through O, where the orbit is born at a
  // resonance, turning back in α or not), or the angle turns back (a fold, or a birth from a
  // period doubling where the orbit has collapsed onto its parent).
  std::vector<bool> turning(nodes.size(), false);
  // The located points, added to the steps: the branch passes exactly through its events.
  std::vector<std::pair<TKvR, TNode>> located;
  for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
    const TNode &from = nodes[i], &to = nodes[i + 1];
    bool birth = false;
    const bool throughO = from.S != 0 && to.S != 0 && (from.S > 0) != (to.S > 0);
    if ((from.TauA > 0) != (to.TauA > 0) && !throughO) {
      const TLocated at =
          Locate(B.Condition, from, to, [](const TNode& node) { return node.TauA; });
      birth = Collapsed(B, TAngle(at.Alpha), at.S, kBirthCollapse);
      events.push_back({i + at.Sigma, EventAt(B, birth ? EBranchEvent::Birth : EBranchEvent::Fold,
                                              at.S, at.Alpha)});
      located.push_back({i + at.Sigma, {at.S, at.Alpha, 0, 0}});
      turning[i] = true;
    }
    if (throughO) {
      const TLocated at = Locate(B.Condition, from, to, [](const TNode& node) { return node.S; });
      const TKvR alpha = BirthAngle(B.Condition, at.Alpha);
      events.push_back({i + at.Sigma, EventAt(B, EBranchEvent::Birth, 0, alpha)});
      located.push_back({i + at.Sigma, {0, alpha, 0, 0}});
      turning[i] = true;
    }
  }
  // Residue crossings of 0 and 1 between steps whose residues stand clear of the level.
  for (const TKvR level : {TKvR(0), TKvR(1)}) {
    std::optional<std::size_t> clear;
    for (std::size_t j = 0; j < nodes.size(); ++j) {
      const TKvR r = branch.Steps[j].Residue - level;
      if (std::fabs(r) <= kResidueDeadZone) continue;
      if (clear && (branch.Steps[*clear].Residue - level > 0) != (r > 0)) {
        const bool turned =
            std::any_of(turning.begin() + *clear, turning.begin() + j, [](bool t) { return t; });
        const EBranchEvent event =
            level == 0 ? EBranchEvent::ResidueZero : EBranchEvent::ResidueOne;
        if (level != 0 || !turned) {
          if (j == *clear + 1) {
            const TLocated at = Locate(B.Condition, nodes[*clear], nodes[j], [&](const TNode& n) {
              const TAngle a(n.Alpha);
              return ResidueAt(a, CurvePoint(B.Curve, a, n.S), B.Period) - level;
            });
            events.push_back({*clear + at.Sigma, EventAt(B, event, at.S, at.Alpha)});
            located.push_back({*clear + at.Sigma, {at.S, at.Alpha, 0, 0}});
          } else {
            std::size_t nearest = *clear;
            for (std::size_t k = *clear; k <= j; ++k)
              if (std::fabs(branch.Steps[k].Residue - level) <
                  std::fabs(branch.Steps[nearest].Residue - level))
                nearest = k;
            events.push_back({static_cast<TKvR>(nearest),
                              EventAt(B, event, nodes[nearest].S, nodes[nearest].Alpha)});
          }
        }
      }
      clear = j;
    }
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& event : events) branch.Events.push_back(event.second);
  std::stable_sort(located.begin(), located.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<TBranchStep> steps;
  std::size_t next = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    steps.push_back(branch.Steps[i]);
    for (; next < located.size() && located[next].first < static_cast<TKvR>(i + 1); ++next)
      if (located[next].first > static_cast<TKvR>(i))
        steps.push_back(StepOf(B, located[next].second));
  }
  branch.Steps = std::move(steps);
  return branch;
}

// A seed: an orbit of the search as a point of its branch.
struct TSeed {
  TBranchKey Key;
  TNode Node;
};

// The orbit's point to follow: on the line the one with the largest s (an orbit of odd period
// has one there, of even period none or two), else on the parabola the one with the largest x.
std::optional<TSeed> SeedOf(const TPeriodicOrbit& Orbit, double Angle,
                            const TContinuationRequest& R) {
  const TAngle a(Angle);
  std::optional<TKvR> line, parabola;
  for (const TPoint& q : Orbit.Points) {
    const TKvR tolerance = kOnCurve * (1 + Norm(q));
    if (std::fabs(q.Y * a.HalfCos - q.X * a.HalfSin) <= tolerance) {
      const TKvR s = q.X * a.HalfCos + q.Y * a.HalfSin;
      if (!line || s > *line) line = s;
    }
    if (std::fabs(q.Y - q.X * q.X / 2) <= tolerance && (!parabola || q.X > *parabola))
      parabola = q.X;
  }
  TSeed seed;
  seed.Key.Period = Orbit.Period;
  if (line) {
    seed.Key.Curve = ESymmetryCurve::Line;
    seed.Node.S = *line;
  } else if (parabola && !R.Line) {
    seed.Key.Curve = ESymmetryCurve::Parabola;
    seed.Node.S = *parabola;
  } else {
    return std::nullopt;
  }
  seed.Key.Condition = ConditionOf(seed.Key.Curve, seed.Key.Period);
  seed.Node.S = Polish(seed.Key.Condition, a, seed.Node.S);
  seed.Node.Alpha = Angle;
  if (!Inside(seed.Key, R, a, seed.Node.S) || Collapsed(seed.Key, a, seed.Node.S, kCollapse))
    return std::nullopt;
  if (!Tangent(Evaluate(seed.Key.Condition, a, seed.Node.S), seed.Node.TauS, seed.Node.TauA))
    return std::nullopt;
  return seed;
}

// The scan of the seeds: intervals along a curve's part in the window. The roots of a
// condition closer than a spacing (a pair just born) are missed at this angle; a branch that
// lives on is seeded at another.
constexpr int kSeedIntervals = 4096;

// The parameter interval of a curve that can lie in the window; empty when Low > High.
std::pair<TKvR, TKvR> CurveRange(ESymmetryCurve Curve, const TAngle& A,
                                 const TContinuationRequest& R) {
  if (Curve == ESymmetryCurve::Parabola) {
    if (R.YMax < 0) return {1, 0};
    const TKvR reach = std::sqrt(2 * R.YMax);
    return {std::max(R.XMin, -reach), std::min(R.XMax, reach)};
  }
  const std::pair<TKvR, TKvR> window =
      LineRangeInWindow(A.HalfCos, A.HalfSin, R.XMin, R.XMax, R.YMin, R.YMax);
  TKvR low = std::max(window.first, -kEscapeRadius);
  TKvR high = std::min(window.second, kEscapeRadius);
  if (R.Line) {
    low = std::max(low, R.Line->first);
    high = std::min(high, R.Line->second);
  }
  return {low, high};
}

// The seeds at one angle: the roots of every period's condition along the line (every period)
// and the parabola (even periods: an odd orbit has a point on the line too), each as its orbit's
// canonical point (SeedOf), one per orbit.
std::vector<TSeed> SeedsAt(double Angle, const TContinuationRequest& R) {
  const TAngle a(Angle);
  const TMap map(Angle);
  std::vector<TSeed> seeds;
  for (const ESymmetryCurve curve : {ESymmetryCurve::Line, ESymmetryCurve::Parabola}) {
    if (curve == ESymmetryCurve::Parabola && R.Line) continue;
    const auto [low, high] = CurveRange(curve, a, R);
    if (!(low < high)) continue;
    std::vector<TBranchKey> keys;
    for (int period = std::max(1, R.PeriodMin); period <= R.PeriodMax; ++period)
      if (curve == ESymmetryCurve::Line || period % 2 == 0)
        keys.push_back({period, curve, ConditionOf(curve, period)});
    if (keys.empty()) continue;
    int maxSteps = 0;
    for (const TBranchKey& key : keys) maxSteps = std::max(maxSteps, key.Condition.Steps);
    // values[key][sample], from the images of each sample computed once.
    std::vector<std::vector<TKvR>> values(keys.size(), std::vector<TKvR>(kSeedIntervals + 1));
    std::vector<TPoint> images(maxSteps + 1);
    const TKvR spacing = (high - low) / kSeedIntervals;
    const TKvR from = low, to = high;  // clang before 16 cannot capture structured bindings
    const auto sampleS = [&](int i) { return i == kSeedIntervals ? to : from + spacing * i; };
    for (int i = 0; i <= kSeedIntervals; ++i) {
      images[0] = CurvePoint(curve, a, sampleS(i));
      for (int k = 1; k <= maxSteps; ++k) images[k] = StepAt(a, images[k - 1]);
      for (std::size_t c = 0; c < keys.size(); ++c) {
        const TPoint p = images[keys[c].Condition.Steps];
        values[c][i] = keys[c].Condition.Target == ESymmetryCurve::Line
                           ? p.Y * a.HalfCos - p.X * a.HalfSin
                           : p.Y - p.X * p.X / 2;
      }
    }
    for (std::size_t c = 0; c < keys.size(); ++c) {
      const TBranchKey& key = keys[c];
      for (int i = 0; i < kSeedIntervals; ++i) {
        TKvR fa = values[c][i], fb = values[c][i + 1];
        if (!std::isfinite(fa) || !std::isfinite(fb) || (fa > 0) == (fb > 0) || fb == 0) continue;
        TKvR sa = sampleS(i), sb = sampleS(i + 1);
        for (int iteration = 0; iteration < 64 && fa != 0; ++iteration) {
          const TKvR sm = (sa + sb) / 2;
          if (!(sm > sa && sm < sb)) break;
          const TKvR fm = Evaluate(key.Condition, a, sm).G;
          if ((fm > 0) == (fa > 0)) {
            sa = sm;
            fa = fm;
          } else {
            sb = sm;
          }
        }
        const TKvR root = Polish(key.Condition, a, fa == 0 ? sa : (sa + sb) / 2);
        // O itself (a root of every condition) and the orbits of smaller periods are no seeds.
        if (std::fabs(root) <= kCollapse || !Inside(key, R, a, root) ||
            Collapsed(key, a, root, kCollapse))
          continue;
        TPeriodicOrbit orbit = MakeOrbit(map, CurvePoint(curve, a, root), key.Period);
        std::optional<TSeed> seed = SeedOf(orbit, Angle, R);
        if (!seed) continue;
        const bool again = std::any_of(seeds.begin(), seeds.end(), [&](const TSeed& other) {
          return other.Key.Period == seed->Key.Period && other.Key.Curve == seed->Key.Curve &&
                 std::fabs(other.Node.S - seed->Node.S) <=
                     kSameOrbit * (1 + std::fabs(other.Node.S));
        });
        if (!again) seeds.push_back(*seed);
      }
    }
  }
  std::sort(seeds.begin(), seeds.end(), [](const TSeed& x, const TSeed& y) {
    if (x.Key.Period != y.Key.Period) return x.Key.Period < y.Key.Period;
    if (x.Key.Curve != y.Key.Curve) return x.Key.Curve < y.Key.Curve;
    return x.Node.S < y.Node.S;
  });
  return seeds;
}

// The branch's orbits at Angle as positions on its curve, one per segment of steps that reaches
// Angle, solved afresh from the segment.
std::vector<TKvR> PositionsAt(const TBranch& Branch, double Angle) {
  std::vector<TKvR> result;
  const TCondition condition = ConditionOf(Branch.Curve, Branch.Period);
  const TAngle a(Angle);
  const std::vector<TBranchStep>& steps = Branch.Steps;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].Angle == Angle) {
      result.push_back(steps[i].S);
      continue;
    }
    if (i + 1 == steps.size()) break;
    const double a0 = steps[i].Angle, a1 = steps[i + 1].Angle;
    if (!((a0 < Angle && Angle < a1) || (a1 < Angle && Angle < a0))) continue;
    const TKvR guess = steps[i].S + (steps[i + 1].S - steps[i].S) * (Angle - a0) / (a1 - a0);
    if (const std::optional<TKvR> s = SolveAt(condition, a, guess)) result.push_back(*s);
  }
  return result;
}

bool OnBranch(const TBranch& Branch, const TSeed& Seed) {
  if (Branch.Period != Seed.Key.Period || Branch.Curve != Seed.Key.Curve) return false;
  for (const TKvR s : PositionsAt(Branch, static_cast<double>(Seed.Node.Alpha)))
    if (std::fabs(s - Seed.Node.S) <= kSameOrbit * (1 + std::fabs(s))) return true;
  return false;
}

std::vector<double> SeedAngles(const TContinuationRequest& R) {
  std::vector<double> angles;
  for (const double angle : R.SeedAngles)
    if (angle >= R.AngleFrom && angle <= R.AngleTo) angles.push_back(angle);
  if (R.SeedAngles.empty()) {
    const double spacing = R.SeedSpacing > 0 ? R.SeedSpacing : 0.1;
    const int intervals =
        std::max(1, static_cast<int>(std::ceil((R.AngleTo - R.AngleFrom) / spacing)));
    for (int k = 0; k <= intervals; ++k)
      angles.push_back(k == intervals ? R.AngleTo
                                      : R.AngleFrom + (R.AngleTo - R.AngleFrom) * k / intervals);
  }
  std::sort(angles.begin(), angles.end());
  angles.erase(std::unique(angles.begin(), angles.end()), angles.end());
  return angles;
}

}  // namespace

const char* CurveName(ESymmetryCurve Curve) {
  return Curve == ESymmetryCurve::Line ? "line" : "parabola";
}

const char* EventName(EBranchEvent Event) {
  switch (Event) {
    case EBranchEvent::Birth:
      return "birth";
    case EBranchEvent::Fold:
      return "fold";
    case EBranchEvent::ResidueOne:
      return "residue 1";
    case EBranchEvent::ResidueZero:
      return "residue 0";
    case EBranchEvent::Exit:
      break;
  }
  return "exit";
}

TContinuationResult ContinueOrbits(const TContinuationRequest& Request,
                                   const std::atomic<bool>* Stop,
                                   const std::function<void(int, int)>& Progress) {
  TContinuationResult result;
  if (!(Request.AngleFrom <= Request.AngleTo) || Request.PeriodMin > Request.PeriodMax)
    return result;
  const std::vector<double> angles = SeedAngles(Request);
  const int threads = std::max(1, Request.Threads > 0 ? Request.Threads : CoreCount());
  // The branches with the order of their first seeds (angle index, then s).
  struct TFound {
    TBranch Branch;
    std::size_t AngleIndex;
    TKvR SeedS;
  };
  std::vector<TFound> found;
  for (std::size_t index = 0; index < angles.size(); ++index) {
    const double angle = angles[index];
    std::vector<TSeed> seeds;
    for (const TSeed& seed : SeedsAt(angle, Request)) {
      const bool known = std::any_of(found.begin(), found.end(),
                                     [&](const TFound& f) { return OnBranch(f.Branch, seed); });
      if (!known) seeds.push_back(seed);
    }
    std::vector<TBranch> branches(seeds.size());
    std::atomic<std::size_t> next{0};
    RunOnThreads(std::min<int>(threads, std::max<int>(1, static_cast<int>(seeds.size()))),
                 [&](int) {
                   for (std::size_t k = next.fetch_add(1); k < seeds.size(); k = next.fetch_add(1))
                     branches[k] = BuildBranch(seeds[k].Key, Request, seeds[k].Node, Stop);
                 });
    if (Stop && Stop->load()) break;
    // Two seeds of one angle on one branch (its two passes through a fold): the first is kept.
    const std::size_t before = found.size();
    for (std::size_t k = 0; k < seeds.size(); ++k) {
      bool known = false;
      for (std::size_t f = before; f < found.size() && !known; ++f)
        known = OnBranch(found[f].Branch, seeds[k]);
      if (!known) found.push_back({std::move(branches[k]), index, seeds[k].Node.S});
    }
    if (Progress) Progress(static_cast<int>(index + 1), static_cast<int>(angles.size()));
  }
  result.Cancelled = Stop && Stop->load();
  std::stable_sort(found.begin(), found.end(), [](const TFound& a, const TFound& b) {
    if (a.Branch.Period != b.Branch.Period) return a.Branch.Period < b.Branch.Period;
    if (a.AngleIndex != b.AngleIndex) return a.AngleIndex < b.AngleIndex;
    return a.SeedS < b.SeedS;
  });
  for (TFound& f : found) result.Branches.push_back(std::move(f.Branch));
  return result;
}

std::vector<TPeriodicOrbit> BranchOrbitsAt(const TBranch& Branch, double Angle) {
  std::vector<TPeriodicOrbit> result;
  const TMap map(Angle);
  const TAngle a(Angle);
  for (const TKvR s : PositionsAt(Branch, Angle)) {
    const TPoint p = CurvePoint(Branch.Curve, a, s);
    const bool again = std::any_of(result.begin(), result.end(), [&](const TPeriodicOrbit& o) {
      return std::hypot(o.Points[0].X - p.X, o.Points[0].Y - p.Y) <= 1e-12L;
    });
    if (again) continue;
    TPeriodicOrbit orbit = MakeOrbit(map, p, Branch.Period);
    orbit.Symmetric = true;
    result.push_back(std::move(orbit));
  }
  return result;
}

}  // namespace Analysis
