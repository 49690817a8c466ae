/*
 * Draws a gradient of one HSV coordinate with its marker into an image and turns mouse positions
 * into values of that coordinate. The single-coordinate setters shift only the marker when the
 * strip's own coordinate changes and redraw the image otherwise, since the other two coordinates
 * colour the whole gradient. Painting just copies the image, after a redraw if the widget's raster
 * no longer matches the stored one. Presses and drags write through the same setters, then fire
 * OnChange, with the pointer confined from the press on.
 */
#include "ColorStrip.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Clamps.h"

namespace {

// Swaps red and blue, because TColor keeps red in the low byte and the RGB32 image keeps blue
// there: 0x00FF8000 becomes 0xFF0080FF.
std::uint32_t ScreenPixel(TColor C) {
  return 0xFF000000u | (C & 0xFFu) << 16 | (C & 0xFF00u) | ((C >> 16) & 0xFFu);
}

}  // namespace

TColorStrip::TColorStrip(THSVCoordinate Varying, QWidget* Parent)
    : QWidget(Parent), FVarying(Varying) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // the strip covers every pixel; nothing is erased
  setMouseTracking(true);  // a move without the left button ends the pointer confinement
}

// Reads the stored raster, so FRaster must be current. With no columns the division gives
// infinity; MoveMarker then arrives at column 0, which PaintColumns rejects.
double TColorStrip::Step() const {
  const int w = FRaster.Size.width();
  return FVarying == THSVCoordinate::Hue ? 360.0 / w : 1.0 / w;
}

double TColorStrip::Own() const {
  switch (FVarying) {
    case THSVCoordinate::Hue:
      return FHue;
    case THSVCoordinate::Saturation:
      return FSaturation;
    default:
      return FValue;
  }
}

void TColorStrip::WriteOwn(double v) {
  switch (FVarying) {
    case THSVCoordinate::Hue:
      SetHue(v);
      break;
    case THSVCoordinate::Saturation:
      SetSaturation(v);
      break;
    default:
      SetValue(v);
      break;
  }
}

// Stores without drawing or comparing, unlike WriteOwn, so MoveMarker can call it without coming
// back to itself through a setter.
void TColorStrip::StoreOwn(double v) {
  switch (FVarying) {
    case THSVCoordinate::Hue:
      FHue = v;
      break;
    case THSVCoordinate::Saturation:
      FSaturation = v;
      break;
    default:
      FValue = v;
      UpdateMarkerColor();
      break;
  }
}

void TColorStrip::SetSaturation(double NewValue) {
  if (NewValue == FSaturation) return;
  if (FVarying == THSVCoordinate::Saturation) return MoveMarker(NewValue);
  FSaturation = NewValue;
  Repaint();
}

void TColorStrip::SetValue(double NewValue) {
  if (NewValue == FValue) return;
  if (FVarying == THSVCoordinate::Value) return MoveMarker(NewValue);
  FValue = NewValue;
  // Must come before Repaint, which draws the marker in FMarkerColor.
  UpdateMarkerColor();
  Repaint();
}

void TColorStrip::SetHue(double NewValue) {
  if (NewValue == FHue) return;
  if (FVarying == THSVCoordinate::Hue) return MoveMarker(NewValue);
  FHue = NewValue;
  Repaint();
}

// Stores all three coordinates before one redraw, so no mixed triple is ever drawn. The whole
// strip is redrawn even if only its own coordinate differs.
void TColorStrip::SetHSV(const THSV& HSV) {
  if (HSV.H == FHue && HSV.S == FSaturation && HSV.V == FValue) return;
  FHue = HSV.H;
  FSaturation = HSV.S;
  FValue = HSV.V;
  UpdateMarkerColor();
  Repaint();
}

void TColorStrip::PaintColumns(int Column, std::uint32_t Pixel) {
  const int w = FSurface.width();
  if (Column < 0 || Column >= w) return;
  // A marker that starts in the last columns is cut at the right edge, so the fill stays inside
  // the scan line.
  const int end = std::min(w, Column + FRaster.LineWidth());
  for (int i = 0; i < FSurface.height(); ++i) {
    auto* line = reinterpret_cast<std::uint32_t*>(FSurface.scanLine(i));
    std::fill(line + Column, line + end, Pixel);
  }
  // update takes logical pixels, so the device columns are widened to the logical rectangle that
  // covers them.
  const QRect logical = FRaster.LogicalRect(QRect(Column, 0, end - Column, FSurface.height()));
  update(logical.left(), 0, logical.width(), height());
}

void TColorStrip::Repaint() {
  // The raster comes first, because the size, Step and LineWidth used below all depend on it.
  FRaster = DeviceRasterOf(*this);
  const int w = FRaster.Size.width(), h = FRaster.Size.height();
  if (w <= 0 || h <= 0) {
    FSurface = QImage();
    update();
    return;
  }
  if (!FRaster.Fits(FSurface)) FSurface = FRaster.NewImage(QImage::Format_RGB32);
  // One row of columns, each the colour of its triple; the varying coordinate is
  // accumulated by repeated addition of the step.
  const double step = Step();
  THSV triple{FHue, FSaturation, FValue};
  // Refers into the local triple, so running through the gradient leaves the stored coordinates
  // alone.
  double& varying = FVarying == THSVCoordinate::Hue          ? triple.H
                    : FVarying == THSVCoordinate::Saturation ? triple.S
                                                             : triple.V;
  varying = 0;
  std::vector<std::uint32_t> row(static_cast<std::size_t>(w));
  for (int i = 0; i < w; ++i) {
    row[std::size_t(i)] = ScreenPixel(HSVToColor(triple));
    varying += step;
  }
  // With 200 columns a hue step is 1.8, so hue 90 puts the marker at column 50. Hue 360 gives
  // index 200, which is past the last column, and no marker is drawn.
  const int marker = PixelIndex(std::nearbyint(Own() / step));
  if (marker >= 0 && marker < w)
    std::fill(row.begin() + marker, row.begin() + std::min(w, marker + FRaster.LineWidth()),
              FMarkerColor.rgb() | 0xFF000000u);
  for (int i = 0; i < h; ++i)
    std::memcpy(FSurface.scanLine(i), row.data(), row.size() * sizeof(std::uint32_t));
  update();
}

void TColorStrip::MoveMarker(double v) {
  if (DeviceRasterOf(*this) != FRaster || !FRaster.Fits(FSurface)) {
    // nothing drawn at this size or ratio yet: draw it all
    StoreOwn(v);
    Repaint();
    return;
  }
  const double step = Step();
  // The old marker goes first, while the stored coordinate still gives its column and colour.
  // StoreOwn must also precede the second call, as it may change FMarkerColor on the value strip.
  PaintColumns(PixelIndex(std::nearbyint(Own() / step)), ScreenPixel(HSVToColor(GetHSV())));
  StoreOwn(v);
  PaintColumns(PixelIndex(std::nearbyint(Own() / step)), FMarkerColor.rgb() | 0xFF000000u);
}

void TColorStrip::paintEvent(QPaintEvent*) {
  // A new ratio or a new place in the window can change the device pixels without a resize event,
  // so the raster is compared at each paint.
  if (DeviceRasterOf(*this) != FRaster || !FRaster.Fits(FSurface)) Repaint();
  if (FSurface.isNull()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, FSurface);  // 1:1 on the device: the image carries the ratio
}

void TColorStrip::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  Repaint();
}

// On 200 columns, column 50 of a hue strip selects 50 * 1.8 = 90 and the last column 358.2. The
// full 360 needs a position right of the strip, which the clamp then limits. A strip without
// columns returns the stored value, so the write changes nothing.
double TColorStrip::SelectedAt(const QMouseEvent& Event) {
  if (DeviceRasterOf(*this) != FRaster || !FRaster.Fits(FSurface)) Repaint();
  if (FRaster.Size.width() <= 0) return Own();
  const double upper = FVarying == THSVCoordinate::Hue ? 360 : 1;
  return double(ClampReal(FRaster.PixelAt(Event.position()).x() * Step(), 0, upper));
}

void TColorStrip::mousePressEvent(QMouseEvent* Event) {
  Event->accept();
  if (FIgnoreNextPress) {
    FIgnoreNextPress = false;
    return;
  }
  if (Event->button() != Qt::LeftButton || width() <= 0) return;
  WriteOwn(SelectedAt(*Event));
  if (OnChange) OnChange(this);
  FConfinement.Begin(*this);
}

void TColorStrip::mouseMoveEvent(QMouseEvent* Event) {
  Event->accept();
  if (!(Event->buttons() & Qt::LeftButton)) {
    FConfinement.End();
    return;
  }
  if (width() <= 0) return;
  // Moves the pointer only; this event keeps its outside position, so SelectedAt can still reach
  // either end of the range.
  FConfinement.Keep(Event->globalPosition().toPoint());
  WriteOwn(SelectedAt(*Event));
  if (OnChange) OnChange(this);
}

void TColorStrip::mouseReleaseEvent(QMouseEvent* Event) {
  Event->accept();
  FConfinement.End();
}

void TColorStrip::mouseDoubleClickEvent(QMouseEvent* Event) {
  if (OnDblClick) OnDblClick(this);
  // Set just before the call, which clears it and returns at once: the double click itself selects
  // no value, fires no OnChange and starts no confinement.
  FIgnoreNextPress = true;
  mousePressEvent(Event);  // the press that belongs to the double click
}
