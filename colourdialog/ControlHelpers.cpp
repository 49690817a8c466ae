/*
 * Centres widgets, converts between TColor and QColor, turns rounded positions into bounded pixel
 * indices and holds the pointer inside a control during a drag. The confinement runs from Begin
 * through any number of Keep calls to End, and End may be called at any time.
 */
#include "ControlHelpers.h"

#include <QCursor>
#include <algorithm>

void CenterInParent(QWidget& Control) {
  const QWidget* parent = Control.parentWidget();
  if (!parent) return;
  const QSize outer = parent->frameGeometry().size();
  const int left = (outer.width() - Control.width()) / 2;
  const int top = (outer.height() - Control.height()) / 2;
  Control.move(left, top);
}

int PixelIndex(double RoundedPosition) {
  // The negated comparison also catches NaN; the cap below keeps the conversion to int in range.
  if (!(RoundedPosition >= -1.0)) return -1;
  return RoundedPosition > 1e6 ? 1000000 : int(RoundedPosition);
}

QColor ToQColor(TColor C) {
  return QColor(int(C & 0xFF), int((C >> 8) & 0xFF), int((C >> 16) & 0xFF));
}

TColor FromQColor(const QColor& C) {
  return TColor(C.red()) | TColor(C.green()) << 8 | TColor(C.blue()) << 16;
}

void TPointerConfinement::Begin(QWidget& Control) {
  // Releases a grab still held from an earlier drag before FControl is replaced.
  End();
  FControl = &Control;
  FArea = QRect(Control.mapToGlobal(QPoint(0, 0)), Control.size());
  FActive = true;
  if (Control.isVisible()) {
    Control.grabMouse();
    FGrabbed = true;
  }
}

void TPointerConfinement::Keep(const QPoint& GlobalPos) {
  if (!FActive || FArea.isEmpty() || FArea.contains(GlobalPos)) return;
  const QPoint inside(std::clamp(GlobalPos.x(), FArea.left(), FArea.right()),
                      std::clamp(GlobalPos.y(), FArea.top(), FArea.bottom()));
  QCursor::setPos(inside);
}

void TPointerConfinement::End() {
  // FControl is a QPointer and turns null if the widget is destroyed during the drag.
  if (FGrabbed && FControl) FControl->releaseMouse();
  FGrabbed = false;
  FActive = false;
  FControl = nullptr;
}
