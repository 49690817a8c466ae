#include "ColorMap.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Clamps.h"

TColorMap::TColorMap(QWidget* Parent) : QWidget(Parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // the frame covers every pixel; nothing is erased
  setCursor(Qt::CrossCursor);
}

QColor TColorMap::MarkerColorFor(double Value) { return Value > 0.5 ? Qt::black : Qt::white; }

void TColorMap::RebuildGradient() {
  const QSize size = this->size();
  if (size.isEmpty()) {
    FGradient = QImage();
    return;
  }
  if (FGradient.size() != size || FGradient.format() != QImage::Format_RGB32)
    FGradient = QImage(size, QImage::Format_RGB32);
  FillGradient(FGradient);
}

void TColorMap::ResizeFrame() {
  const QSize size = this->size();
  FFrame = size.isEmpty() ? QImage() : QImage(size, QImage::Format_RGB32);
  FFrameComposed = false;
  FlushFrame();
}

void TColorMap::EndDrawing() {
  --FDrawingDepth;
  FlushFrame();
}

void TColorMap::FlushFrame() {
  if (FDrawingDepth <= 0) update();
}

void TColorMap::Compose() {
  if (FFrame.isNull() || FGradient.size() != FFrame.size()) return;
  std::memcpy(FFrame.bits(), FGradient.constBits(), std::size_t(FFrame.sizeInBytes()));
  // 1-pixel lines from (0, y) to (W, y) and from (x, 0) to (x, H), end points excluded:
  // whatever part lies outside the image is not seen.
  const QPoint at = CrossHairAt();
  const std::uint32_t pen = CrossHairPen().rgb() | 0xFF000000u;
  const int w = FFrame.width(), h = FFrame.height();
  if (at.y() >= 0 && at.y() < h) {
    auto* line = reinterpret_cast<std::uint32_t*>(FFrame.scanLine(at.y()));
    std::fill(line, line + w, pen);
  }
  if (at.x() >= 0 && at.x() < w)
    for (int i = 0; i < h; ++i) reinterpret_cast<std::uint32_t*>(FFrame.scanLine(i))[at.x()] = pen;
  FFrameComposed = true;
}

void TColorMap::Redraw() {
  BeginDrawing();
  Compose();
  EndDrawing();
}

void TColorMap::paintEvent(QPaintEvent*) {
  if (FFrame.isNull()) return;
  if (!FFrameComposed) {
    BeginDrawing();
    Compose();
    --FDrawingDepth;  // this paint puts the frame on the screen itself
  }
  QPainter painter(this);
  painter.drawImage(0, 0, FFrame);
}

void TColorMap::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  ResizeFrame();
  RebuildGradient();
}

void TColorMap::mousePressEvent(QMouseEvent* Event) {
  QWidget::mousePressEvent(Event);
  Event->accept();
  FConfinement.Begin(*this);
  if (width() <= 0 || height() <= 0) return;
  const QPointF p = Event->position();
  StoreFromPoint(std::floor(p.x()), std::floor(p.y()), false);
  Redraw();
  if (OnChange) OnChange(this);
}

void TColorMap::mouseMoveEvent(QMouseEvent* Event) {
  QWidget::mouseMoveEvent(Event);
  if (!(Event->buttons() & Qt::LeftButton) || width() <= 0 || height() <= 0) return;
  FConfinement.Keep(Event->globalPosition().toPoint());
  const QPointF p = Event->position();
  StoreFromPoint(std::floor(p.x()), std::floor(p.y()), true);
  Redraw();
  if (OnChange) OnChange(this);
}

void TColorMap::mouseReleaseEvent(QMouseEvent* Event) {
  QWidget::mouseReleaseEvent(Event);
  FConfinement.End();
}
