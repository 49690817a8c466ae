// What the three HSV strips share: a horizontal gradient that varies one coordinate from
// left to right while the other two are held, a vertical marker line at the current value,
// and the mouse rules. THueSelector, TSaturationSelector and TValueSelector choose the
// coordinate. The strip is drawn at the device pixels that it owns on its screen (see
// TDeviceRaster): W, the columns, the marker and the mouse are device pixels, the marker
// LineWidth() columns wide; at a ratio of 1 they are the strip's pixels.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "ControlHelpers.h"
#include "DeviceRaster.h"
#include "HSVControls.h"

enum class THSVCoordinate { Hue, Saturation, Value };

class TColorStrip : public QWidget, public IHSVControl {
  Q_OBJECT
  Q_INTERFACES(IHSVControl)

 public:
  TColorStrip(THSVCoordinate Varying, QWidget* Parent);

  double Saturation() const { return FSaturation; }
  double Value() const { return FValue; }
  double Hue() const { return FHue; }
  // Writing the strip's own coordinate moves the marker (the old and the new marker columns
  // redrawn); the others repaint the strip. Nothing happens for the stored value.
  void SetSaturation(double NewValue);
  void SetValue(double NewValue);
  void SetHue(double NewValue);
  THSV GetHSV() const override { return THSV{FHue, FSaturation, FValue}; }
  void SetHSV(const THSV& HSV) override;

  // Fired after each change made by the user, also when the value stayed the same.
  std::function<void(QObject* Sender)> OnChange;
  std::function<void(QObject* Sender)> OnDblClick;

  // What the strip shows: the gradient with the marker, at the device size.
  const QImage& SurfaceImage() const { return FSurface; }
  const TDeviceRaster& Raster() const { return FRaster; }
  // Black when Value > 0.5, else white.
  const QColor& MarkerColor() const { return FMarkerColor; }
  bool IgnoreNextPress() const { return FIgnoreNextPress; }
  const TPointerConfinement& Confinement() const { return FConfinement; }

 protected:
  // The value of the varying coordinate that a device column selects is column * Step().
  double Step() const;
  double Own() const;
  // Writes v to the strip's own coordinate through its writer.
  void WriteOwn(double v);

  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;

 private:
  // Draws the whole strip anew and puts it on the screen.
  void Repaint();
  // Paints the old marker columns over with the colour of the triple before the change,
  // stores v and draws the new marker columns.
  void MoveMarker(double v);
  // Stores v in the own coordinate (the value strip also recomputes its marker colour).
  void StoreOwn(double v);
  // Paints the marker's columns from Column on (as many as LineWidth).
  void PaintColumns(int Column, std::uint32_t Pixel);
  void UpdateMarkerColor() { FMarkerColor = FValue > 0.5 ? Qt::black : Qt::white; }
  // The value that the device column under the mouse selects.
  double SelectedAt(const QMouseEvent& Event);

  THSVCoordinate FVarying;
  double FSaturation = 0;
  double FValue = 0;
  double FHue = 0;
  QColor FMarkerColor = Qt::white;
  bool FIgnoreNextPress = false;
  QImage FSurface;
  TDeviceRaster FRaster;
  TPointerConfinement FConfinement;
};
