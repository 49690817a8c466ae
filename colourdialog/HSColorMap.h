// A map of hue (horizontal, 0 at the left) against saturation (vertical, 0 at the top) for
// one value, with a cross-hair at the current point.
#pragma once

#include "ColorMap.h"

class THSColorMap : public TColorMap {
  Q_OBJECT

 public:
  explicit THSColorMap(QWidget* Parent = nullptr) : TColorMap(Parent) {}

  // Writers do nothing for the stored value; a new value sets the cross-hair colour and
  // rebuilds the gradient.
  void SetHue(double Value);
  void SetSaturation(double Value);
  void SetValue(double Value);
  void SetHSV(const THSV& HSV) override;

 protected:
  void FillGradient(QImage& Image) const override;
  QPoint CrossHairAt() const override;
  void StoreFromPoint(double X, double Y, bool Clamp) override;
};
