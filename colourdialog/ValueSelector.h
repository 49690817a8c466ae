// A strip of values from 0 at the left to 1 at the right, for the held hue and
// saturation.
#pragma once

#include "ColorStrip.h"

class TValueSelector : public TColorStrip {
  Q_OBJECT

 public:
  explicit TValueSelector(QWidget* Parent = nullptr) : TColorStrip(THSVCoordinate::Value, Parent) {}
};
