// TPlotMap: the world <-> pixel map of one picture, a small value: the view (a rectangle of
// the world plane) over a frame of Width x Height pixels. The plot control's frame and every
// export draw through such a map, so a picture of any size is drawn by the same code.
//
// World quantities are TKvR; pixel quantities are 32-bit integers. The world y axis points
// up; pixel rows count down from the top.
//
// A map also carries the pixel ratio of its picture: how many of its pixels stand for one
// pixel of an ordinary screen (the device pixel ratio of the screen the plot control's frame
// is shown on, 1 for exports). Positions are always the picture's own pixels; the painter
// draws lengths given in pixels (pen widths, tick lengths, pixel font sizes) that many times
// as long, so that they look the same on any screen.
#pragma once

#include <QPoint>

#include "KvStruct.h"
#include "ViewState2D.h"

class TPlotMap : public TViewState2D {
 public:
  TPlotMap(const TViewState2D& View, int Width, int Height, double PixelRatio = 1)
      : TViewState2D(View), FWidth(Width), FHeight(Height), FPixelRatio(PixelRatio) {}

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  double PixelRatio() const { return FPixelRatio; }
  // A length of Pixels ordinary screen pixels in the picture's pixels: Pixels times the pixel
  // ratio, rounded (ties to even, saturating); exactly Pixels at a ratio of 1.
  int ScaledLength(long long Pixels) const;

  // Unrounded pixel positions: N * (v / extent + origin) in extended precision.
  TKvR PixelPositionX(TKvR X) const;
  TKvR PixelPositionY(TKvR Y) const;
  // Rounded pixel positions, ties to even. A position that does not fit 32 bits saturates
  // (NaN gives INT_MIN); it lies outside every frame.
  int WorldToPixelX(TKvR X) const;
  int WorldToPixelY(TKvR Y) const;
  QPoint WorldToPixel(const TKvRArray& P) const;  // P[0], P[1]; missing ones count as 0
  TKvR PixelToWorldX(int PX) const;
  // The world y of row PY with its sign reversed: callers negate the result.
  TKvR PixelToWorldY(int PY) const;
  // [PixelToWorldX(P.x), PixelToWorldY(P.y)], i.e. [x, -y].
  TKvRArray PixelToWorld(QPoint P) const;
  TKvR WorldDXToPixels(TKvR DX) const;
  int WorldDXToPixelsRounded(TKvR DX) const;
  TKvR WorldDYToPixels(TKvR DY) const;
  int WorldDYToPixelsRounded(TKvR DY) const;

 private:
  int FWidth;
  int FHeight;
  double FPixelRatio;
};
