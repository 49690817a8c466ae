// TVisualizationControl2D: the frame, the job list, Paint, Present and export.
#include <QPaintEvent>
#include <QPainter>
#include <cstring>

#include "ErrorReport.h"
#include "Pixmaps.h"
#include "VisualizationControl2D.h"

void TVisualizationControl2D::ResizeFrame(int Width, int Height) {
  FPainter.Flush();
  Width = std::max(Width, 0);
  Height = std::max(Height, 0);
  if (FFrameWidth == Width && FFrameHeight == Height) return;
  FFrameWidth = Width;
  FFrameHeight = Height;
  if (Width == 0 || Height == 0) {
    FFrame = QImage();
    return;
  }
  QImage Resized(Width, Height, QImage::Format_RGB32);
  Resized.fill(0xFF000000u);
  const int CopyW = std::min(Width, FFrame.width());
  const int CopyH = std::min(Height, FFrame.height());
  for (int Row = 0; Row < CopyH; ++Row)
    std::memcpy(Resized.scanLine(Row), FFrame.constScanLine(Row), std::size_t(CopyW) * 4);
  FFrame = std::move(Resized);
}

// ---- Jobs ------------------------------------------------------------------------------

void TVisualizationControl2D::AddJob(const TDrawJob2D& Job, std::uint8_t Refresh) {
  DrawJobs.push_back(Job);
  if (Refresh == 1 || Refresh == 2) {
    // The list may have reallocated; paint from a copy of the stored job.
    const TDrawJob2D Copy = DrawJobs.back();
    PaintJob(Copy);
    if (Refresh == 2) Present();
  }
}

bool TVisualizationControl2D::RemoveJob(const QString& Name, std::uint8_t Refresh) {
  bool Found = false;
  for (TDrawJob2D& Job : DrawJobs) {
    if (Job.Name == Name) {
      Job = DefaultJob;
      Found = true;
      break;
    }
  }
  if (Refresh == 1 || Refresh == 2) {
    Redraw();
    if (Refresh == 2) Present();
  }
  return Found;
}

// ---- Paint and Present -----------------------------------------------------------------

void TVisualizationControl2D::PaintJob(const TDrawJob2D& Job) {
  const TPlotMap Map = FrameMap();
  FPainter.PaintJob(FFrame, Map, *this, Job);
}

void TVisualizationControl2D::Paint() {
  SyncPixelRatio();
  if (!IsViewValid()) return;
  const TPlotMap Map = FrameMap();
  FPainter.Paint(FFrame, Map, *this);
}

void TVisualizationControl2D::Present() {
  PresentFrame();
  FPresentPending = true;
  update();
}

void TVisualizationControl2D::PresentFrame() {
  FPainter.Flush();
  const int CW = ClientWidth();
  const int CH = ClientHeight();
  if (PostProcessing.Empty()) {
    if (FFrame.width() == CW && FFrame.height() == CH)
      FPresented = FFrame.copy();
    else if (CW > 0 && CH > 0 && !FFrame.isNull())
      FPresented = FFrame.copy(0, 0, CW, CH);
  } else {
    TKvPM PM = BitmapToPixmap(FFrame);
    if (PostProcessing.Contains(ppoGreyscale)) GreyscalePixmap(PM);
    if (PostProcessing.Contains(ppoInvert)) InvertPixmap(PM);
    if (PostProcessing.Contains(ppoInvertValue)) InvertPixmapValue(PM);
    if (PostProcessing.Contains(ppoInvertLightness)) InvertPixmapLightness(PM);
    if (PostProcessing.Contains(ppoSwapBW)) SwapPixmapBlackWhite(PM);
    if (PostProcessing.Contains(ppoFlipV)) PM = FlipPixmapV(PM);
    if (PostProcessing.Contains(ppoFlipH)) PM = FlipPixmapH(PM);
    if (const QImage* Bitmap = PixmapToBitmap(PM)) {
      if (Bitmap->width() == CW && Bitmap->height() == CH)
        FPresented = Bitmap->copy();
      else if (CW > 0 && CH > 0)
        FPresented = Bitmap->copy(0, 0, CW, CH);
    }
  }
  // Shown one to one on the device: its logical size is the client area.
  FPresented.setDevicePixelRatio(FPixelRatio);
}

void TVisualizationControl2D::paintEvent(QPaintEvent*) {
  // A repaint the platform asks for re-renders the frame but shows what was last
  // presented; a repaint asked for by Present only shows. A new device pixel ratio (the
  // window moved to another screen) re-renders and presents the frame at the new one.
  const bool NewRatio = SyncPixelRatio();
  if (!FPresentPending || NewRatio) {
    try {
      Paint();
      FReportedPaintError.clear();
    } catch (const std::exception& Error) {
      // No caller to hand the error to: it goes to the application's error report, once
      // for as long as the same error repeats, and after this event (the report may open
      // a modal dialog).
      const QString Message = QString::fromUtf8(Error.what());
      if (Message != FReportedPaintError) {
        FReportedPaintError = Message;
        QMetaObject::invokeMethod(
            this, [Message] { ReportError(Message); }, Qt::QueuedConnection);
      }
    }
    if (NewRatio) PresentFrame();
  }
  FPresentPending = false;
  if (FPresented.isNull()) return;
  QPainter Painter(this);
  Painter.drawImage(0, 0, FPresented);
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
    if (Size.width() <= 0 || Size.height() <= 0) return QImage();
    QImage Result(Size, QImage::Format_RGB32);
    Result.fill(0xFF000000u);
    const int CopyW = std::min(Size.width(), FFrame.width());
    const int CopyH = std::min(Size.height(), FFrame.height());
    for (int Row = 0; Row < CopyH; ++Row)
      std::memcpy(Result.scanLine(Row), FFrame.constScanLine(Row), std::size_t(CopyW) * 4);
    return Result;
  }
  // Drawn on an image of its own through a map of the export's size: the frame stays.
  const int Width = std::max(Size.width(), 0), Height = std::max(Size.height(), 0);
  QImage Result;
  if (Width > 0 && Height > 0) {
    Result = QImage(Width, Height, QImage::Format_RGB32);
    Result.fill(0xFF000000u);
  }
  const TPlotMap Map(*this, Width, Height);
  try {
    FPainter.Paint(Result, Map, *this);
  } catch (...) {
    FPainter.Release();
    throw;
  }
  FPainter.Release();
  return Result;
}
