// A strip of saturations from 0 at the left to 1 at the right, for the held hue and
// value.
#pragma once

#include "ColorStrip.h"

class TSaturationSelector : public TColorStrip {
  Q_OBJECT

 public:
  explicit TSaturationSelector(QWidget* Parent = nullptr)
      : TColorStrip(THSVCoordinate::Saturation, Parent) {}
};
