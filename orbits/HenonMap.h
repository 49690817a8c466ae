// Hénon's area-preserving quadratic map and the orbit generators.
//
// For an angle α the map sends (x, y) to the rotation by α of (x, y − x²):
//   x' = x·cos α − (y − x²)·sin α,   y' = x·sin α + (y − x²)·cos α.
// The angle state (α, sin α, cos α) is process-wide; any thread may step the map while the
// GUI thread changes the angle.
#pragma once

#include "KvStruct.h"

// The state of an orbit between steps: every coordinate leaving a step is a double.
struct TMapPoint {
  double X = 0, Y = 0;
};

// Escape radius and the point that replaces any step result farther than it from the origin.
// The marker ends an orbit; it is not a point of the orbit, so no generator stores it (and
// nothing draws it).
constexpr double HenonEscapeRadius = 100;
constexpr double HenonEscapeMarker = -1000;

// Sets α to Value (widened exactly to extended) and sin α, cos α computed together in extended
// precision from that α, published as one unit: no step ever combines the sine of one angle
// with the cosine of another. At start-up α is the double nearest π/2.
void SetAngle(double Value);
// α rounded to double: the value last passed to SetAngle.
double GetAngle();

// One step of the map with the escape test. Inside the step the arithmetic is extended:
//   w := P.Y − P.X² (rounded to double);
//   Q.X := cos α·P.X − sin α·w,  Q.Y := sin α·P.X + cos α·w (each rounded to double);
// then Q becomes (−1000, −1000) when r > 100, where r = m·√(1 + (n/m)²) in extended precision
// with m, n the larger and smaller of |Q.X|, |Q.Y| (r = m when n = 0). A result at distance
// exactly 100, or whose r is not a number, is returned unchanged.
TMapPoint HenonStep(TMapPoint P);

// Whole-plane orbit: Points.RealVectors becomes the Length successive images of Start (never
// Start itself) as [x, y, Color]; an escaping orbit stops at the step that gives the marker,
// which is not stored: it ends with its last image within the escape radius and is shorter.
// The set's other lists and its Name are not touched. Length ≥ 0.
void ComputeOrbit(TMapPoint Start, int Length, int Color, TKvSet& Points);

// The same iteration, keeping only the images with TopLeft.X ≤ x ≤ BottomRight.X and
// BottomRight.Y ≤ y ≤ TopLeft.Y (all bounds inclusive; a NaN fails). The orbit still stops
// at an escape, and the marker is not stored even where the rectangle contains it.
void ComputeOrbitClipped(TMapPoint Start, int Length, int Color, TMapPoint TopLeft,
                         TMapPoint BottomRight, TKvSet& Points);
