// TVisualizationControl2D: a reusable, owner-drawn, focusable plot control.
//
// The control shows a rectangle of the world plane (the view) on an off-screen frame the
// size of its client area. Its TPlotPainter draws the ordered list of draw jobs into the
// frame (and into exports of other sizes) through the view's TPlotMap; the control copies
// the frame to the window, through optional post-processing, only when asked to (Present).
// Bulk data is asked for by job name through OnPointSetRequest and OnPixelMatrixRequest
// while a job is painted. Everything runs on the GUI thread.
//
// World quantities are TKvR; pixel quantities are 32-bit integers. W and H are the frame's
// width and height, always the client size. The world y axis points up; pixel rows count
// down from the top.
//
// The frame has the screen's own pixels: on a screen with device pixel ratio r the client
// size in pixels (ClientWidth, ClientHeight) is the widget's logical size times r, rounded,
// and the window shows the frame one to one on the device. Every pixel position the control
// takes or hands out (conversions, LastMouseX/Y, the mouse events, PixelSizeX/Y) is in these
// device pixels: mouse positions are mapped to them as they come in. What the user measures
// stays logical: an arrow key moves the picture by 10 (or 1) logical pixels, r times as many
// device pixels. Lengths of the picture given in pixels (pen widths, tick lengths, pixel font
// sizes) are drawn r times as long; points and pixels of data are single device pixels. At
// r = 1 device and logical pixels are the same.
//
// Navigation: dragging with the left button pans, the arrow keys step, the wheel zooms about
// the view centre (Ctrl+wheel about the point under the pointer), and dragging with the right
// button draws a box the view becomes on release
// (ZoomToBox). A right press that moves less than kDragThreshold logical pixels is a click: its
// OnMouseDown fires on release, with the position and modifier keys of the press, just before
// the release's OnMouseUp and OnEndMove; a right drag fires no OnMouseDown. While the box is
// drawn, Escape or the loss of the focus drops it. Its band is drawn over the presented picture
// on the window only: the frame, PresentedImage and every export never hold it.
#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "AccessViolation.h"
#include "ColorModels.h"
#include "DrawJobs.h"
#include "KvStruct.h"
#include "PlotItems.h"
#include "PlotMap.h"
#include "PlotPainter.h"
#include "PostProcessing.h"

// Events: callbacks stored in fields, fired only when assigned. Sender is the control.
using TNotifyEvent = std::function<void(QObject* Sender)>;
using TCoordUpdateEvent = std::function<void(TKvR X, TKvR Y)>;
// X, Y in client (device) pixels.
using TMouseEvent = std::function<void(QObject* Sender, Qt::MouseButton Button,
                                       Qt::KeyboardModifiers Shift, int X, int Y)>;
using TMouseMoveEvent =
    std::function<void(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y)>;
// Key is a Qt::Key code; a handler that sets it to 0 suppresses the control's own handling.
using TKeyEvent = std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)>;
// WheelDelta: 120 per notch, positive away from the user. mousePos in client (device) pixels.
using TMouseWheelEvent = std::function<void(QObject* Sender, Qt::KeyboardModifiers Shift,
                                            int WheelDelta, QPoint mousePos, bool& handled)>;

class TVisualizationControl2D : public QWidget, public TViewState2D, public TPlotItems {
 public:
  explicit TVisualizationControl2D(QWidget* owner = nullptr);
  ~TVisualizationControl2D() override;

  TVisualizationControl2D(const TVisualizationControl2D&) = delete;
  TVisualizationControl2D& operator=(const TVisualizationControl2D&) = delete;

  // ---- View ------------------------------------------------------------------------
  // Stores the four values, recomputes the derived five, then UpdatePixelSize. No
  // validation, no redraw.
  void SetView(TKvR xMin, TKvR xMax, TKvR yMin, TKvR yMax);
  // Scales both extents by factor about the view centre (SetView; no redraw): the step of the
  // wheel and of the zoom commands. The view never collapses to a line or a point and never
  // grows past the numbers the axes show exactly. At the limit of the numbers' precision
  // zooming in (factor < 1) leaves the view as it is, and zooming out (factor > 1) still grows
  // both axes; zooming out leaves the view as it is where an edge would reach kZoomOutLimit.
  void ZoomAboutCentre(TKvR factor);
  // The same step about the world point (x, y), which keeps its place in the frame.
  void ZoomAboutPoint(TKvR factor, TKvR x, TKvR y);
  // Ctrl+wheel zooms about the point under the pointer by a factor of 10 every this many
  // units of wheel delta (four notches of 120).
  static constexpr TKvR kPointerZoomDeltaPerDecade = 480;
  // The magnitude that zooming out keeps every edge of the view below: 2^63 (about 9.2e18).
  // Below it every whole number is exact in TKvR's 64-bit mantissa, so the ticks and labels
  // of a whole-number spacing (1 by default) stand on exact values one apart, each label
  // reads its tick's value in full, and the tick index round(edge / spacing) of such a spacing
  // fits a 64-bit integer. A view beyond it (set by SetView, or panned there) is drawn all the
  // same, the axes at a cost bounded by the frame, but zooming out does not take it further.
  static constexpr TKvR kZoomOutLimit = 0x1p63L;
  // Makes the view the one that shows Box (frame pixels; its edges are pixel positions as
  // PixelToWorld takes them) with the frame's shape: the box keeps its centre and grows on the
  // axis it is short of, to width : height = W : H, so both axes scale by one factor and the
  // whole box stays visible (SetView; no redraw). Changes nothing and returns false when the
  // box is below kDragThreshold logical pixels both ways, when the view is invalid or would
  // become so, when the new extents cannot follow the factor (the precision limit where
  // ZoomAboutCentre stops zooming in), or when an edge would reach kZoomOutLimit beyond the
  // largest edge of the current view.
  bool ZoomToBox(QRect Box);
  // How far (logical pixels, either axis) a right press must move to draw a box instead of
  // clicking; also the least side of a box that zooms.
  static constexpr int kDragThreshold = 4;
  // XMin < XMax and YMin < YMax (false when any is NaN).
  bool IsViewValid() const;
  // PixelSizeX := ViewWidth / client width, PixelSizeY := ViewHeight / client height.
  void UpdatePixelSize();
  // Makes one world unit equally long on both frame axes (keeping the y range when
  // KeepYRange, else the x range), then Redraw.
  void FitAspect(bool KeepYRange);

  // ---- Conversions -----------------------------------------------------------------
  // Rounded pixel positions, ties to even. A position that does not fit 32 bits
  // saturates (NaN gives INT_MIN); it lies outside every frame.
  int WorldToPixelX(TKvR X) const;
  int WorldToPixelY(TKvR Y) const;
  QPoint WorldToPixel(const TKvRArray& P) const;  // P[0], P[1]; further elements ignored
  TKvR PixelToWorldX(int PX) const;
  // The world y of row PY with its sign reversed: callers negate the result.
  TKvR PixelToWorldY(int PY) const;
  // [PixelToWorldX(P.x), PixelToWorldY(P.y)], i.e. [x, -y].
  TKvRArray PixelToWorld(QPoint P) const;
  TKvR WorldDXToPixels(TKvR DX) const;
  int WorldDXToPixelsRounded(TKvR DX) const;
  TKvR WorldDYToPixels(TKvR DY) const;
  int WorldDYToPixelsRounded(TKvR DY) const;

  // ---- Jobs ------------------------------------------------------------------------
  // Appends a copy of Job. Refresh 1: also paints Job alone on the current frame;
  // 2: paints it and presents.
  void AddJob(const TDrawJob2D& Job, std::uint8_t Refresh);
  // Blanks the first job named exactly Name with DefaultJob (the list never shrinks);
  // false when there is none. Refresh 1: Redraw; 2: Redraw and Present (found or not).
  bool RemoveJob(const QString& Name, std::uint8_t Refresh);
  // Draws one job onto the frame. Raises EAccessViolation when the data-request event
  // the kind needs is not assigned. A request left unanswered (the reference still null)
  // draws nothing; missing elements of P1, P2 count as 0, point vectors shorter than the
  // kind reads are skipped (a missing colour is 0).
  void PaintJob(const TDrawJob2D& Job);

  // ---- Frame -----------------------------------------------------------------------
  // Re-renders the frame from the job list; with an invalid view the frame is untouched.
  void Paint();
  void Redraw() { Paint(); }
  // Copies the frame (client-size rectangle) to the window through PostProcessing.
  void Present();
  // A copy of the frame without post-processing; the caller owns it.
  QImage CopyFrame() const;
  // The current view with all jobs at Size (width x height), drawn on an image of its own:
  // the frame is not touched, also when a job fails. Nothing is presented. A zero width or
  // height gives a null image (Qt has no empty images with one non-zero side).
  QImage RenderToBitmap(QSize Size);
  QImage RenderToBitmap(QPoint Size) { return RenderToBitmap(QSize(Size.x(), Size.y())); }

  // The frame as rendered, and the picture last presented to the window.
  const QImage& Frame() const { return FFrame; }
  const QImage& PresentedImage() const { return FPresented; }
  int FrameWidth() const { return FFrameWidth; }
  int FrameHeight() const { return FFrameHeight; }
  // The client area in device pixels: the logical size times PixelRatio, rounded.
  int ClientWidth() const { return DevicePixels(width()); }
  int ClientHeight() const { return DevicePixels(height()); }
  // The device pixel ratio the frame is made for.
  double PixelRatio() const { return FPixelRatio; }
  // A position in logical widget coordinates as the device pixel it falls on.
  QPoint DevicePixelAt(QPointF logical) const;

  // Focus by click and Tab (the owner's tab stop).
  void SetTabStop(bool value);
  bool TabStop() const;

  // ---- Fields (public, read-only by convention unless stated) ------------------------
  TKvR PixelSizeX = 0;  // world units per client (device) pixel
  TKvR PixelSizeY = 0;
  int LastMouseX = 0;  // last mouse position seen, client (device) pixels
  int LastMouseY = 0;

  // BgColor, DrawJobs, XAxis, YAxis, OnPointSetRequest, OnPixelMatrixRequest, PointSetRef
  // and PixmapRef come from TPlotItems.
  TPostProcessingOperations PostProcessing;  // applied by Present (writable)

  // ---- Events ----------------------------------------------------------------------
  TNotifyEvent OnStartMove;
  TNotifyEvent OnEndMove;
  // Fired as each drawing of a valid view begins (Redraw, and a new size).
  TNotifyEvent OnDraw;
  TCoordUpdateEvent OnCoordUpdate;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TKeyEvent OnKeyDown;
  // Holds the built-in zoom about the view centre after construction; assigning another
  // handler replaces it.
  TMouseWheelEvent OnMouseWheel;

 protected:
  // Input handling; each runs the owner's event first.
  virtual void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  virtual void MouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
  virtual void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
  virtual void KeyDown(int& Key, Qt::KeyboardModifiers Shift);
  // The built-in wheel handler: zoom about the view centre, 3 % a notch; with Ctrl about the
  // point under the pointer, tenfold in four notches.
  void WheelZoom(QObject* Sender, Qt::KeyboardModifiers Shift, int WheelDelta, QPoint mousePos,
                 bool& handled);

  bool event(QEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Frame resizing: keeps the overlapping pixels, the rest black.
  void ResizeFrame(int frameWidth, int frameHeight);
  // A logical length in device pixels at the frame's ratio.
  int DevicePixels(int logical) const;
  // Takes up the widget's current device pixel ratio: when it has changed, the frame is
  // resized to the client area at the new ratio and the pixel size updated. True when it
  // changed.
  bool SyncPixelRatio();
  // Present without the repaint: FPresented := the frame through PostProcessing.
  void PresentFrame();
  // The zoom step by factor to the edges given, checked against the numbers' precision and
  // kZoomOutLimit as ZoomAboutCentre tells.
  void ZoomTo(TKvR factor, TKvR x1, TKvR x2, TKvR y1, TKvR y2);
  // Navigation step by a key or the wheel: OnStartMove, SetView, Redraw, Present, OnEndMove.
  void NavigationStep(TKvR xMin, TKvR xMax, TKvR yMin, TKvR yMax);
  void FireStartMove();
  void FireEndMove();
  // The right button's box, from its press to its release: a click so far, or a box being
  // drawn (the band shown).
  enum class TBoxState { None, Pressed, Drawing };
  // Follows the mouse at P (device pixels) while the right button is held.
  void TrackBox(QPoint P);
  // Drops the box without zooming; its band leaves the window.
  void CancelBox();
  // The view ZoomToBox makes of Box, or none where it changes nothing.
  std::optional<TViewState2D> BoxView(QRect Box) const;
  // The box from the press to the last position, clamped to the frame.
  QRect BoxRect() const;
  // Repaints the window from the presented picture, with the band while a box is drawn.
  void RepaintBand();
  // Draws the band over what the window shows: a dashed outline of the box, black and white,
  // kDragThreshold logical pixels a dash, visible over any colour.
  void PaintBand();

  // The map of the current view over the frame.
  TPlotMap FrameMap() const { return TPlotMap(*this, FFrameWidth, FFrameHeight, FPixelRatio); }

  QImage FFrame;                  // Format_RGB32, always the client size in device pixels
  QImage FPresented;              // what the window shows (under the band of a box)
  bool FPresentPending = false;   // the next paint event comes from Present
  QString FReportedPaintError;    // the last error of a platform repaint sent to the report
  bool FLeftDown = false;         // left button pressed on this control and not released
  int FFrameWidth = 0;            // W: the frame's size (a QImage cannot be 0 x H)
  int FFrameHeight = 0;           // H
  double FPixelRatio = 1;         // device pixels per logical pixel of the frame
  mutable TPlotPainter FPainter;  // draws the frame and the exports

  // The right button's box.
  TBoxState FBoxState = TBoxState::None;
  QPoint FBoxStart;                 // the right press (device pixels)
  QPoint FBoxEnd;                   // the last position while the right button is held
  Qt::KeyboardModifiers FBoxShift;  // the modifier keys of the right press
};
