/*
 * Computes which device pixels a widget owns and converts between them and logical positions.
 * Edges are rounded in window coordinates and the widget's own rounded origin is then subtracted,
 * so the results agree with where Qt places the widget. An empty raster goes with a null image in
 * both NewImage and Fits.
 */
#include "DeviceRaster.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// Where Qt puts a logical coordinate of the window on the device: halves away from zero.
int DeviceEdge(int Logical, double Ratio) { return qRound(Logical * Ratio); }

// The device pixel of the window under a logical coordinate of the window. Qt hands on
// device pixel d as d / r, so the product may fall a rounding error short of d.
int DeviceIndex(double Logical, double Ratio) {
  // The small addend lifts a product such as 6.9999999 to pixel 7, and the clamp keeps the
  // conversion to int in range.
  const double device = std::floor(Logical * Ratio + 1e-6);
  return int(std::clamp(device, -1e9, 1e9));
}

}  // namespace

TDeviceRaster DeviceRasterFor(QPoint Offset, QSize Size, double Ratio) {
  if (!(Ratio > 0)) Ratio = 1;
  TDeviceRaster raster;
  raster.Ratio = Ratio;
  raster.Offset = Offset;
  const int left = DeviceEdge(Offset.x(), Ratio), top = DeviceEdge(Offset.y(), Ratio);
  // The size is the difference of two rounded edges, not the rounded width: offset 1 and width 3
  // at ratio 1.5 give edges 2 and 6, so 4 columns, where rounding 4.5 alone would give 5.
  raster.Size = QSize(std::max(0, DeviceEdge(Offset.x() + Size.width(), Ratio) - left),
                      std::max(0, DeviceEdge(Offset.y() + Size.height(), Ratio) - top));
  if (Size.width() <= 0 || Size.height() <= 0) raster.Size = QSize(0, 0);
  return raster;
}

TDeviceRaster DeviceRasterOf(const QWidget& Widget) {
  const QWidget* window = Widget.window();
  const QPoint offset = window == &Widget ? QPoint(0, 0) : Widget.mapTo(window, QPoint(0, 0));
  return DeviceRasterFor(offset, Widget.size(), Widget.devicePixelRatioF());
}

QPoint TDeviceRaster::PixelAt(const QPointF& Position) const {
  return QPoint(DeviceIndex(Position.x() + Offset.x(), Ratio) - DeviceEdge(Offset.x(), Ratio),
                DeviceIndex(Position.y() + Offset.y(), Ratio) - DeviceEdge(Offset.y(), Ratio));
}

int TDeviceRaster::LineWidth() const { return std::max(1, qRound(Ratio)); }

// Rounds outward so that partly covered logical pixels are included: at ratio 1.5 and offset 0,
// device column 10 spans 6.67 to 7.33 and gives logical columns 6 and 7. QRect's corners are
// inclusive, hence the - 1 at the end.
QRect TDeviceRaster::LogicalRect(const QRect& Device) const {
  const int left = DeviceEdge(Offset.x(), Ratio), top = DeviceEdge(Offset.y(), Ratio);
  const auto down = [&](int d, int origin, int offset) {
    return int(std::floor((d + origin) / Ratio)) - offset;
  };
  const auto up = [&](int d, int origin, int offset) {
    return int(std::ceil((d + origin) / Ratio)) - offset;
  };
  const int x0 = down(Device.left(), left, Offset.x()), y0 = down(Device.top(), top, Offset.y());
  const int x1 = up(Device.left() + Device.width(), left, Offset.x());
  const int y1 = up(Device.top() + Device.height(), top, Offset.y());
  return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}

QRectF TDeviceRaster::LogicalRectF(const QRect& Device) const {
  const int left = DeviceEdge(Offset.x(), Ratio), top = DeviceEdge(Offset.y(), Ratio);
  const auto x = [&](int d) { return (d + left) / Ratio - Offset.x(); };
  const auto y = [&](int d) { return (d + top) / Ratio - Offset.y(); };
  return QRectF(QPointF(x(Device.left()), y(Device.top())),
                QPointF(x(Device.left() + Device.width()), y(Device.top() + Device.height())));
}

QImage TDeviceRaster::NewImage(QImage::Format Format) const {
  if (Size.isEmpty()) return QImage();
  QImage image(Size, Format);
  image.setDevicePixelRatio(Ratio);
  return image;
}

bool TDeviceRaster::Fits(const QImage& Image) const {
  if (Size.isEmpty()) return Image.isNull();
  // The exact comparison of ratios works because NewImage hands its own Ratio to the image.
  return Image.size() == Size && Image.devicePixelRatio() == Ratio;
}
