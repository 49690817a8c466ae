// The inner workings of HenonStep, shared by the single-orbit generators and the interleaved
// orbit batches of the grid worker so that both compute bit-identical orbits.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "HenonMap.h"

namespace HenonKernel {

struct TSinCos {
  TKvR Sin;
  TKvR Cos;
};

// The angle state behind a sequence lock. The sequence is odd while SetAngle writes; a reader
// retries until it has read the words of one even sequence number. Words: α as the bits of a
// double, then sin α and cos α as (significand, sign and exponent) pairs. The words are written
// with release and read with acquire: a reader that sees any new word also sees the odd
// sequence number, and its second look at the sequence cannot move before its word loads.
extern std::atomic<std::uint32_t> AngleSequence;
extern std::atomic<std::uint64_t> AngleWords[5];

inline TKvR ExtendedFromWords(std::uint64_t Significand, std::uint64_t SignExponent) {
  TKvR r = 0;
  const std::uint16_t se = static_cast<std::uint16_t>(SignExponent);
  std::memcpy(&r, &Significand, sizeof Significand);
  std::memcpy(reinterpret_cast<unsigned char*>(&r) + sizeof Significand, &se, sizeof se);
  return r;
}

// One consistent read of the angle state: the five words of one published angle.
inline void ReadAngleWords(std::uint64_t& Alpha, std::uint64_t& Sin0, std::uint64_t& Sin1,
                           std::uint64_t& Cos0, std::uint64_t& Cos1) {
  for (;;) {
    const std::uint32_t before = AngleSequence.load(std::memory_order_acquire);
    Alpha = AngleWords[0].load(std::memory_order_acquire);
    Sin0 = AngleWords[1].load(std::memory_order_acquire);
    Sin1 = AngleWords[2].load(std::memory_order_acquire);
    Cos0 = AngleWords[3].load(std::memory_order_acquire);
    Cos1 = AngleWords[4].load(std::memory_order_acquire);
    if ((before & 1) == 0 && AngleSequence.load(std::memory_order_relaxed) == before) return;
  }
}

// sin α and cos α of one published angle.
inline TSinCos ReadSinCos() {
  std::uint64_t alpha, s0, s1, c0, c1;
  ReadAngleWords(alpha, s0, s1, c0, c1);
  return {ExtendedFromWords(s0, s1), ExtendedFromWords(c0, c1)};
}

// sin α and cos α of Alpha exactly as SetAngle(Alpha) publishes them.
TSinCos SinCosOf(double Alpha);

// Where a run of orbits takes its angle from at every round of steps: the process-wide angle
// (a change reaches the orbits under way), or one angle fixed for the run, whatever the
// process-wide one is meanwhile (pictures at several angles computed at once).
struct TSharedAngle {
  TSinCos Read() const { return ReadSinCos(); }
};
struct TFixedAngle {
  TSinCos SinCos;
  TSinCos Read() const { return SinCos; }
};

// The escape test exactly as written (r = m·√(1 + (n/m)²) in extended, r = m when n = 0,
// escape when r > 100), for results that the cheap test below cannot decide.
bool EscapesWide(double X, double Y);

// True when (X, Y) lies farther than 100 from the origin by the norm above, for every pair
// of doubles. m ≤ 70 cannot escape: r ≤ 70·√2 < 99 even with every rounding upward. A NaN in
// Y makes m a NaN and goes the long way; a NaN in X leaves m = |Y| and the long way would give
// r = NaN, which does not escape either.
inline bool Escapes(double X, double Y) {
  const double ax = std::fabs(X), ay = std::fabs(Y);
  const double m = ax >= ay ? ax : ay;
  if (m <= 70) return false;
  return EscapesWide(X, Y);
}

// One step with the given sine and cosine. Every intermediate named here is extended; each
// static_cast<double> is a rounding the map requires.
inline TMapPoint Step(TMapPoint P, TKvR Sin, TKvR Cos) {
  const TKvR x = P.X;
  const TKvR w = static_cast<double>(static_cast<TKvR>(P.Y) - x * x);
  TMapPoint Q;
  Q.X = static_cast<double>(Cos * x - Sin * w);
  Q.Y = static_cast<double>(Sin * x + Cos * w);
  if (Escapes(Q.X, Q.Y)) Q = {HenonEscapeMarker, HenonEscapeMarker};
  return Q;
}

inline bool InsideClip(TMapPoint Q, TMapPoint TopLeft, TMapPoint BottomRight) {
  return TopLeft.X <= Q.X && Q.X <= BottomRight.X && BottomRight.Y <= Q.Y && Q.Y <= TopLeft.Y;
}

}  // namespace HenonKernel
