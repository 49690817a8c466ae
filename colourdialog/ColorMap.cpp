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
  FRaster = DeviceRasterOf(*this);
  if (FRaster.Size.isEmpty()) {
    FGradient = QImage();
    return;
  }
  if (!FRaster.Fits(FGradient) || FGradient.format() != QImage::Format_RGB32)
    FGradient = FRaster.NewImage(QImage::Format_RGB32);
  FillGradient(FGradient);
}

void TColorMap::ResizeFrame() {
  FRaster = DeviceRasterOf(*this);
  FFrame = FRaster.NewImage(QImage::Format_RGB32);
  FFrameComposed = false;
  FlushFrame();
}

void TColorMap::FollowDevice() {
  if (DeviceRasterOf(*this) == FRaster && FRaster.Fits(FFrame)) return;
  BeginDrawing();
  ResizeFrame();
  RebuildGradient();
  --FDrawingDepth;  // the caller puts the frame on the screen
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
  // Lines from (0, y) to (W, y) and from (x, 0) to (x, H), end points excluded, as many
  // device pixels wide as LineWidth (rows y.. and columns x.. on): whatever part lies outside
  // the image is not seen.
  const QPoint at = CrossHairAt();
  const std::uint32_t pen = CrossHairPen().rgb() | 0xFF000000u;
  const int w = FFrame.width(), h = FFrame.height(), thick = FRaster.LineWidth();
  if (at.y() >= 0)
    for (int y = at.y(); y < h && y - at.y() < thick; ++y) {
      auto* line = reinterpret_cast<std::uint32_t*>(FFrame.scanLine(y));
      std::fill(line, line + w, pen);
    }
  if (at.x() >= 0 && at.x() < w) {
    const int end = std::min(w, at.x() + thick);
    for (int i = 0; i < h; ++i) {
      auto* line = reinterpret_cast<std::uint32_t*>(FFrame.scanLine(i));
      std::fill(line + at.x(), line + end, pen);
    }
  }
  FFrameComposed = true;
}

void TColorMap::Redraw() {
  BeginDrawing();
  Compose();
  EndDrawing();
}

void TColorMap::paintEvent(QPaintEvent*) {
  FollowDevice();
  if (FFrame.isNull()) return;
  if (!FFrameComposed) {
    BeginDrawing();
    Compose();
    --FDrawingDepth;  // this paint puts the frame on the screen itself
  }
  QPainter painter(this);
  painter.drawImage(0, 0, FFrame);  // 1:1 on the device: the image carries the ratio
}

void TColorMap::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  ResizeFrame();
  RebuildGradient();
}

QPoint TColorMap::DevicePixelOf(const QMouseEvent& Event) {
  FollowDevice();
  return FRaster.PixelAt(Event.position());
}

void TColorMap::mousePressEvent(QMouseEvent* Event) {
  QWidget::mousePressEvent(Event);
  Event->accept();
  FConfinement.Begin(*this);
  if (width() <= 0 || height() <= 0) return;
  const QPoint p = DevicePixelOf(*Event);
  if (DeviceWidth() <= 0 || DeviceHeight() <= 0) return;
  StoreFromPoint(p.x(), p.y(), false);
  Redraw();
  if (OnChange) OnChange(this);
}

void TColorMap::mouseMoveEvent(QMouseEvent* Event) {
  QWidget::mouseMoveEvent(Event);
  if (!(Event->buttons() & Qt::LeftButton) || width() <= 0 || height() <= 0) return;
  FConfinement.Keep(Event->globalPosition().toPoint());
  const QPoint p = DevicePixelOf(*Event);
  if (DeviceWidth() <= 0 || DeviceHeight() <= 0) return;
  StoreFromPoint(p.x(), p.y(), true);
  Redraw();
  if (OnChange) OnChange(this);
}

void TColorMap::mouseReleaseEvent(QMouseEvent* Event) {
  QWidget::mouseReleaseEvent(Event);
  FConfinement.End();
}
