// TPointPixelMap: the frame pixel a point [x, y, ...] of a set lands on, exactly as the
// pixel-matrix kinds find it (RasterizePoints through the two TPixelAxisMaps when the view
// allows them, else the literal conversions WorldToPixelX, WorldToPixelY), so that code
// drawing points by other means puts every point on the same pixel. Plain C++ (no Qt).
#pragma once

#include "PixelAxisMap.h"
#include "ViewState2D.h"

class TPointPixelMap {
 public:
  // The view over a frame of Width x Height pixels (TPlotMap's conversions).
  TPointPixelMap(const TViewState2D& View, int Width, int Height) {
    FX.Prepare(View.ViewWidth, View.OriginFracX, Width);
    FY.Prepare(View.ViewHeight, View.OriginFracYFlipped, Height);
    FFast = FX.Usable() && FY.Usable();
  }

  int Width() const { return FX.Size(); }
  int Height() const { return FY.Size(); }

  // The column and row of the point (X, Y); false (Col, Row unspecified) when it falls
  // outside the frame.
  bool PixelOf(double X, double Y, int& Col, int& Row) const {
    if (FFast) {
      Col = FX.Map(X);
      if (Col < 0) return false;
      Row = FY.Map(-Y);
      return Row >= 0;
    }
    Col = FX.LiteralIndex(X);
    if (Col < 0) return false;
    Row = FY.LiteralIndex(-static_cast<TKvR>(Y));
    return Row >= 0;
  }

 private:
  TPixelAxisMap FX;
  TPixelAxisMap FY;
  bool FFast = false;
};
