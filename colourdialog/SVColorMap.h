// A map of saturation (horizontal, 0 at the left) against value (vertical, 0 at the top)
// for one hue, with a cross-hair at the current point.
#pragma once

#include "ColorMap.h"

class TSVColorMap : public TColorMap {
  Q_OBJECT

 public:
  explicit TSVColorMap(QWidget* Parent = nullptr) : TColorMap(Parent) {}

  // Writers do nothing for the stored value; a new hue rebuilds the gradient.
  void SetHue(double Value);
  void SetSaturation(double Value);
  void SetValue(double Value);
  void SetHSV(const THSV& HSV) override;

 protected:
  void FillGradient(QImage& Image) const override;
  QPoint CrossHairAt() const override;
  // Chosen at every drawing: black when Value > 0.5, else white.
  QColor CrossHairPen() const override;
  void StoreFromPoint(double X, double Y, bool Clamp) override;
};
