/*
 * Walks one orbit a single time, gathering its escape step, its first near-return and the running
 * sum of its turns about the origin. The winding verdict drawn from that sum decides whether a
 * rotation number is computed at all; the other indicators are computed from the same start
 * regardless.
 */
#include "OrbitFacts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "HenonKernel.h"
#include "Indicators.h"

namespace Analysis {

std::optional<TOrbitFacts> ComputeOrbitFacts(double Alpha, double X, double Y, int Length,
                                             const std::atomic<bool>* Stop) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  TOrbitFacts facts;
  facts.Alpha = Alpha;
  facts.X = X;
  facts.Y = Y;
  facts.Length = std::max(Length, 0);

  const HenonKernel::TSinCos sc = HenonKernel::SinCosOf(Alpha);
  TMapPoint p{X, Y};
  // The sum of the angle increments (radians) and its extremes so far; the largest fall from
  // a maximum and rise from a minimum.
  double turn = 0, highest = 0, lowest = 0, fall = 0, rise = 0;
  bool throughO = X == 0 && Y == 0;
  for (int k = 1; k <= facts.Length; ++k) {
    if ((k & 4095) == 0 && Stop && Stop->load(std::memory_order_relaxed)) return std::nullopt;
    const TMapPoint q = HenonKernel::Step(p, sc.Sin, sc.Cos);
    // Leaving before the sums are touched keeps the marker out of the angle; a period found
    // earlier stays.
    if (q.X == HenonEscapeMarker) {
      facts.EscapeStep = k;
      break;
    }
    throughO = throughO || (q.X == 0 && q.Y == 0);
    // The cross and dot products give the signed angle directly, with no wrap to undo: (1, 0) to
    // (0, 1) adds atan2(1, 0) = π/2.
    turn += std::atan2(p.X * q.Y - p.Y * q.X, p.X * q.X + p.Y * q.Y);
    highest = std::max(highest, turn);
    lowest = std::min(lowest, turn);
    fall = std::max(fall, highest - turn);
    rise = std::max(rise, turn - lowest);
    if (facts.Period == 0 && std::hypot(q.X - X, q.Y - Y) <= PeriodTolerance) facts.Period = k;
    p = q;
  }
  constexpr double kPi = std::numbers::pi;
  // A sum that climbs to 10, dips to 6.5 and ends at 7 passes 2π but has fall 3.5 > π, so it does
  // not wind.
  facts.Winds = facts.EscapeStep == 0 && !throughO &&
                (turn >= 2 * kPi ? fall < kPi : turn <= -2 * kPi && rise < kPi);

  facts.IndicatorSteps = std::min(facts.Length, MaxIndicatorSteps);
  facts.RotationNumber =
      facts.Winds ? ComputeIndicator(EIndicator::Rotation, Alpha, facts.IndicatorSteps, X, Y)
                  : kNaN;
  facts.Fli = ComputeIndicator(EIndicator::Fli, Alpha, facts.IndicatorSteps, X, Y);
  facts.Digits = ComputeIndicator(EIndicator::Digits, Alpha, facts.IndicatorSteps, X, Y);
  // The indicator calls are not given Stop, so a stop during them is noticed only here.
  if (Stop && Stop->load(std::memory_order_relaxed)) return std::nullopt;
  return facts;
}

}  // namespace Analysis
