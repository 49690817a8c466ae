#include "ColorContainer.h"

#include <QPainter>
#include <algorithm>

#include "ColorHex.h"
#include "ControlHelpers.h"
#include "DeviceRaster.h"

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
  // The 1-pixel border on the outermost device pixels that the control owns, as many wide as
  // the ratio rounded: a pen line along the logical edge could fall outside them on a screen
  // of a fractional ratio.
  const TDeviceRaster raster = DeviceRasterOf(*this);
  const int dw = raster.Size.width(), dh = raster.Size.height();
  const int t = std::min({raster.LineWidth(), dw, dh});
  if (t > 0) {
    const QColor border = ToQColor(FBorderColor);
    for (const QRect& edge :
         {QRect(0, 0, dw, t), QRect(0, dh - t, dw, t), QRect(0, 0, t, dh), QRect(dw - t, 0, t, dh)})
      painter.fillRect(raster.LogicalRectF(edge), border);
  }
  painter.fillRect(QRect(QPoint(w - 32, h / 2 - 8), QPoint(w - 17, h / 2 + 7)), ToQColor(FColor));
  painter.setPen(IsDarkColor(FromQColor(form)) ? Qt::white : Qt::black);
  const QFontMetrics metrics(font());
  const int top = (h - metrics.height()) / 2;
  painter.drawText(16, top + metrics.ascent(), QString::fromStdString(ColorToHex(FColor)));
}
