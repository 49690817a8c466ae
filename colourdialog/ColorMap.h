// What the two colour maps share: the HSV triple, the gradient and frame images, the
// drawing depth that makes one redraw one copy to the screen, the cross-hair and the mouse
// rules. TSVColorMap and THSColorMap fill the gradient and place the cross-hair. Both images
// have the device pixels that the map owns on its screen (see TDeviceRaster), so W and H of
// the gradient, the cross-hair and the mouse are device pixels; at a ratio of 1 they are the
// client size.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "ControlHelpers.h"
#include "DeviceRaster.h"
#include "HSVControls.h"

class TColorMap : public QWidget, public IHSVControl {
  Q_OBJECT
  Q_INTERFACES(IHSVControl)

 public:
  explicit TColorMap(QWidget* Parent = nullptr);

  double Hue() const { return FHue; }
  double Saturation() const { return FSaturation; }
  double Value() const { return FValue; }
  THSV GetHSV() const override { return THSV{FHue, FSaturation, FValue}; }

  // Fired after every press and every drag move made by the user, never for writes.
  std::function<void(QObject* Sender)> OnChange;

  // The map's colours at its device size, and the gradient with the cross-hair.
  const QImage& GradientImage() const { return FGradient; }
  const QImage& FrameImage() const { return FFrame; }
  QColor CrossHairColor() const { return CrossHairPen(); }
  const TPointerConfinement& Confinement() const { return FConfinement; }
  // The device pixels of the two images.
  const TDeviceRaster& Raster() const { return FRaster; }

  // Recomputes the gradient image at the current device size.
  void RebuildGradient();

 protected:
  // The gradient of the current coordinates into Image (device size, Format_RGB32).
  virtual void FillGradient(QImage& Image) const = 0;
  // Where the two cross-hair lines stand: column x and row y of the device pixels (see
  // PixelIndex); each line is LineWidth() pixels wide, from there to the right or down.
  virtual QPoint CrossHairAt() const = 0;
  // The pen of the cross-hair at the next drawing.
  virtual QColor CrossHairPen() const { return FPenColor; }
  // Stores the coordinates that the device pixel (x, y) selects; clamped to their ranges
  // when Clamp is set.
  virtual void StoreFromPoint(double X, double Y, bool Clamp) = 0;
  // W and H of the gradient: the device pixels of the map.
  int DeviceWidth() const { return FRaster.Size.width(); }
  int DeviceHeight() const { return FRaster.Size.height(); }

  // Composes the frame (gradient and cross-hair) and puts it on the screen.
  void Redraw();
  void ResizeFrame();
  void BeginDrawing() { ++FDrawingDepth; }
  void EndDrawing();
  void FlushFrame();
  // Black when Value > 0.5, else white.
  static QColor MarkerColorFor(double Value);

  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

  double FHue = 0;
  double FSaturation = 1;
  double FValue = 1;
  QColor FPenColor = Qt::black;

 private:
  void Compose();
  // Takes the map's device pixels as they are now (ratio, size, place in the window) and,
  // when they changed, makes both images anew for them without a copy to the screen.
  void FollowDevice();
  // The device pixel under the mouse.
  QPoint DevicePixelOf(const QMouseEvent& Event);

  QImage FGradient;
  QImage FFrame;
  int FDrawingDepth = 0;
  bool FFrameComposed = false;
  TDeviceRaster FRaster;
  TPointerConfinement FConfinement;
};
