// TViewState2D: the view of a plot, a rectangle of the world plane, with the values the
// world <-> pixel conversions derive from it. Plain C++ (no Qt), so that code drawing pictures
// without the plot control shares the very same derivation.
#pragma once

#include "KvStruct.h"

// The nine values of the view, one block. The last five are derived from the first four.
struct TViewState2D {
  TKvR XMin;                // world x at the left frame edge
  TKvR XMax;                // world x at the right frame edge
  TKvR YMin;                // world y at the bottom frame edge
  TKvR YMax;                // world y at the top frame edge
  TKvR ViewWidth;           // XMax - XMin
  TKvR ViewHeight;          // YMax - YMin
  TKvR OriginFracX;         // -XMin / ViewWidth
  TKvR OriginFracY;         // -YMin / ViewHeight
  TKvR OriginFracYFlipped;  // 1 - OriginFracY
};

// [-10, 10] x [-10, 10].
extern const TViewState2D DefaultViewState2D;

// The view with its derived five values computed from the four edges.
TViewState2D MakeViewState2D(TKvR XMin, TKvR XMax, TKvR YMin, TKvR YMax);
