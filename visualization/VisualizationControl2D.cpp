// TVisualizationControl2D: construction, view, conversions, navigation and input.
#include "VisualizationControl2D.h"

#include <QBrush>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "PixelRounding.h"

TVisualizationControl2D::TVisualizationControl2D(QWidget* owner)
    : QWidget(owner), TViewState2D(DefaultViewState2D) {
  BgColor = 0;
  XAxis = DefaultAxisStyle2D();
  YAxis = DefaultAxisStyle2D();
  DrawJobs.resize(1);
  OnMouseWheel = [this](QObject* Sender, Qt::KeyboardModifiers Shift, int WheelDelta,
                        QPoint mousePos,
                        bool& handled) { WheelZoom(Sender, Shift, WheelDelta, mousePos, handled); };
  // The frame covers the whole client area: the background is never erased.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  FPixelRatio = devicePixelRatioF();
}

TVisualizationControl2D::~TVisualizationControl2D() { FPainter.Release(); }

void TVisualizationControl2D::SetTabStop(bool value) {
  setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus);
}

bool TVisualizationControl2D::TabStop() const { return (focusPolicy() & Qt::TabFocus) != 0; }

// ---- View ----------------------------------------------------------------------------

void TVisualizationControl2D::SetView(TKvR xMin, TKvR xMax, TKvR yMin, TKvR yMax) {
  static_cast<TViewState2D&>(*this) = MakeViewState2D(xMin, xMax, yMin, yMax);
  UpdatePixelSize();
}

bool TVisualizationControl2D::IsViewValid() const { return XMin < XMax && YMin < YMax; }

int TVisualizationControl2D::DevicePixels(int logical) const {
  return FPixelRatio == 1 ? logical : qRound(logical * FPixelRatio);
}

QPoint TVisualizationControl2D::DevicePixelAt(QPointF logical) const {
  return QPoint(qRound(logical.x() * FPixelRatio), qRound(logical.y() * FPixelRatio));
}

bool TVisualizationControl2D::SyncPixelRatio() {
  const double ratio = devicePixelRatioF();
  if (ratio == FPixelRatio) return false;
  FPixelRatio = ratio;
  ResizeFrame(ClientWidth(), ClientHeight());
  UpdatePixelSize();
  return true;
}

void TVisualizationControl2D::UpdatePixelSize() {
  PixelSizeX = ViewWidth / static_cast<TKvR>(ClientWidth());
  PixelSizeY = ViewHeight / static_cast<TKvR>(ClientHeight());
}

void TVisualizationControl2D::FitAspect(bool KeepYRange) {
  const TKvR r = static_cast<TKvR>(FFrameWidth) / static_cast<TKvR>(FFrameHeight);
  if (!KeepYRange) {
    const TKvR s = YMin + YMax;
    const TKvR h = ViewWidth / r;
    SetView(XMin, XMax, (s - h) * 0.5L, (s + h) * 0.5L);
  } else {
    const TKvR s = XMin + XMax;
    const TKvR w = ViewHeight * r;
    SetView((s - w) * 0.5L, (s + w) * 0.5L, YMin, YMax);
  }
  Redraw();
}

// ---- Conversions -----------------------------------------------------------------------

int TVisualizationControl2D::WorldToPixelX(TKvR X) const { return FrameMap().WorldToPixelX(X); }

int TVisualizationControl2D::WorldToPixelY(TKvR Y) const { return FrameMap().WorldToPixelY(Y); }

QPoint TVisualizationControl2D::WorldToPixel(const TKvRArray& P) const {
  return FrameMap().WorldToPixel(P);
}

TKvR TVisualizationControl2D::PixelToWorldX(int PX) const { return FrameMap().PixelToWorldX(PX); }

TKvR TVisualizationControl2D::PixelToWorldY(int PY) const { return FrameMap().PixelToWorldY(PY); }

TKvRArray TVisualizationControl2D::PixelToWorld(QPoint P) const {
  return FrameMap().PixelToWorld(P);
}

TKvR TVisualizationControl2D::WorldDXToPixels(TKvR DX) const {
  return FrameMap().WorldDXToPixels(DX);
}

int TVisualizationControl2D::WorldDXToPixelsRounded(TKvR DX) const {
  return FrameMap().WorldDXToPixelsRounded(DX);
}

TKvR TVisualizationControl2D::WorldDYToPixels(TKvR DY) const {
  return FrameMap().WorldDYToPixels(DY);
}

int TVisualizationControl2D::WorldDYToPixelsRounded(TKvR DY) const {
  return FrameMap().WorldDYToPixelsRounded(DY);
}

// ---- Navigation ------------------------------------------------------------------------

void TVisualizationControl2D::FireStartMove() {
  if (OnStartMove) OnStartMove(this);
}

void TVisualizationControl2D::FireEndMove() {
  if (OnEndMove) OnEndMove(this);
}

void TVisualizationControl2D::NavigationStep(TKvR xMin, TKvR xMax, TKvR yMin, TKvR yMax) {
  FireStartMove();
  SetView(xMin, xMax, yMin, yMax);
  Redraw();
  Present();
  FireEndMove();
}

// ---- The right button's box -----------------------------------------------------------

void TVisualizationControl2D::TrackBox(QPoint P) {
  FBoxEnd = P;
  const int threshold = DevicePixels(kDragThreshold);
  if (FBoxState == TBoxState::Pressed && (std::abs(P.x() - FBoxStart.x()) >= threshold ||
                                          std::abs(P.y() - FBoxStart.y()) >= threshold))
    FBoxState = TBoxState::Drawing;
  if (FBoxState == TBoxState::Drawing) RepaintBand();
}

void TVisualizationControl2D::CancelBox() {
  const bool drawn = FBoxState == TBoxState::Drawing;
  FBoxState = TBoxState::None;
  if (drawn) RepaintBand();
}

QRect TVisualizationControl2D::BoxRect() const {
  const int w = ClientWidth(), h = ClientHeight();
  const int left = std::clamp(std::min(FBoxStart.x(), FBoxEnd.x()), 0, w);
  const int right = std::clamp(std::max(FBoxStart.x(), FBoxEnd.x()), 0, w);
  const int top = std::clamp(std::min(FBoxStart.y(), FBoxEnd.y()), 0, h);
  const int bottom = std::clamp(std::max(FBoxStart.y(), FBoxEnd.y()), 0, h);
  return QRect(left, top, right - left, bottom - top);
}

void TVisualizationControl2D::RepaintBand() {
  // Nothing new to render: the repaint shows the presented picture as it is.
  FPresentPending = true;
  update();
}

void TVisualizationControl2D::PaintBand() {
  const QRect box = BoxRect();
  if (box.isEmpty()) return;
  // Dashes from a checkerboard: along any row or column of the outline its squares alternate.
  const int dash = DevicePixels(kDragThreshold);
  QImage squares(2 * dash, 2 * dash, QImage::Format_RGB32);
  squares.fill(Qt::white);
  for (int y = 0; y < 2 * dash; ++y)
    for (int x = 0; x < 2 * dash; ++x)
      if ((x < dash) != (y < dash)) squares.setPixel(x, y, 0xFF000000u);
  const QBrush dashes(squares);
  const int line = std::max(DevicePixels(1), 1);
  QPainter painter(this);
  // Device pixels, as the box is.
  painter.setTransform(QTransform::fromScale(1 / FPixelRatio, 1 / FPixelRatio));
  painter.fillRect(QRect(box.left(), box.top(), box.width(), line), dashes);
  painter.fillRect(QRect(box.left(), box.bottom() + 1 - line, box.width(), line), dashes);
  painter.fillRect(QRect(box.left(), box.top(), line, box.height()), dashes);
  painter.fillRect(QRect(box.right() + 1 - line, box.top(), line, box.height()), dashes);
}

void TVisualizationControl2D::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                        int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
  if (TabStop() && isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
  LastMouseX = X;
  LastMouseY = Y;
}

void TVisualizationControl2D::MouseMove(Qt::KeyboardModifiers Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
  if (FLeftDown) {
    FireStartMove();
    const TKvR dx = static_cast<TKvR>(LastMouseX - X) * PixelSizeX;
    const TKvR dy = static_cast<TKvR>(Y - LastMouseY) * PixelSizeY;
    SetView(XMin + dx, XMax + dx, YMin + dy, YMax + dy);
    Redraw();
    Present();
  }
  LastMouseX = X;
  LastMouseY = Y;
  if (OnCoordUpdate) OnCoordUpdate(PixelToWorldX(X), -PixelToWorldY(Y));
}

void TVisualizationControl2D::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                      int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
  FireEndMove();
}

void TVisualizationControl2D::KeyDown(int& Key, Qt::KeyboardModifiers Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
  // 10 logical pixels (1 with Alt) in device pixels.
  const TKvR s = ((Shift & Qt::AltModifier) ? 1 : 10) * static_cast<TKvR>(FPixelRatio);
  switch (Key) {
    case Qt::Key_Left:
      NavigationStep(XMin - s * PixelSizeX, XMax - s * PixelSizeX, YMin, YMax);
      break;
    case Qt::Key_Up:
      NavigationStep(XMin, XMax, YMin + s * PixelSizeY, YMax + s * PixelSizeY);
      break;
    case Qt::Key_Right:
      NavigationStep(XMin + s * PixelSizeX, XMax + s * PixelSizeX, YMin, YMax);
      break;
    case Qt::Key_Down:
      NavigationStep(XMin, XMax, YMin - s * PixelSizeY, YMax - s * PixelSizeY);
      break;
    default:
      break;
  }
}

namespace {

// How far an extent may miss the zoom factor before the step counts as beyond the number
// format: the rounding of the view's edges misses it by up to two units in the last place
// of the edges, so this is reached some ten thousand units above them.
constexpr TKvR kZoomTolerance = 1.0L / 65536;

// True when the new extent is the old one times F, give or take the tolerance.
bool ScaledBy(TKvR oldExtent, TKvR newExtent, TKvR factor) {
  return std::fabs(newExtent - oldExtent * factor) <= oldExtent * factor * kZoomTolerance;
}

}  // namespace

void TVisualizationControl2D::ZoomAboutCentre(TKvR factor) {
  const TKvR halfWidth = ViewWidth * factor / 2;
  const TKvR halfHeight = ViewHeight * factor / 2;
  const TKvR cx = (XMin + XMax) / 2;
  const TKvR cy = (YMin + YMax) / 2;
  ZoomTo(factor, cx - halfWidth, cx + halfWidth, cy - halfHeight, cy + halfHeight);
}

void TVisualizationControl2D::ZoomAboutPoint(TKvR factor, TKvR x, TKvR y) {
  ZoomTo(factor, x - (x - XMin) * factor, x + (XMax - x) * factor, y - (y - YMin) * factor,
         y + (YMax - y) * factor);
}

void TVisualizationControl2D::ZoomTo(TKvR factor, TKvR x1, TKvR x2, TKvR y1, TKvR y2) {
  // A step keeps the shape of the view. Where the edges cannot follow the factor any more
  // (an extent of a few units in the last place of its edges), zooming in stops for both
  // axes; zooming out grows an axis whose edges stay by one unit in the last place on each
  // side, so both axes always grow. (An invalid view takes the plain step.)
  if (IsViewValid() &&
      (!ScaledBy(ViewWidth, x2 - x1, factor) || !ScaledBy(ViewHeight, y2 - y1, factor))) {
    if (factor < 1) {
      x1 = XMin, x2 = XMax, y1 = YMin, y2 = YMax;
    } else if (factor > 1) {
      if (!(x2 - x1 > ViewWidth)) {
        x1 = std::nextafter(std::min(x1, XMin), -std::numeric_limits<TKvR>::infinity());
        x2 = std::nextafter(std::max(x2, XMax), std::numeric_limits<TKvR>::infinity());
      }
      if (!(y2 - y1 > ViewHeight)) {
        y1 = std::nextafter(std::min(y1, YMin), -std::numeric_limits<TKvR>::infinity());
        y2 = std::nextafter(std::max(y2, YMax), std::numeric_limits<TKvR>::infinity());
      }
    }
  }
  // Zooming out stops before an edge reaches the limit (beyond the range of the numbers too).
  auto withinLimit = [](TKvR edge) { return std::fabs(edge) < kZoomOutLimit; };
  if (factor > 1 && IsViewValid() &&
      !(withinLimit(x1) && withinLimit(x2) && withinLimit(y1) && withinLimit(y2)))
    x1 = XMin, x2 = XMax, y1 = YMin, y2 = YMax;
  SetView(x1, x2, y1, y2);
}

bool TVisualizationControl2D::ZoomToBox(QRect Box) {
  const std::optional<TViewState2D> view = BoxView(Box);
  if (!view) return false;
  SetView(view->XMin, view->XMax, view->YMin, view->YMax);
  return true;
}

std::optional<TViewState2D> TVisualizationControl2D::BoxView(QRect Box) const {
  const int minSide = DevicePixels(kDragThreshold);
  if (Box.width() < minSide && Box.height() < minSide) return std::nullopt;
  const int w = FFrameWidth, h = FFrameHeight;
  if (w <= 0 || h <= 0 || !IsViewValid()) return std::nullopt;
  // One factor for both axes: the box's larger share of its axis.
  const TKvR factor =
      std::max(static_cast<TKvR>(Box.width()) / w, static_cast<TKvR>(Box.height()) / h);
  // The box's centre in the world (the conversions' formulas at a half-pixel position).
  const TKvR cx = ((Box.left() + static_cast<TKvR>(Box.width()) / 2) / w - OriginFracX) * ViewWidth;
  const TKvR cy =
      (OriginFracYFlipped - (Box.top() + static_cast<TKvR>(Box.height()) / 2) / h) * ViewHeight;
  const TKvR halfWidth = ViewWidth * factor / 2;
  const TKvR halfHeight = ViewHeight * factor / 2;
  const TKvR x1 = cx - halfWidth, x2 = cx + halfWidth, y1 = cy - halfHeight, y2 = cy + halfHeight;
  if (!(x1 < x2 && y1 < y2)) return std::nullopt;
  if (!ScaledBy(ViewWidth, x2 - x1, factor) || !ScaledBy(ViewHeight, y2 - y1, factor))
    return std::nullopt;
  auto largest = [](TKvR a, TKvR b, TKvR c, TKvR d) {
    return std::max({std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d)});
  };
  const TKvR largestEdge = largest(x1, x2, y1, y2);
  if (!(largestEdge < kZoomOutLimit) && largestEdge > largest(XMin, XMax, YMin, YMax))
    return std::nullopt;
  return MakeViewState2D(x1, x2, y1, y2);
}

void TVisualizationControl2D::WheelZoom(QObject*, Qt::KeyboardModifiers Shift, int WheelDelta,
                                        QPoint mousePos, bool&) {
  FireStartMove();
  if (Shift & Qt::ControlModifier)
    ZoomAboutPoint(std::pow(10.0L, -static_cast<TKvR>(WheelDelta) / kPointerZoomDeltaPerDecade),
                   PixelToWorldX(mousePos.x()), -PixelToWorldY(mousePos.y()));
  else
    ZoomAboutCentre(1 - static_cast<TKvR>(WheelDelta) / 4000);
  Redraw();
  Present();
  FireEndMove();
}

// ---- Platform events -------------------------------------------------------------------

bool TVisualizationControl2D::event(QEvent* event) {
  // A new screen may bring another device pixel ratio: the repaint takes it up.
  if (event->type() == QEvent::ScreenChangeInternal) update();
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
  if (event->type() == QEvent::DevicePixelRatioChange) update();
#endif
  // The arrow keys belong to the control while it has the focus, even where a window
  // would otherwise take them as shortcuts; so does Escape while a box is drawn.
  if (event->type() == QEvent::ShortcutOverride) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down ||
        (key == Qt::Key_Escape && FBoxState == TBoxState::Drawing)) {
      event->accept();
      return true;
    }
  }
  // The band goes over what paintEvent shows, on the window only.
  if (event->type() == QEvent::Paint) {
    const bool result = QWidget::event(event);
    if (FBoxState == TBoxState::Drawing) PaintBand();
    return result;
  }
  return QWidget::event(event);
}

void TVisualizationControl2D::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  if (FBoxState == TBoxState::Drawing) CancelBox();
}

void TVisualizationControl2D::mousePressEvent(QMouseEvent* event) {
  const QPoint p = DevicePixelAt(event->position());
  // Another button pressed while the right one is held ends the box: a click so far is
  // delivered as one now, a box being drawn is dropped.
  if (FBoxState == TBoxState::Pressed) {
    FBoxState = TBoxState::None;
    MouseDown(Qt::RightButton, FBoxShift, FBoxStart.x(), FBoxStart.y());
  } else if (FBoxState == TBoxState::Drawing) {
    CancelBox();
  }
  if (event->button() == Qt::RightButton && event->buttons() == Qt::RightButton) {
    // Click or box: the release, or a move past the threshold, tells.
    FBoxState = TBoxState::Pressed;
    FBoxStart = FBoxEnd = p;
    FBoxShift = event->modifiers();
    if (TabStop() && isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
    LastMouseX = p.x();
    LastMouseY = p.y();
    return;
  }
  if (event->button() == Qt::LeftButton) FLeftDown = true;
  MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TVisualizationControl2D::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) FLeftDown = false;
  const QPoint p = DevicePixelAt(event->position());
  if (FBoxState != TBoxState::None) {
    if (event->buttons() & Qt::RightButton)
      TrackBox(p);
    else
      CancelBox();  // the release went elsewhere
  }
  MouseMove(event->modifiers(), p.x(), p.y());
}

void TVisualizationControl2D::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) FLeftDown = false;
  const QPoint p = DevicePixelAt(event->position());
  if (event->button() == Qt::RightButton && FBoxState != TBoxState::None) {
    if (FBoxState == TBoxState::Pressed) {
      FBoxState = TBoxState::None;
      MouseDown(Qt::RightButton, FBoxShift, FBoxStart.x(), FBoxStart.y());
    } else {
      FBoxEnd = p;
      const QRect box = BoxRect();
      FBoxState = TBoxState::None;
      if (const std::optional<TViewState2D> view = BoxView(box)) {
        FireStartMove();
        SetView(view->XMin, view->XMax, view->YMin, view->YMax);
        Redraw();
        Present();
      } else {
        RepaintBand();
      }
    }
  }
  MouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void TVisualizationControl2D::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && FBoxState == TBoxState::Drawing) {
    CancelBox();
    event->accept();  // taken: no owner's handler sees this Escape
    return;
  }
  int key = event->key();
  KeyDown(key, event->modifiers());
  // The key is not consumed: the owner's handlers still see it.
  event->ignore();
}

void TVisualizationControl2D::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  bool handled = false;
  if (delta != 0 && OnMouseWheel)
    OnMouseWheel(this, event->modifiers(), delta, DevicePixelAt(event->position()), handled);
  if (handled)
    event->accept();
  else
    event->ignore();
}

void TVisualizationControl2D::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FPixelRatio = devicePixelRatioF();
  ResizeFrame(DevicePixels(event->size().width()), DevicePixels(event->size().height()));
  UpdatePixelSize();
}
