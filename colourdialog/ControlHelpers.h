// Small helpers for the widgets of the colour dialog (GUI thread).
#pragma once

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "ColorModels.h"

// Left := (parent's width - control's width) div 2, then Top likewise with the heights
// (div truncating toward zero); the parent's outer size. A control without a parent stays.
void CenterInParent(QWidget& Control);

// A rounded position of a 1-pixel line as a pixel index; positions far outside (also NaN)
// become -1 or a large index, so that such lines are simply not seen.
int PixelIndex(double RoundedPosition);

// The colour of a TColor (0x00BBGGRR; the top byte ignored), and back.
QColor ToQColor(TColor C);
TColor FromQColor(const QColor& C);

// Keeps the pointer inside a control while the user drags in it: the control grabs the
// mouse, and a pointer that has left the control's rectangle on the screen is put back on
// its nearest point inside.
class TPointerConfinement {
 public:
  void Begin(QWidget& Control);
  // Called with each move while confined; puts the pointer back if it left the rectangle.
  void Keep(const QPoint& GlobalPos);
  void End();
  bool Active() const { return FActive; }
  // The screen rectangle of the control while confined.
  const QRect& Area() const { return FArea; }

 private:
  QPointer<QWidget> FControl;
  QRect FArea;
  bool FActive = false;
  bool FGrabbed = false;
};
