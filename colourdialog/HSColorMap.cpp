/*
 * Maps hue to the columns and saturation to the rows of a colour map drawn at one fixed value.
 * Only a changed value refills the gradient; hue and saturation just move the cross-hair, so
 * Redraw is enough for them.
 */
#include "HSColorMap.h"

#include <cmath>

#include "Clamps.h"
#include "Gradients.h"

void THSColorMap::SetHue(double Value) {
  if (Value == FHue) return;
  FHue = Value;
  Redraw();
}

void THSColorMap::SetSaturation(double Value) {
  if (Value == FSaturation) return;
  FSaturation = Value;
  Redraw();
}

void THSColorMap::SetValue(double Value) {
  if (Value == FValue) return;
  FValue = Value;
  FPenColor = MarkerColorFor(FValue);
  RebuildGradient();
  Redraw();
}

void THSColorMap::SetHSV(const THSV& HSV) {
  if (HSV.H == FHue && HSV.S == FSaturation && HSV.V == FValue) return;
  const bool newValue = HSV.V != FValue;
  FHue = HSV.H;
  FSaturation = HSV.S;
  FValue = HSV.V;
  FPenColor = MarkerColorFor(FValue);
  if (newValue) RebuildGradient();
  Redraw();
}

void THSColorMap::FillGradient(QImage& Image) const { FillHSGradient(Image, FValue); }

// Inverse of StoreFromPoint up to rounding: on 400 columns hue 90 stands at column 100, and column
// 100 selects hue 90.
QPoint THSColorMap::CrossHairAt() const {
  return QPoint(PixelIndex(std::nearbyint(DeviceWidth() * FHue / 360)),
                PixelIndex(std::nearbyint(DeviceHeight() * FSaturation)));
}

// Only stores; drawing is left to the caller.
void THSColorMap::StoreFromPoint(double X, double Y, bool Clamp) {
  double h = X * 360 / DeviceWidth(), s = Y / DeviceHeight();
  if (Clamp) {
    h = double(ClampReal(h, 0, 360));
    s = double(ClampReal(s, 0, 1));
  }
  FHue = h;
  FSaturation = s;
}
