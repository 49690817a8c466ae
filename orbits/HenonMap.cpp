#include "HenonMap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "HenonKernel.h"

namespace HenonKernel {

std::atomic<std::uint32_t> AngleSequence{0};
std::atomic<std::uint64_t> AngleWords[5];

bool EscapesWide(double X, double Y) {
  const TKvR ax = std::fabs(static_cast<TKvR>(X));
  const TKvR ay = std::fabs(static_cast<TKvR>(Y));
  // A NaN compares false: it lands in n when it is |X| and in m when it is |Y|, and either way
  // r below is a NaN.
  const TKvR m = ax >= ay ? ax : ay;
  const TKvR n = ax >= ay ? ay : ax;
  // m > 100 with a finite n: √(1 + q²) ≥ 1, so r ≥ m > 100 whatever the rounding.
  if (m > HenonEscapeRadius && n < std::numeric_limits<TKvR>::infinity()) return true;
  TKvR r;
  if (n == 0) {
    r = m;
  } else {
    const TKvR q = n / m;
    r = m * std::sqrt(static_cast<TKvR>(1) + q * q);
  }
  return r > HenonEscapeRadius;
}

TSinCos SinCosOf(double Alpha) {
  TSinCos result;
  sincosl(static_cast<TKvR>(Alpha), &result.Sin, &result.Cos);
  return result;
}

}  // namespace HenonKernel

namespace {

std::mutex angleWriter;  // SetAngle may be called from more than one thread in tests

void SplitExtended(TKvR Value, std::uint64_t& Significand, std::uint64_t& SignExponent) {
  std::uint16_t se;
  std::memcpy(&Significand, &Value, sizeof Significand);
  std::memcpy(&se, reinterpret_cast<const unsigned char*>(&Value) + sizeof Significand, sizeof se);
  SignExponent = se;
}

// Start-up, the module's own and the only one: α is the double nearest π/2 before main runs,
// so before any window or worker exists.
const bool angleAtStartUp = (SetAngle(1.5707963267948966), true);

}  // namespace

void SetAngle(double Value) {
  using namespace HenonKernel;
  const TSinCos sc = SinCosOf(Value);
  std::uint64_t words[5];
  std::memcpy(&words[0], &Value, sizeof Value);
  SplitExtended(sc.Sin, words[1], words[2]);
  SplitExtended(sc.Cos, words[3], words[4]);

  std::lock_guard<std::mutex> lock(angleWriter);
  const std::uint32_t sequence = AngleSequence.load(std::memory_order_relaxed);
  AngleSequence.store(sequence + 1, std::memory_order_relaxed);
  for (int k = 0; k < 5; ++k) AngleWords[k].store(words[k], std::memory_order_release);
  AngleSequence.store(sequence + 2, std::memory_order_release);
}

double GetAngle() {
  std::uint64_t bits, s0, s1, c0, c1;
  HenonKernel::ReadAngleWords(bits, s0, s1, c0, c1);
  double alpha;
  std::memcpy(&alpha, &bits, sizeof alpha);
  return alpha;
}

TMapPoint HenonStep(TMapPoint P) {
  const HenonKernel::TSinCos sc = HenonKernel::ReadSinCos();
  return HenonKernel::Step(P, sc.Sin, sc.Cos);
}

void ComputeOrbit(TMapPoint Start, int Length, int Color, TKvSet& Points) {
  TKvRealVectorList& list = Points.RealVectors;
  const int length = std::max(Length, 0);
  list.clear();
  list.reserve(static_cast<std::size_t>(length));  // sized once; no allocation in the loop
  const double colour = Color;
  TMapPoint cur = Start;
  for (int k = 0; k < length; ++k) {
    cur = HenonStep(cur);
    if (cur.X == HenonEscapeMarker) break;
    list.PushPoint(cur.X, cur.Y, colour);
  }
  list.shrink_to_fit();
}

void ComputeOrbitClipped(TMapPoint Start, int Length, int Color, TMapPoint TopLeft,
                         TMapPoint BottomRight, TKvSet& Points) {
  TKvRealVectorList& list = Points.RealVectors;
  const int length = std::max(Length, 0);
  list.clear();
  list.reserve(static_cast<std::size_t>(length));
  const double colour = Color;
  TMapPoint cur = Start;
  for (int k = 0; k < length; ++k) {
    cur = HenonStep(cur);
    if (cur.X == HenonEscapeMarker) break;
    if (HenonKernel::InsideClip(cur, TopLeft, BottomRight)) list.PushPoint(cur.X, cur.Y, colour);
  }
  list.shrink_to_fit();
}
