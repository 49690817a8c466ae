// The facts the orbit inspector shows about one orbit, in plain C++ (no Qt).
//
// The orbit is the one the window traces: Length successive images of Start under the map's
// step of the orbit generators (extended intermediates, each coordinate rounded to double, the
// generators' escape test), at the angle Alpha, as if the process-wide angle were Alpha.
//
//   escape     the step k (1 … Length) whose image lies beyond the escape radius, the step at
//              which ComputeOrbit stops; an orbit that stays Length steps does not escape.
//   period     the smallest n (1 … Length, before any escape) with |T^n(p₀) − p₀| ≤ 1e-12,
//              the Euclidean distance in absolute terms: the orbits of interest lie within a
//              few units of O, where 1e-12 is some ten thousand roundings of a coordinate, and
//              an absolute test also holds at O itself, where a relative one would be empty.
//   winds      the orbit goes round O: it neither escapes nor meets O, the sum of its angle
//              increments θ_k = arg p_k − arg p_{k−1} (each taken in (−π, π]) reaches a whole
//              turn, and on its way it never falls back by half a turn from the furthest it
//              had gone. A periodic orbit that winds a non-zero number of times per period
//              winds by this rule once it is long enough for one turn; O itself (which does not
//              move), H, orbits that swing to and fro and orbits too short for a turn do not.
//   rotation   where the orbit winds: the weighted Birkhoff average of the angle increment over
//              the indicator steps (ComputeIndicator's EIndicator::Rotation), in turns per step.
//   fli, digits  ComputeIndicator's FLI and Birkhoff digits over the indicator steps: the
//              orbit's length, at most MaxIndicatorSteps. NaN where ComputeIndicator gives NaN
//              (an orbit that escapes within those steps; digits also at O).
#pragma once

#include <atomic>
#include <optional>

#include "Indicators.h"

namespace Analysis {

inline constexpr double PeriodTolerance = 1e-12;

struct TOrbitFacts {
  double Alpha = 0;
  double X = 0, Y = 0;  // the start
  int Length = 0;
  int EscapeStep = 0;  // 0: does not escape within Length steps
  int Period = 0;      // 0: not periodic to PeriodTolerance within Length steps
  bool Winds = false;
  double RotationNumber = 0;  // NaN unless Winds
  int IndicatorSteps = 0;
  double Fli = 0, Digits = 0;
};

// The facts of the orbit of Length (≥ 0) steps from (X, Y) at Alpha. Stop (may be null) is
// polled every few thousand steps; none when it turned true.
std::optional<TOrbitFacts> ComputeOrbitFacts(double Alpha, double X, double Y, int Length,
                                             const std::atomic<bool>* Stop = nullptr);

}  // namespace Analysis
