// The interface of the five HSV controls, through which a container reads or writes the
// whole triple without knowing the control's class. A control's lifetime is its owner's.
#pragma once

#include <QtPlugin>

#include "ColorModels.h"

class IHSVControl {
 public:
  virtual ~IHSVControl() = default;
  // The control's (Hue, Saturation, Value); changes nothing.
  virtual THSV GetHSV() const = 0;
  // Takes over all three coordinates at once; nothing happens when all three are equal to
  // the stored ones (exact comparison).
  virtual void SetHSV(const THSV& HSV) = 0;
};

#define IHSVControl_iid "{186DA23F-025B-4AB5-B4BC-D2EAAB017FAD}"
Q_DECLARE_INTERFACE(IHSVControl, IHSVControl_iid)
