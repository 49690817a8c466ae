#include "ColorContainer.h"

#include <QPainter>

#include "ColorHex.h"
#include "ControlHelpers.h"

TColorContainer::TColorContainer(QWidget* Parent) : QWidget(Parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted; nothing is erased
}

void TColorContainer::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  repaint();
}

void TColorContainer::SetStyle(TColorContainerStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  repaint();
}

void TColorContainer::SetBorderColor(TColor Value) {
  if (Value == FBorderColor) return;
  FBorderColor = Value;
  repaint();
}

void TColorContainer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int w = width(), h = height();
  if (FStyle == ccsSimple) {
    painter.fillRect(0, 0, w, h, ToQColor(FColor));
    return;
  }
  // The form's colour: the window colour of the top-level widget's palette (the control's
  // own palette when it stands alone).
  const QColor form = window()->palette().color(QPalette::Window);
  painter.fillRect(0, 0, w, h, form);
  painter.setPen(ToQColor(FBorderColor));
  painter.setBrush(Qt::NoBrush);
  if (w > 0 && h > 0) painter.drawRect(0, 0, w - 1, h - 1);
  painter.fillRect(QRect(QPoint(w - 32, h / 2 - 8), QPoint(w - 17, h / 2 + 7)), ToQColor(FColor));
  painter.setPen(IsDarkColor(FromQColor(form)) ? Qt::white : Qt::black);
  const QFontMetrics metrics(font());
  const int top = (h - metrics.height()) / 2;
  painter.drawText(16, top + metrics.ascent(), QString::fromStdString(ColorToHex(FColor)));
}
