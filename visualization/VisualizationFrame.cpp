// TVisualizationControl2D: the frame, the job list, Paint, Present and export.
#include <QPaintEvent>
#include <QPainter>
#include <cstring>

#include "ErrorReport.h"
#include "Pixmaps.h"
#include "VisualizationControl2D.h"

namespace {

// A black frame of width x height pixels holding the pixels it shares with source, both
// anchored at the top left; a null image when the size has no pixels.
QImage OverlapCopy(const QImage& source, int width, int height) {
  if (width <= 0 || height <= 0) return QImage();
  QImage copy(width, height, QImage::Format_RGB32);
  copy.fill(0xFF000000u);
  const int copyWidth = std::min(width, source.width());
  const int copyHeight = std::min(height, source.height());
  for (int row = 0; row < copyHeight; ++row)
    std::memcpy(copy.scanLine(row), source.constScanLine(row), std::size_t(copyWidth) * 4);
  return copy;
}

}  // namespace

void TVisualizationControl2D::ResizeFrame(int frameWidth, int frameHeight) {
  FPainter.Flush();
  frameWidth = std::max(frameWidth, 0);
  frameHeight = std::max(frameHeight, 0);
  if (FFrameWidth == frameWidth && FFrameHeight == frameHeight) return;
  FFrameWidth = frameWidth;
  FFrameHeight = frameHeight;
  FFrame = OverlapCopy(FFrame, frameWidth, frameHeight);
}

// ---- Jobs ------------------------------------------------------------------------------

void TVisualizationControl2D::AddJob(const TDrawJob2D& Job, std::uint8_t Refresh) {
  DrawJobs.push_back(Job);
  if (Refresh == 1 || Refresh == 2) {
    // The list may have reallocated; paint from a copy of the stored job.
    const TDrawJob2D copy = DrawJobs.back();
    PaintJob(copy);
    if (Refresh == 2) Present();
  }
}

bool TVisualizationControl2D::RemoveJob(const QString& Name, std::uint8_t Refresh) {
  bool found = false;
  for (TDrawJob2D& job : DrawJobs) {
    if (job.Name == Name) {
      job = DefaultJob;
      found = true;
      break;
    }
  }
  if (Refresh == 1 || Refresh == 2) {
    Redraw();
    if (Refresh == 2) Present();
  }
  return found;
}

// ---- Paint and Present -----------------------------------------------------------------

void TVisualizationControl2D::PaintJob(const TDrawJob2D& Job) {
  const TPlotMap map = FrameMap();
  FPainter.PaintJob(FFrame, map, *this, Job);
}

void TVisualizationControl2D::Paint() {
  SyncPixelRatio();
  if (!IsViewValid()) return;
  if (OnDraw) OnDraw(this);
  const TPlotMap map = FrameMap();
  FPainter.Paint(FFrame, map, *this);
}

void TVisualizationControl2D::Present() {
  PresentFrame();
  FPresentPending = true;
  update();
}

void TVisualizationControl2D::PresentFrame() {
  FPainter.Flush();
  const int clientWidth = ClientWidth();
  const int clientHeight = ClientHeight();
  if (PostProcessing.Empty()) {
    if (FFrame.width() == clientWidth && FFrame.height() == clientHeight)
      FPresented = FFrame.copy();
    else if (clientWidth > 0 && clientHeight > 0 && !FFrame.isNull())
      FPresented = FFrame.copy(0, 0, clientWidth, clientHeight);
  } else {
    TKvPM pixmap = BitmapToPixmap(FFrame);
    if (PostProcessing.Contains(ppoGreyscale)) GreyscalePixmap(pixmap);
    if (PostProcessing.Contains(ppoInvert)) InvertPixmap(pixmap);
    if (PostProcessing.Contains(ppoInvertValue)) InvertPixmapValue(pixmap);
    if (PostProcessing.Contains(ppoInvertLightness)) InvertPixmapLightness(pixmap);
    if (PostProcessing.Contains(ppoSwapBW)) SwapPixmapBlackWhite(pixmap);
    if (PostProcessing.Contains(ppoFlipV)) pixmap = FlipPixmapV(pixmap);
    if (PostProcessing.Contains(ppoFlipH)) pixmap = FlipPixmapH(pixmap);
    if (const QImage* bitmap = PixmapToBitmap(pixmap)) {
      if (bitmap->width() == clientWidth && bitmap->height() == clientHeight)
        FPresented = bitmap->copy();
      else if (clientWidth > 0 && clientHeight > 0)
        FPresented = bitmap->copy(0, 0, clientWidth, clientHeight);
    }
  }
  // Shown one to one on the device: its logical size is the client area.
  FPresented.setDevicePixelRatio(FPixelRatio);
}

void TVisualizationControl2D::paintEvent(QPaintEvent*) {
  // A repaint the platform asks for re-renders the frame but shows what was last
  // presented; a repaint asked for by Present only shows. A new device pixel ratio (the
  // window moved to another screen) re-renders and presents the frame at the new one.
  const bool newRatio = SyncPixelRatio();
  if (!FPresentPending || newRatio) {
    try {
      Paint();
      FReportedPaintError.clear();
    } catch (const std::exception& error) {
      // No caller to hand the error to: it goes to the application's error report, once
      // for as long as the same error repeats, and after this event (the report may open
      // a modal dialog).
      const QString message = QString::fromUtf8(error.what());
      if (message != FReportedPaintError) {
        FReportedPaintError = message;
        QMetaObject::invokeMethod(
            this, [message] { ReportError(message); }, Qt::QueuedConnection);
      }
    }
    if (newRatio) PresentFrame();
  }
  FPresentPending = false;
  if (FPresented.isNull()) return;
  QPainter painter(this);
  painter.drawImage(0, 0, FPresented);
}

// ---- Export ----------------------------------------------------------------------------

QImage TVisualizationControl2D::CopyFrame() const {
  FPainter.Flush();
  // A frame without pixels gives a null image (Qt has no 0 x H images).
  return FFrame.copy();
}

QImage TVisualizationControl2D::RenderToBitmap(QSize Size) {
  if (!IsViewValid()) {
    // Nothing is painted: the result is the frame as resizing leaves it (the overlapping
    // pixels, the rest black), and the frame itself stays as it was.
    FPainter.Flush();
    return OverlapCopy(FFrame, Size.width(), Size.height());
  }
  // Drawn on an image of its own through a map of the export's size: the frame stays.
  const int width = std::max(Size.width(), 0), height = std::max(Size.height(), 0);
  QImage result;
  if (width > 0 && height > 0) {
    result = QImage(width, height, QImage::Format_RGB32);
    result.fill(0xFF000000u);
  }
  const TPlotMap map(*this, width, height);
  try {
    FPainter.Paint(result, map, *this);
  } catch (...) {
    FPainter.Release();
    throw;
  }
  FPainter.Release();
  return result;
}
