/*
 * Turns world positions and lengths into frame pixels. Positions use the view's extent and origin
 * fraction, with y negated because pixel rows grow downwards, while lengths are only scaled and
 * keep their sign. Rounded results saturate at the int range instead of overflowing.
 */
#include "PlotMap.h"

#include "PixelRounding.h"

TKvR TPlotMap::PixelPositionX(TKvR X) const {
  return PixelPosition(X, ViewWidth, OriginFracX, FWidth);
}

TKvR TPlotMap::PixelPositionY(TKvR Y) const {
  return PixelPosition(-Y, ViewHeight, OriginFracYFlipped, FHeight);
}

int TPlotMap::WorldToPixelX(TKvR X) const { return RoundToPixel(PixelPositionX(X)); }

int TPlotMap::WorldToPixelY(TKvR Y) const { return RoundToPixel(PixelPositionY(Y)); }

QPoint TPlotMap::WorldToPixel(const TKvRArray& P) const {
  const TKvR X = P.size() > 0 ? P[0] : TKvR(0);
  const TKvR Y = P.size() > 1 ? P[1] : TKvR(0);
  return QPoint(WorldToPixelX(X), WorldToPixelY(Y));
}

// Undoes PixelPositionX: for width 800, ViewWidth 4 and origin 0.5, pixel 600 gives (0.75 - 0.5) *
// 4 = 1.
TKvR TPlotMap::PixelToWorldX(int PX) const {
  return (static_cast<TKvR>(PX) / static_cast<TKvR>(FWidth) - OriginFracX) * ViewWidth;
}

TKvR TPlotMap::PixelToWorldY(int PY) const {
  return (static_cast<TKvR>(PY) / static_cast<TKvR>(FHeight) - OriginFracYFlipped) * ViewHeight;
}

TKvRArray TPlotMap::PixelToWorld(QPoint P) const {
  return RealVector2(PixelToWorldX(P.x()), PixelToWorldY(P.y()));
}

TKvR TPlotMap::WorldDXToPixels(TKvR DX) const { return DX * static_cast<TKvR>(FWidth) / ViewWidth; }

int TPlotMap::WorldDXToPixelsRounded(TKvR DX) const { return RoundToPixel(WorldDXToPixels(DX)); }

TKvR TPlotMap::WorldDYToPixels(TKvR DY) const {
  return DY * static_cast<TKvR>(FHeight) / ViewHeight;
}

int TPlotMap::WorldDYToPixelsRounded(TKvR DY) const { return RoundToPixel(WorldDYToPixels(DY)); }

int TPlotMap::ScaledLength(long long Pixels) const {
  // Ratio 1 needs only clamping. Otherwise ties round to even, so 3 at ratio 1.5 becomes 4.
  if (FPixelRatio == 1)
    return Pixels > INT_MAX ? INT_MAX : Pixels < INT_MIN ? INT_MIN : int(Pixels);
  return RoundToPixel(static_cast<TKvR>(Pixels) * static_cast<TKvR>(FPixelRatio));
}
