#include "Indicators.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>

#include "Workers.h"

namespace Analysis {

namespace {

constexpr int kLanes = 8;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kEscapeRadius2 = 100.0 * 100.0;
// The tangent vector is scaled down by 2^−200 (exactly) when its squared norm passes 2^400.
constexpr double kRescaleAbove = 0x1p400;
constexpr double kRescale = 0x1p-200;
const double kRescaleLog = 200 * std::numbers::ln2;
constexpr double kDigitsCap = 16;

// The weights of a weighted Birkhoff average over H steps, normalised to sum 1.
std::vector<double> BirkhoffWeights(int h) {
  std::vector<double> w(std::max(h, 0));
  double sum = 0;
  for (int k = 0; k < h; ++k) {
    const double t = (k + 1.0) / (h + 1.0);
    w[k] = std::exp(-1 / (t * (1 - t)));
    sum += w[k];
  }
  for (double& v : w) v /= sum;
  return w;
}

// One batch of up to kLanes orbits. Every lane runs exactly the operations of its own orbit.
// The indicator is a template argument so that each lane loop is compiled for one indicator
// alone, without a branch on it per point. Stop (may be null) is asked every 64 steps; once it
// is set the batch ends early and its values mean nothing.
template <EIndicator indicator>
void Batch(double c, double s, int steps, const double* x0, const double* y0, double* out,
           int count, const std::vector<double>& weights, const std::atomic<bool>* stop) {
  double x[kLanes], y[kLanes], wx[kLanes], wy[kLanes];
  int escaped[kLanes];
  // fli: best, scale, largest squared norm in the current scale; megno: S, ΣY;
  // rotation/digits: the two weighted sums.
  double a0[kLanes], a1[kLanes], a2[kLanes];
  for (int i = 0; i < kLanes; ++i) {
    const int from = i < count ? i : 0;
    x[i] = x0[from];
    y[i] = y0[from];
    wx[i] = wy[i] = std::numbers::sqrt2 / 2;
    escaped[i] = 0;
    a0[i] = indicator == EIndicator::Fli ? -std::numeric_limits<double>::infinity() : 0;
    a1[i] = 0;
    a2[i] = 1;
  }
  const int half = steps / 2;
  for (int k = 1; k <= steps; ++k) {
    if constexpr (indicator == EIndicator::Fli) {
      // The FLI's step in two plain loops: the arithmetic of all lanes (which the compiler
      // can run several lanes per instruction), then the rare cases lane by lane.
      for (int i = 0; i < kLanes; ++i) {
        const double xo = x[i], yo = y[i];
        const double w = yo - xo * xo;
        x[i] = c * xo - s * w;
        y[i] = s * xo + c * w;
        const double tx = (c + 2 * xo * s) * wx[i] - s * wy[i];
        const double ty = (s - 2 * xo * c) * wx[i] + c * wy[i];
        wx[i] = tx;
        wy[i] = ty;
        const double n2 = tx * tx + ty * ty;
        a2[i] = n2 > a2[i] ? n2 : a2[i];
      }
      for (int i = 0; i < kLanes; ++i) {
        if (x[i] * x[i] + y[i] * y[i] > kEscapeRadius2) {
          escaped[i] = k;
          x[i] = y[i] = 0;
          wx[i] = wy[i] = std::numbers::sqrt2 / 2;
        } else if (a2[i] > kRescaleAbove) {
          a0[i] = std::max(a0[i], a1[i] + 0.5 * std::log(a2[i]));
          wx[i] *= kRescale;
          wy[i] *= kRescale;
          a1[i] += kRescaleLog;
          a2[i] *= kRescale * kRescale;
        }
      }
    } else {
      for (int i = 0; i < kLanes; ++i) {
        const double xo = x[i], yo = y[i];
        const double w = yo - xo * xo;
        const double xn = c * xo - s * w, yn = s * xo + c * w;
        x[i] = xn;
        y[i] = yn;
        if (xn * xn + yn * yn > kEscapeRadius2) {
          // Its value is settled (NaN, or the escape step): the lane rests at O from now on,
          // where every step is cheap and it cannot escape again.
          escaped[i] = k;
          x[i] = y[i] = 0;
          wx[i] = wy[i] = std::numbers::sqrt2 / 2;
          continue;
        }
        if constexpr (indicator == EIndicator::Megno) {
          const double tx = (c + 2 * xo * s) * wx[i] - s * wy[i];
          const double ty = (s - 2 * xo * c) * wx[i] + c * wy[i];
          const double n2 = tx * tx + ty * ty;
          const double n = std::sqrt(n2);
          wx[i] = tx / n;
          wy[i] = ty / n;
          a0[i] += k * (0.5 * std::log(n2));
          a1[i] += 2 * a0[i] / k;
        } else if constexpr (indicator == EIndicator::Rotation || indicator == EIndicator::Digits) {
          const double theta = std::atan2(xo * yn - yo * xn, xo * xn + yo * yn);
          if constexpr (indicator == EIndicator::Rotation)
            a0[i] += weights[k - 1] * theta;
          else if (k <= half)
            a0[i] += weights[k - 1] * theta;
          else if (k <= 2 * half)
            a1[i] += weights[k - 1 - half] * theta;
        }
      }
    }
    if ((k & 63) == 0) {
      if (stop && stop->load(std::memory_order_relaxed)) break;
      bool all = true;
      for (int i = 0; i < kLanes; ++i) all = all && escaped[i] != 0;
      if (all) break;
    }
  }
  for (int i = 0; i < count; ++i) {
    const bool atO = x0[i] == 0 && y0[i] == 0;
    double v = kNaN;
    if (indicator == EIndicator::Escape) {
      if (escaped[i] != 0) v = escaped[i];
    } else if (escaped[i] == 0 && steps > 0) {
      switch (indicator) {
        case EIndicator::Fli:
          v = std::max(a0[i], a1[i] + 0.5 * std::log(a2[i]));
          break;
        case EIndicator::Megno:
          v = a1[i] / steps;
          break;
        case EIndicator::Rotation:
          if (!atO) v = a0[i] / (2 * std::numbers::pi);
          break;
        case EIndicator::Digits:
          if (!atO && half > 0) {
            const double d = std::fabs(a0[i] - a1[i]);
            v = d > 0 ? std::min(-std::log10(d), kDigitsCap) : kDigitsCap;
          }
          break;
        case EIndicator::Escape:
          break;
      }
    }
    out[i] = v;
  }
}

std::vector<double> WeightsFor(EIndicator indicator, int steps) {
  if (indicator == EIndicator::Rotation) return BirkhoffWeights(steps);
  if (indicator == EIndicator::Digits) return BirkhoffWeights(steps / 2);
  return {};
}

// ---- The FLI and the escape time on vectors ------------------------------------------------
//
// Their step has no library call, so whole vectors of lanes step at once: groups of four lanes
// (a vector of 32 bytes: one AVX2 register, or two SSE2 registers), with the arithmetic of
// every lane exactly as one orbit alone would do it (the same products and sums, no fused
// multiply-add), and the rare cases (an escape, a rescale of the tangent vector) lane by lane
// at the step where they happen. A lane whose orbit ends takes the next start of the list
// after the round of steps it ended in, so that lanes do not idle in wait for the slowest of
// a batch.

using TVec = double __attribute__((vector_size(32)));
using TMask = long long __attribute__((vector_size(32)));

// The lanes' state between rounds of steps, lane by lane.
template <int Lanes>
struct TLanes {
  double X[Lanes], Y[Lanes], Wx[Lanes], Wy[Lanes], A2[Lanes];
  double A0[Lanes], A1[Lanes];  // FLI: the best so far, the logarithm of the scale taken out
  std::size_t Orbit[Lanes];     // the start it steps, or SIZE_MAX when idle
  int Done[Lanes];              // steps taken
  int Escaped[Lanes];           // the step of the escape, 0 while none

  // The lane rests at O, where every step is cheap and needs no rare case.
  void Rest(int L) {
    X[L] = Y[L] = 0;
    Wx[L] = Wy[L] = std::numbers::sqrt2 / 2;
    A2[L] = 1;
  }
};

// The vectors of a round of steps, in registers: Groups vectors of four lanes for each part
// of the state.
template <int Groups>
struct TVectors {
  TVec X[Groups], Y[Groups], Wx[Groups], Wy[Groups], A2[Groups];

  template <int Lanes>
  [[gnu::always_inline]] void Load(const TLanes<Lanes>& S) {
    std::memcpy(X, S.X, sizeof X);
    std::memcpy(Y, S.Y, sizeof Y);
    std::memcpy(Wx, S.Wx, sizeof Wx);
    std::memcpy(Wy, S.Wy, sizeof Wy);
    std::memcpy(A2, S.A2, sizeof A2);
  }
  template <int Lanes>
  [[gnu::always_inline]] void Store(TLanes<Lanes>& S) const {
    std::memcpy(S.X, X, sizeof X);
    std::memcpy(S.Y, Y, sizeof Y);
    std::memcpy(S.Wx, Wx, sizeof Wx);
    std::memcpy(S.Wy, Wy, sizeof Wy);
    std::memcpy(S.A2, A2, sizeof A2);
  }
};

template <EIndicator indicator, int Groups>
[[gnu::always_inline]] inline void StreamOrbits(const std::atomic<bool>* stop, double c, double s,
                                                int steps, const double* x0,
                                                const double* y0, double* out, std::size_t count) {
  static_assert(indicator == EIndicator::Fli || indicator == EIndicator::Escape);
  constexpr bool fli = indicator == EIndicator::Fli;
  constexpr int kCount = 4 * Groups;
  if (steps <= 0) {
    for (std::size_t k = 0; k < count; ++k) out[k] = kNaN;
    return;
  }
  TLanes<kCount> lanes;
  std::size_t next = 0;
  auto feed = [&](int l) {
    lanes.Rest(l);
    if (next == count) {
      lanes.Orbit[l] = SIZE_MAX;
      return;
    }
    lanes.Orbit[l] = next;
    lanes.X[l] = x0[next];
    lanes.Y[l] = y0[next];
    lanes.A0[l] = -std::numeric_limits<double>::infinity();
    lanes.A1[l] = 0;
    lanes.Done[l] = 0;
    lanes.Escaped[l] = 0;
    ++next;
  };
  for (int l = 0; l < kCount; ++l) feed(l);
  const double radius2 = kEscapeRadius2, above = kRescaleAbove;
  for (;;) {
    // Stop is asked every round of at most 64 steps; a stopped list's values are incomplete.
    if (stop && stop->load(std::memory_order_relaxed)) return;
    int round = 64;
    bool busy = false;
    for (int l = 0; l < kCount; ++l)
      if (lanes.Orbit[l] != SIZE_MAX) {
        busy = true;
        round = std::min(round, steps - lanes.Done[l]);
      }
    if (!busy) return;
    TVectors<Groups> v;
    v.Load(lanes);
    for (int k = 0; k < round; ++k) {
      TMask attention{};
#pragma GCC unroll 4
      for (int g = 0; g < Groups; ++g) {
        const TVec xo = v.X[g], yo = v.Y[g];
        const TVec w = yo - xo * xo;
        const TVec xn = c * xo - s * w, yn = s * xo + c * w;
        v.X[g] = xn;
        v.Y[g] = yn;
        TMask rare = xn * xn + yn * yn > radius2;
        if constexpr (fli) {
          const TVec wx = v.Wx[g], wy = v.Wy[g];
          const TVec tx = (c + 2 * xo * s) * wx - s * wy;
          const TVec ty = (s - 2 * xo * c) * wx + c * wy;
          v.Wx[g] = tx;
          v.Wy[g] = ty;
          const TVec n2 = tx * tx + ty * ty;
          v.A2[g] = n2 > v.A2[g] ? n2 : v.A2[g];
          rare |= v.A2[g] > above;
        }
        attention |= rare;
      }
      if ((attention[0] | attention[1] | attention[2] | attention[3]) == 0) [[likely]]
        continue;
      // The rare cases, lane by lane, as Batch has them.
      v.Store(lanes);
      for (int l = 0; l < kCount; ++l) {
        if (lanes.Orbit[l] == SIZE_MAX || lanes.Escaped[l] != 0) continue;
        const double x = lanes.X[l], y = lanes.Y[l];
        if (x * x + y * y > kEscapeRadius2) {
          lanes.Escaped[l] = lanes.Done[l] + k + 1;
          lanes.Rest(l);
        } else if (fli && lanes.A2[l] > kRescaleAbove) {
          lanes.A0[l] = std::max(lanes.A0[l], lanes.A1[l] + 0.5 * std::log(lanes.A2[l]));
          lanes.Wx[l] *= kRescale;
          lanes.Wy[l] *= kRescale;
          lanes.A1[l] += kRescaleLog;
          lanes.A2[l] *= kRescale * kRescale;
        }
      }
      v.Load(lanes);
    }
    v.Store(lanes);
    for (int l = 0; l < kCount; ++l) {
      if (lanes.Orbit[l] == SIZE_MAX) continue;
      lanes.Done[l] += round;
      if (lanes.Done[l] < steps && lanes.Escaped[l] == 0) continue;
      double value = kNaN;
      if constexpr (fli) {
        if (lanes.Escaped[l] == 0)
          value = std::max(lanes.A0[l], lanes.A1[l] + 0.5 * std::log(lanes.A2[l]));
      } else if (lanes.Escaped[l] != 0) {
        value = lanes.Escaped[l];
      }
      out[lanes.Orbit[l]] = value;
      feed(l);
    }
  }
}

// The widest vectors this processor has: AVX2 (three groups, twelve lanes, in sixteen
// registers), else SSE2 (two groups).
template <EIndicator indicator>
void StreamOrbitsSse2(const std::atomic<bool>* stop, double c, double s, int steps,
                      const double* x0, const double* y0, double* out, std::size_t count) {
  StreamOrbits<indicator, 2>(stop, c, s, steps, x0, y0, out, count);
}
template <EIndicator indicator>
[[gnu::target("avx2")]] void StreamOrbitsAvx2(const std::atomic<bool>* stop, double c, double s,
                                              int steps, const double* x0, const double* y0,
                                              double* out, std::size_t count) {
  StreamOrbits<indicator, 4>(stop, c, s, steps, x0, y0, out, count);
}

// ---- The rotation number and the Birkhoff digits on vectors ---------------------------------
//
// Their step's angle increment is an atan2 of the lanes' own, so that lanes step as vectors too:
// batches of 4·Groups starts in lock step (a lane that escapes rests at O), each lane with
// exactly the operations of its orbit alone, whatever the width of the vectors.

// atan2(Y, X) in (−π, π] lane by lane, to about one ulp: the smaller of |X| and |Y| over the
// larger, t, in [0, 1] (above 0.66 taken as π/4 + atan((t − 1)/(t + 1)), in one division), a
// rational approximation of atan on [−0.21, 0.66] (Cephes' atan), then the octant restored with
// π/4, π/2 and π held in two parts. atan2(0, 0) is 0. (Vectors by reference: a vector argument
// by value would take another calling convention in each instruction set.)
[[gnu::always_inline]] inline void Atan2(const TVec& Y, const TVec& X, TVec& Out) {
  constexpr double kTail = 6.123233995736765886130e-17;  // π/2 − double(π/2)
  constexpr double kPi2 = std::numbers::pi / 2, kPi4 = std::numbers::pi / 4,
                   kPi = std::numbers::pi;
  constexpr double p0 = -8.750608600031904122785e-1, p1 = -1.615753718733365076637e1,
                   p2 = -7.500855792314704667340e1, p3 = -1.228866684490136173410e2,
                   p4 = -6.485021904942025371773e1;
  constexpr double q0 = 2.485846490142306297962e1, q1 = 1.650270098316988542046e2,
                   q2 = 4.328810604912902668951e2, q3 = 4.853903996359136964868e2,
                   q4 = 1.945506571482613964425e2;
  const TVec zero{}, one = zero + 1;
  const TVec ax = X < 0 ? -X : X, ay = Y < 0 ? -Y : Y;
  const TMask swap = ay > ax;
  const TVec num = swap ? ax : ay, larger = swap ? ay : ax;
  const TVec den = larger == 0 ? one : larger;
  const TMask upper = num > 0.66 * den;
  const TVec t = (upper ? num - den : num) / (upper ? num + den : den);
  const TVec z = t * t;
  const TVec p = (((p0 * z + p1) * z + p2) * z + p3) * z + p4;
  const TVec q = ((((z + q0) * z + q1) * z + q2) * z + q3) * z + q4;
  TVec r = t * (z * p / q) + t;
  r = upper ? kPi4 + (r + 0.5 * kTail) : r;
  r = swap ? (kPi2 - r) + kTail : r;
  r = X < 0 ? (kPi - r) + 2 * kTail : r;
  Out = Y < 0 ? -r : r;
}

template <EIndicator indicator, int Groups>
[[gnu::always_inline]] inline void AngleOrbits(const std::atomic<bool>* stop, double c, double s,
                                               int steps, const double* x0, const double* y0,
                                               double* out, std::size_t count,
                                               const std::vector<double>& weights) {
  static_assert(indicator == EIndicator::Rotation || indicator == EIndicator::Digits);
  constexpr int kCount = 4 * Groups;
  const int half = steps / 2;
  const double radius2 = kEscapeRadius2;
  for (std::size_t at = 0; at < count; at += kCount) {
    if (stop && stop->load(std::memory_order_relaxed)) return;
    const int n = static_cast<int>(std::min<std::size_t>(kCount, count - at));
    double xs[kCount], ys[kCount];
    int escaped[kCount];
    for (int l = 0; l < kCount; ++l) {
      const std::size_t from = at + (l < n ? l : 0);
      xs[l] = x0[from];
      ys[l] = y0[from];
      escaped[l] = 0;
    }
    TVec X[Groups], Y[Groups], A0[Groups], A1[Groups];
    std::memcpy(X, xs, sizeof X);
    std::memcpy(Y, ys, sizeof Y);
    for (int g = 0; g < Groups; ++g) A0[g] = A1[g] = TVec{};
    for (int k = 1; k <= steps; ++k) {
      // The step's weight, and which sum it goes to (the digits': the first half, or the second).
      double weight = 0;
      bool first = true;
      if constexpr (indicator == EIndicator::Rotation) {
        weight = weights[k - 1];
      } else if (k <= half) {
        weight = weights[k - 1];
      } else if (k <= 2 * half) {
        weight = weights[k - 1 - half];
        first = false;
      }
      TMask attention{};
#pragma GCC unroll 4
      for (int g = 0; g < Groups; ++g) {
        const TVec xo = X[g], yo = Y[g];
        const TVec w = yo - xo * xo;
        const TVec xn = c * xo - s * w, yn = s * xo + c * w;
        X[g] = xn;
        Y[g] = yn;
        attention |= xn * xn + yn * yn > radius2;
        TVec theta;
        Atan2(xo * yn - yo * xn, xo * xn + yo * yn, theta);
        if constexpr (indicator == EIndicator::Rotation) {
          A0[g] += weight * theta;
        } else if (k <= 2 * half) {
          if (first)
            A0[g] += weight * theta;
          else
            A1[g] += weight * theta;
        }
      }
      if ((attention[0] | attention[1] | attention[2] | attention[3]) != 0) [[unlikely]] {
        // An escape: the lane's value is settled (NaN); it rests at O from now on.
        std::memcpy(xs, X, sizeof X);
        std::memcpy(ys, Y, sizeof Y);
        for (int l = 0; l < kCount; ++l)
          if (escaped[l] == 0 && xs[l] * xs[l] + ys[l] * ys[l] > kEscapeRadius2) {
            escaped[l] = k;
            xs[l] = ys[l] = 0;
          }
        std::memcpy(X, xs, sizeof X);
        std::memcpy(Y, ys, sizeof Y);
      }
      if ((k & 63) == 0) {
        if (stop && stop->load(std::memory_order_relaxed)) break;
        bool all = true;
        for (int l = 0; l < kCount; ++l) all = all && escaped[l] != 0;
        if (all) break;
      }
    }
    double a0[kCount], a1[kCount];
    std::memcpy(a0, A0, sizeof a0);
    std::memcpy(a1, A1, sizeof a1);
    for (int l = 0; l < n; ++l) {
      const std::size_t i = at + l;
      const bool atO = x0[i] == 0 && y0[i] == 0;
      double v = kNaN;
      if (escaped[l] == 0 && steps > 0 && !atO) {
        if constexpr (indicator == EIndicator::Rotation) {
          v = a0[l] / (2 * std::numbers::pi);
        } else if (half > 0) {
          const double d = std::fabs(a0[l] - a1[l]);
          v = d > 0 ? std::min(-std::log10(d), kDigitsCap) : kDigitsCap;
        }
      }
      out[i] = v;
    }
  }
}

template <EIndicator indicator>
void AngleOrbitsSse2(const std::atomic<bool>* stop, double c, double s, int steps,
                     const double* x0, const double* y0, double* out, std::size_t count,
                     const std::vector<double>& weights) {
  AngleOrbits<indicator, 2>(stop, c, s, steps, x0, y0, out, count, weights);
}
template <EIndicator indicator>
[[gnu::target("avx2")]] void AngleOrbitsAvx2(const std::atomic<bool>* stop, double c, double s,
                                             int steps, const double* x0, const double* y0,
                                             double* out, std::size_t count,
                                             const std::vector<double>& weights) {
  AngleOrbits<indicator, 2>(stop, c, s, steps, x0, y0, out, count, weights);
}

bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

void Compute(EIndicator indicator, double alpha, int steps, const double* x, const double* y,
             double* out, std::size_t count, const std::vector<double>& weights,
             const std::atomic<bool>* stop = nullptr,
             EIndicatorVectors vectors = EIndicatorVectors::Widest) {
  const double c = std::cos(alpha), s = std::sin(alpha);
  const bool avx2 = vectors == EIndicatorVectors::Widest && HasAvx2();
  switch (indicator) {
    case EIndicator::Fli:
      return (avx2 ? StreamOrbitsAvx2<EIndicator::Fli>
                   : StreamOrbitsSse2<EIndicator::Fli>)(stop, c, s, steps, x, y, out, count);
    case EIndicator::Escape:
      return (avx2 ? StreamOrbitsAvx2<EIndicator::Escape>
                   : StreamOrbitsSse2<EIndicator::Escape>)(stop, c, s, steps, x, y, out, count);
    case EIndicator::Rotation:
      return (avx2 ? AngleOrbitsAvx2<EIndicator::Rotation> : AngleOrbitsSse2<EIndicator::Rotation>)(
          stop, c, s, steps, x, y, out, count, weights);
    case EIndicator::Digits:
      return (avx2 ? AngleOrbitsAvx2<EIndicator::Digits> : AngleOrbitsSse2<EIndicator::Digits>)(
          stop, c, s, steps, x, y, out, count, weights);
    default:
      break;
  }
  for (std::size_t at = 0; at < count; at += kLanes) {
    if (stop && stop->load(std::memory_order_relaxed)) return;
    const int n = static_cast<int>(std::min<std::size_t>(kLanes, count - at));
    switch (indicator) {
      case EIndicator::Megno:
        Batch<EIndicator::Megno>(c, s, steps, x + at, y + at, out + at, n, weights, stop);
        break;
      case EIndicator::Digits:
        Batch<EIndicator::Digits>(c, s, steps, x + at, y + at, out + at, n, weights, stop);
        break;
      case EIndicator::Rotation:
        Batch<EIndicator::Rotation>(c, s, steps, x + at, y + at, out + at, n, weights, stop);
        break;
      default:
        break;
    }
  }
}

}  // namespace

const char* IndicatorName(EIndicator Indicator) {
  switch (Indicator) {
    case EIndicator::Fli:
      return "fli";
    case EIndicator::Megno:
      return "megno";
    case EIndicator::Digits:
      return "digits";
    case EIndicator::Rotation:
      return "rotation";
    case EIndicator::Escape:
      return "escape";
  }
  return "";
}

std::optional<EIndicator> IndicatorFromName(std::string_view Name) {
  for (EIndicator i : {EIndicator::Fli, EIndicator::Megno, EIndicator::Digits, EIndicator::Rotation,
                       EIndicator::Escape})
    if (Name == IndicatorName(i)) return i;
  return std::nullopt;
}

const char* IndicatorTitle(EIndicator Indicator) {
  switch (Indicator) {
    case EIndicator::Fli:
      return "FLI";
    case EIndicator::Megno:
      return "MEGNO";
    case EIndicator::Digits:
      return "Birkhoff digits";
    case EIndicator::Rotation:
      return "Rotation number";
    case EIndicator::Escape:
      return "Escape time";
  }
  return "";
}

void ComputeIndicators(EIndicator Indicator, double Alpha, int Steps, const double* X,
                       const double* Y, double* Out, std::size_t Count, EIndicatorVectors Vectors,
                       const std::atomic<bool>* Stop) {
  Compute(Indicator, Alpha, Steps, X, Y, Out, Count, WeightsFor(Indicator, Steps), Stop, Vectors);
}

double ComputeIndicator(EIndicator Indicator, double Alpha, int Steps, double X, double Y) {
  double out = 0;
  ComputeIndicators(Indicator, Alpha, Steps, &X, &Y, &out, 1);
  return out;
}

bool ComputeField(const TFieldRequest& Request, TField& Field, const std::atomic<bool>* Stop,
                  const std::function<void(int Stride)>& Pass,
                  const std::function<void(long Done, long All)>& Progress) {
  const int width = std::max(Request.Width, 0), height = std::max(Request.Height, 0);
  Field.Width = width;
  Field.Height = height;
  Field.Values.assign(static_cast<std::size_t>(width) * height, kNaN);
  if (width == 0 || height == 0) return true;
  const std::vector<double> weights = WeightsFor(Request.Indicator, Request.Steps);
  const TKvR dx = (Request.XMax - Request.XMin) / width,
             dy = (Request.YMax - Request.YMin) / height;
  std::vector<double> xs(width);
  for (int i = 0; i < width; ++i) xs[i] = static_cast<double>(Request.XMin + (i + 0.5L) * dx);
  const int threads = Request.Threads > 0 ? Request.Threads : CoreCount();
  const auto stopped = [&] { return Stop && Stop->load(std::memory_order_relaxed); };

  // The rows of all passes, for progress: a pass of stride k has ⌈height/k⌉ rows.
  long all = 0, done = 0;
  for (int stride : FieldStrides) all += (height + stride - 1) / stride;
  std::atomic<long> doneRows{0};

  int previous = 0;  // the stride of the pass before, 0 for none
  for (int stride : FieldStrides) {
    const int rows = (height + stride - 1) / stride;
    std::atomic<int> nextRow{0};
    RunOnThreads(std::clamp(threads, 1, rows), [&](int) {
      std::vector<double> x, y, out;
      for (;;) {
        if (stopped()) return;
        const int r = nextRow.fetch_add(1);
        if (r >= rows) return;
        const int j = r * stride;
        const double yj = static_cast<double>(Request.YMax - (j + 0.5L) * dy);
        const bool rowDone = previous != 0 && j % previous == 0;
        x.clear();
        for (int i = 0; i < width; i += stride)
          if (!(rowDone && i % previous == 0)) x.push_back(xs[i]);
        y.assign(x.size(), yj);
        out.resize(x.size());
        Compute(Request.Indicator, Request.Alpha, Request.Steps, x.data(), y.data(), out.data(),
                x.size(), weights, Stop);
        if (stopped()) return;  // the row's values are incomplete
        float* row = Field.Values.data() + static_cast<std::size_t>(j) * width;
        std::size_t n = 0;
        for (int i = 0; i < width; i += stride)
          if (!(rowDone && i % previous == 0)) row[i] = static_cast<float>(out[n++]);
        const long d = doneRows.fetch_add(1) + 1;
        if (Progress) Progress(done + d, all);
      }
    });
    if (stopped()) return false;
    done += rows;
    doneRows = 0;
    // Every pixel not computed by this pass or an earlier one takes its block's corner.
    if (stride > 1) {
      for (int j = 0; j < height; ++j) {
        float* row = Field.Values.data() + static_cast<std::size_t>(j) * width;
        const float* corner =
            Field.Values.data() + static_cast<std::size_t>(j - j % stride) * width;
        for (int i = 0; i < width; ++i)
          if (i % stride != 0 || j % stride != 0) row[i] = corner[i - i % stride];
      }
    }
    if (Pass) Pass(stride);
    previous = stride;
  }
  return true;
}

}  // namespace Analysis
