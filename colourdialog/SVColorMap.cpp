/*
 * Turns saturation and value into a point of the map and back, and redraws after a change; only a
 * new hue, on which the gradient depends, costs a rebuild as well.
 */
#include "SVColorMap.h"

#include <cmath>

#include "Clamps.h"
#include "Gradients.h"

void TSVColorMap::SetHue(double Value) {
  if (Value == FHue) return;
  FHue = Value;
  RebuildGradient();
  Redraw();
}

void TSVColorMap::SetSaturation(double Value) {
  if (Value == FSaturation) return;
  FSaturation = Value;
  Redraw();
}

void TSVColorMap::SetValue(double Value) {
  if (Value == FValue) return;
  FValue = Value;
  Redraw();
}

void TSVColorMap::SetHSV(const THSV& HSV) {
  if (HSV.H == FHue && HSV.S == FSaturation && HSV.V == FValue) return;
  // Compared before FHue is overwritten; afterwards the two would be equal and the old gradient
  // would stay.
  const bool newHue = HSV.H != FHue;
  FHue = HSV.H;
  FSaturation = HSV.S;
  FValue = HSV.V;
  if (newHue) RebuildGradient();
  Redraw();
}

void TSVColorMap::FillGradient(QImage& Image) const { FillSVGradient(Image, FHue); }

QPoint TSVColorMap::CrossHairAt() const {
  return QPoint(PixelIndex(std::nearbyint(DeviceWidth() * FSaturation)),
                PixelIndex(std::nearbyint(DeviceHeight() * FValue)));
}

QColor TSVColorMap::CrossHairPen() const { return MarkerColorFor(FValue); }

void TSVColorMap::StoreFromPoint(double X, double Y, bool Clamp) {
  // On a map 200 wide, X = 50 stores 0.25.
  double s = X / DeviceWidth(), v = Y / DeviceHeight();
  if (Clamp) {
    s = double(ClampReal(s, 0, 1));
    v = double(ClampReal(v, 0, 1));
  }
  FSaturation = s;
  FValue = v;
}
