/*
 * Derives a plot view's extents and origin fractions from its four edges, which are not validated.
 */
#include "ViewState2D.h"

const TViewState2D DefaultViewState2D{-10, 10, -10, 10, 20, 20, 0.5L, 0.5L, 0.5L};

TViewState2D MakeViewState2D(TKvR XMin, TKvR XMax, TKvR YMin, TKvR YMax) {
  TViewState2D view{};
  view.XMin = XMin;
  view.XMax = XMax;
  view.YMin = YMin;
  view.YMax = YMax;
  view.ViewWidth = XMax - XMin;
  view.ViewHeight = YMax - YMin;
  // Edges -10 and 30 give 10 / 40 = 0.25; equal edges divide by zero.
  view.OriginFracX = -XMin / view.ViewWidth;
  view.OriginFracY = -YMin / view.ViewHeight;
  view.OriginFracYFlipped = 1 - view.OriginFracY;
  return view;
}
