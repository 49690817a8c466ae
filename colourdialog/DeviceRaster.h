// The device pixels that a custom-drawn control owns on a screen of any device pixel ratio,
// and the device pixel under a mouse position. Qt places a widget at logical offset o of
// width W over the device columns [Round(o r), Round((o + W) r)) of its window (halves away
// from zero) and clips its painting to them; an image of exactly that many pixels, drawn at
// the widget's logical origin, therefore shows every pixel once and fills the widget. The
// count is Round(W r) whenever o r is whole (always at ratios 1 and 2), else it may differ
// from it by one.
#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

class QWidget;

struct TDeviceRaster {
  double Ratio = 1;
  QPoint Offset;  // the widget's logical position in its window
  QSize Size;     // device pixels owned: columns and rows

  // The device pixel (column, row of Size) under a logical position in the widget; positions
  // outside the widget give indices outside Size. A position that Qt derived from device
  // pixel d (d / r, less its offset) gives d again, also where the division was inexact.
  QPoint PixelAt(const QPointF& Position) const;
  // The width of a 1-pixel line or marker of the design, in device pixels: Round(r), at
  // least 1, so that it looks as wide at every ratio.
  int LineWidth() const;
  // The smallest logical rectangle of the widget that covers the device pixels of Device
  // (for partial updates).
  QRect LogicalRect(const QRect& Device) const;
  // The exact logical rectangle of the device pixels of Device: filled with an aliased
  // painter, it paints just those pixels of the widget.
  QRectF LogicalRectF(const QRect& Device) const;
  // An image of Size in Format, with Ratio as its device pixel ratio (null when empty).
  QImage NewImage(QImage::Format Format) const;
  // Whether Image has this raster's size and ratio.
  bool Fits(const QImage& Image) const;

  friend bool operator==(const TDeviceRaster&, const TDeviceRaster&) = default;
};

// The raster of a widget of logical Size at logical Offset in its window, at Ratio.
TDeviceRaster DeviceRasterFor(QPoint Offset, QSize Size, double Ratio);
// The raster of Widget as it is now: its ratio, its place in its window and its size.
TDeviceRaster DeviceRasterOf(const QWidget& Widget);
