// The literal world -> pixel conversion along one frame axis, and the rounding of extended
// reals to pixel positions.
#pragma once

#include <climits>
#include <cmath>

#include "KvStruct.h"

// Round to nearest, ties to even (the process's rounding mode; rint, unlike nearbyint,
// need not save and restore the floating-point environment, and the inexact flag it may
// raise is masked). A value that does not fit a 32-bit signed integer saturates; NaN
// gives INT_MIN. Never an out-of-range conversion.
inline int RoundToPixel(TKvR V) {
  const TKvR R = std::rint(V);
  if (R >= -2147483648.0L && R <= 2147483647.0L) return static_cast<int>(R);
  return R > 0 ? INT_MAX : INT_MIN;
}

// The same, but false (Out untouched) when the rounded value does not fit 32 bits.
inline bool TryRoundToPixel(TKvR V, int& Out) {
  const TKvR R = std::rint(V);
  if (!(R >= -2147483648.0L && R <= 2147483647.0L)) return false;
  Out = static_cast<int>(R);
  return true;
}

// The unrounded pixel position of world coordinate V along an axis of N pixels:
// N * (V / Extent + Origin), every operation in extended precision. The x axis passes
// (x, ViewWidth, OriginFracX, W); the y axis (-y, ViewHeight, OriginFracYFlipped, H), since
// (-y) / ViewHeight + OriginFracYFlipped is exactly OriginFracYFlipped - y / ViewHeight.
inline TKvR PixelPosition(TKvR v, TKvR extent, TKvR origin, int n) {
  return static_cast<TKvR>(n) * (v / extent + origin);
}

// The pixel index of that position in [0, n), or -1 outside the axis (NaN included).
inline int PixelIndex(TKvR v, TKvR extent, TKvR origin, int n) {
  const TKvR r = std::rint(PixelPosition(v, extent, origin, n));
  if (!(r >= 0 && r < static_cast<TKvR>(n))) return -1;
  return static_cast<int>(r);
}

// A + B clamped to the 32-bit range.
inline int SaturatingAdd(int A, long long B) {
  const long long S = static_cast<long long>(A) + (B > (1LL << 40)    ? (1LL << 40)
                                                   : B < -(1LL << 40) ? -(1LL << 40)
                                                                      : B);
  return S > INT_MAX ? INT_MAX : S < INT_MIN ? INT_MIN : static_cast<int>(S);
}
