// TPlotPainter: drawing one job onto the image of the pass.
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "AccessViolation.h"
#include "ColorModels.h"
#include "PixelRounding.h"
#include "Pixmaps.h"
#include "PlotPainter.h"
#include "PointRasterizer.h"

namespace {

// Element I of a vector; a missing element counts as 0.
inline TKvR Elem(const TKvRArray& V, std::size_t I) { return I < V.size() ? V[I] : TKvR(0); }

// Outline pen (PenWidth already in the picture's pixels) and fill of the closed shapes.
void ApplyShapeStyle(TFrameCanvas& Canvas, const TDrawJobGeneralStyle& S, int PenWidth) {
  Canvas.PenColor = S.Color;
  Canvas.PenWidth = PenWidth;
  Canvas.SetBrushColor(S.FillColor);
  Canvas.BrushClear = !S.Filled;
}

}  // namespace

// ---- Requests --------------------------------------------------------------------------

void TPlotPainter::RequestPointSet(const TDrawJob2D& Job, const char* KindName) {
  // The request fails loudly when no callback is set, since PointSetRef could still hold the set
  // of an earlier job and would be drawn in its place.
  if (!FItems->OnPointSetRequest)
    throw EAccessViolation(std::string("VisualizationControl2D.PaintJob (") + KindName +
                           "): PointSetRequest callback function not defined.");
  // The callback gets PointSetRef itself, so a callback that assigns nothing leaves the previous
  // pointer in force. Callers test only for null afterwards.
  FItems->OnPointSetRequest(Job.Name, FItems->PointSetRef);
}

void TPlotPainter::RequestPixelMatrix(const TDrawJob2D& Job) {
  if (!FItems->OnPixelMatrixRequest)
    throw EAccessViolation(
        "VisualizationControl2D.PaintJob (diPixelSet): PixelMatrixRequest callback function not "
        "defined.");
  FItems->OnPixelMatrixRequest(Job.Name, FItems->PixmapRef);
}

// Rebuilds the two axis maps only when the view or the frame size has changed, because each
// rebuild searches a threshold for every pixel boundary. False means the view is degenerate (for
// instance a zero or infinite extent), and the caller must then convert point by point.
bool TPlotPainter::PrepareAxisMaps() {
  const TViewState2D& V = *FMap;
  // The view is compared byte by byte. Bytes that differ without a change in value, such as -0
  // against +0, cost no more than a needless rebuild.
  if (FMappedWidth != FMap->Width() || FMappedHeight != FMap->Height() ||
      std::memcmp(&FMappedView, &V, sizeof(TViewState2D)) != 0) {
    FXMap.Prepare(FMap->ViewWidth, FMap->OriginFracX, FMap->Width());
    FYMap.Prepare(FMap->ViewHeight, FMap->OriginFracYFlipped, FMap->Height());
    FMappedView = V;
    FMappedWidth = FMap->Width();
    FMappedHeight = FMap->Height();
  }
  return FXMap.Usable() && FYMap.Usable();
}

std::size_t TPlotPainter::FillPointBuffer() {
  const TKvRealVectorList& Points = FItems->PointSetRef->RealVectors;
  const std::size_t Count = Points.size();
  // The buffer grows but never shrinks, so it may hold stale points past the end. Use the returned
  // count, not its size.
  if (FPointBuffer.size() < Count) FPointBuffer.resize(Count);
  for (std::size_t I = 0; I < Count; ++I) {
    const std::size_t Length = Points.Length(I);
    const TKvR X = Length > 0 ? Points.Element(I, 0) : TKvR(0);
    const TKvR Y = Length > 1 ? Points.Element(I, 1) : TKvR(0);
    FPointBuffer[I] = QPoint(FMap->WorldToPixelX(X), FMap->WorldToPixelY(Y));
  }
  return Count;
}

// Shifts the reference point, a given pixel or the mapped P1, so that a box of this size sits to
// its right (0), centred (1) or to its left (2), and likewise vertically. With X = 100 and width
// 31, the results are 100, 85 and 69.
QPoint TPlotPainter::AnchoredTopLeft(const TDrawJob2D& Job, QSize Size) const {
  QPoint P = Job.UsePixelPos ? Job.PixelPos : FMap->WorldToPixel(Job.P1);
  int X = P.x(), Y = P.y();
  switch (Job.Style.Anchor.Horizontal) {
    case 1:
      X = SaturatingAdd(X, -(Size.width() / 2));
      break;
    case 2:
      // Widened before the negation: a rectangle's size can saturate at INT_MIN, whose negative
      // does not fit an int. The halved size above always fits.
      X = SaturatingAdd(X, -static_cast<long long>(Size.width()));
      break;
    default:
      break;
  }
  switch (Job.Style.Anchor.Vertical) {
    case 1:
      Y = SaturatingAdd(Y, -(Size.height() / 2));
      break;
    case 2:
      Y = SaturatingAdd(Y, -static_cast<long long>(Size.height()));
      break;
    default:
      break;
  }
  return QPoint(X, Y);
}

// ---- Dispatch --------------------------------------------------------------------------

void TPlotPainter::Dispatch(const TDrawJob2D& Job) {
  if (FItems->OnPaintJob) {
    FCanvas.Flush();  // the owner draws on the image with the jobs before this one in it
    if (FItems->OnPaintJob(Job.Name, *FImage, *FMap)) return;
  }
  // Reached when there is no hook or it returned false, so a job drawn by the owner is not painted
  // twice.
  const TDrawJobGeneralStyle& S = Job.Style;
  switch (Job.Kind) {
    case diPixel: {
      const QPoint P = FMap->WorldToPixel(Job.P1);
      FCanvas.SetPixel(P.x(), P.y(), S.Color);
      break;
    }
    case diPointSet:
      PaintPointSet(Job);
      break;
    case diColoredPlane:
      PaintColoredPlane(Job);
      break;
    case diPixelSet:
      PaintPixelSet(Job);
      break;
    case diLines:
      PaintLines(Job, false);
      break;
    case diCircle:
      PaintCircle(Job);
      break;
    case diPolygon:
      PaintLines(Job, true);
      break;
    // Both kinds share one painter, which looks at Job.Kind again to choose the height.
    case diRectangle:
    case diSquare:
      PaintRectangle(Job);
      break;
    case diArrow:
      PaintArrow(Job);
      break;
    case diText:
      PaintText(Job);
      break;
    case diAxes:
      // The axes painter is not handed the job, which only fixes when in the drawing order the
      // axes appear.
      PaintAxes();
      break;
    case diVectorField:
      PaintVectorField(Job);
      break;
    case diLine:
      PaintLine(Job);
      break;
    case diColoredPointSet:
      PaintColoredPointSet(Job);
      break;
    case diColoredLines:
      PaintColoredLines(Job);
      break;
    default:
      break;  // diNone and values beyond the last kind draw nothing
  }
}

// ---- Pixel-matrix kinds ----------------------------------------------------------------

void TPlotPainter::PaintPointSet(const TDrawJob2D& Job) {
  RequestPointSet(Job, "diPointSet");
  if (!FItems->PointSetRef || FImage->isNull()) return;
  // The pixels below are written straight into the image, so canvas drawing still pending from
  // earlier jobs must land first or it would cover them.
  FCanvas.Flush();
  const std::uint32_t Pixel = FramePixelOf(Job.Style.Color);
  // The fast path reads indices from the prepared thresholds. The loop further down is the literal
  // conversion for views the maps cannot handle.
  if (PrepareAxisMaps()) {
    RasterizePoints(FItems->PointSetRef->RealVectors, *FImage, FXMap, FYMap, false, Pixel);
    return;
  }
  const TKvRealVectorList& Points = FItems->PointSetRef->RealVectors;
  for (std::size_t I = 0; I < Points.size(); ++I) {
    if (Points.Length(I) < 2) continue;
    const int X = FMap->WorldToPixelX(Points.Element(I, 0)),
              Y = FMap->WorldToPixelY(Points.Element(I, 1));
    // This test also rejects NaN and far-off points, which arrive here as INT_MIN or a saturated
    // value.
    if (X >= 0 && X < FMap->Width() && Y >= 0 && Y < FMap->Height())
      reinterpret_cast<std::uint32_t*>(FImage->scanLine(Y))[X] = Pixel;
  }
}

void TPlotPainter::PaintColoredPointSet(const TDrawJob2D& Job) {
  RequestPointSet(Job, "diColoredPointSet");
  if (!FItems->PointSetRef || FImage->isNull()) return;
  FCanvas.Flush();
  if (PrepareAxisMaps()) {
    // With true, each point brings its own colour, so the fixed pixel value passed last is just 0.
    RasterizePoints(FItems->PointSetRef->RealVectors, *FImage, FXMap, FYMap, true, 0);
    return;
  }
  const TKvRealVectorList& Points = FItems->PointSetRef->RealVectors;
  for (std::size_t I = 0; I < Points.size(); ++I) {
    const std::size_t Length = Points.Length(I);
    if (Length < 2) continue;
    const int X = FMap->WorldToPixelX(Points.Element(I, 0)),
              Y = FMap->WorldToPixelY(Points.Element(I, 1));
    // The third element carries the colour. A point with only two elements is still drawn, in
    // colour 0.
    if (X >= 0 && X < FMap->Width() && Y >= 0 && Y < FMap->Height())
      reinterpret_cast<std::uint32_t*>(FImage->scanLine(Y))[X] =
          FramePixelOf(Length >= 3 ? ColorOfReal(Points.Element(I, 2)) : 0);
  }
}

void TPlotPainter::PaintColoredPlane(const TDrawJob2D& Job) {
  RequestPointSet(Job, "diColoredPlane");
  if (!FItems->PointSetRef || FImage->isNull()) return;
  FCanvas.Flush();
  // Half a cell in pixels; the cell is 2 * HX + 2 by 2 * HY + 2 pixels.
  const long long HX = FMap->WorldDXToPixelsRounded(Job.Style.PenWidth) / 2000;
  // PenWidth and SizeA hold the cell's sides in thousandths of a world unit, and 2000 combines
  // that factor with the halving. PenWidth 50 at 200 pixels per unit gives 10000 / 2000 = 5, a
  // cell 12 pixels wide.
  const long long HY = FMap->WorldDYToPixelsRounded(Job.Style.SizeA) / 2000;
  const TKvRealVectorList& Points = FItems->PointSetRef->RealVectors;
  for (std::size_t I = 0; I < Points.size(); ++I) {
    const std::size_t Length = Points.Length(I);
    if (Length < 2) continue;
    int PX, PY;
    // A centre that is NaN or does not fit 32 bits drops the whole cell instead of being clamped
    // to a false position.
    if (!TryRoundToPixel(FMap->PixelPositionX(Points.Element(I, 0)), PX) ||
        !TryRoundToPixel(FMap->PixelPositionY(Points.Element(I, 1)), PY))
      continue;
    // Only the part of the cell inside the frame is visited.
    const long long Left = std::max<long long>(PX - HX, 0);
    // Sums are in long long, so a centre near the int limits cannot overflow. With PX = 3 and HX =
    // 5, columns 0 to 9 remain.
    const long long Right = std::min<long long>(PX + HX + 1, FMap->Width() - 1);
    const long long Top = std::max<long long>(PY - HY, 0);
    const long long Bottom = std::min<long long>(PY + HY + 1, FMap->Height() - 1);
    // Empty when the cell lies wholly outside the frame, or when a negative size has turned its
    // bounds around.
    if (Left > Right || Top > Bottom) continue;
    const std::uint32_t Pixel = FramePixelOf(Length >= 3 ? ColorOfReal(Points.Element(I, 2)) : 0);
    for (long long Row = Top; Row <= Bottom; ++Row) {
      auto* Line = reinterpret_cast<std::uint32_t*>(FImage->scanLine(int(Row)));
      std::fill(Line + Left, Line + Right + 1, Pixel);
    }
  }
}

void TPlotPainter::PaintPixelSet(const TDrawJob2D& Job) {
  RequestPixelMatrix(Job);
  if (!FItems->PixmapRef) return;
  const int W = PixmapWidth(*FItems->PixmapRef), H = PixmapHeight(*FItems->PixmapRef);
  if (W <= 0 || H <= 0) return;
  // The anchor uses the pixmap's own size in pixels, which is not scaled by the view.
  const QPoint P = AnchoredTopLeft(Job, QSize(W, H));
  if (const QImage* Bitmap = PixmapToBitmap(*FItems->PixmapRef))
    FCanvas.Draw(P.x(), P.y(), *Bitmap);
}

// ---- Shapes ----------------------------------------------------------------------------

void TPlotPainter::PaintLines(const TDrawJob2D& Job, bool Closed) {
  RequestPointSet(Job, Closed ? "diPolygon" : "diLines");
  if (!FItems->PointSetRef) return;
  FCanvas.PenColor = Job.Style.Color;
  FCanvas.PenWidth = FMap->ScaledLength(Job.Style.PenWidth);
  if (Closed) FCanvas.SetBrushColor(Job.Style.FillColor);
  // Must follow the request, since it reads the set just handed over.
  const std::size_t Count = FillPointBuffer();
  if (Closed)
    FCanvas.Polygon(FPointBuffer.data(), Count);
  else
    FCanvas.Polyline(FPointBuffer.data(), Count);
}

void TPlotPainter::PaintColoredLines(const TDrawJob2D& Job) {
  RequestPointSet(Job, "diColoredLines");
  if (!FItems->PointSetRef) return;
  FCanvas.PenWidth = FMap->ScaledLength(Job.Style.PenWidth);
  const std::size_t Count = FillPointBuffer();
  const TKvRealVectorList& Points = FItems->PointSetRef->RealVectors;
  // Each segment takes the colour of its starting point, so the last point's colour goes unused.
  // Writing J + 1 < Count keeps an empty set from wrapping the unsigned count.
  for (std::size_t J = 0; J + 1 < Count; ++J) {
    FCanvas.PenColor = Points.Length(J) >= 3 ? ColorOfReal(Points.Element(J, 2)) : 0;
    FCanvas.MoveTo(FPointBuffer[J].x(), FPointBuffer[J].y());
    FCanvas.LineTo(FPointBuffer[J + 1].x(), FPointBuffer[J + 1].y());
  }
}

void TPlotPainter::PaintCircle(const TDrawJob2D& Job) {
  const TDrawJobGeneralStyle& S = Job.Style;
  ApplyShapeStyle(FCanvas, S, FMap->ScaledLength(S.PenWidth));
  const TKvR CX = Elem(Job.P1, 0), CY = Elem(Job.P1, 1), R = Job.Radius;
  // The corners are mapped separately, so a circle in world units becomes an ellipse when the axes
  // have different scales. Y is flipped, so CY - R gives the lower edge on screen.
  FCanvas.Ellipse(FMap->WorldToPixelX(CX - R), FMap->WorldToPixelY(CY - R),
                  FMap->WorldToPixelX(CX + R), FMap->WorldToPixelY(CY + R));
}

void TPlotPainter::PaintRectangle(const TDrawJob2D& Job) {
  const TDrawJobGeneralStyle& S = Job.Style;
  ApplyShapeStyle(FCanvas, S, FMap->ScaledLength(S.PenWidth));
  const int W = FMap->WorldDXToPixelsRounded(Elem(Job.P2, 0));
  // A square has equal sides in world units, each scaled by its own axis, so it need not look
  // square on screen.
  const int H =
      FMap->WorldDYToPixelsRounded(Job.Kind == diSquare ? Elem(Job.P2, 0) : Elem(Job.P2, 1));
  const QPoint P = AnchoredTopLeft(Job, QSize(W, H));
  FCanvas.Rectangle(P.x(), P.y(), SaturatingAdd(P.x(), W), SaturatingAdd(P.y(), H));
}

void TPlotPainter::PaintLine(const TDrawJob2D& Job) {
  FCanvas.PenColor = Job.Style.Color;
  FCanvas.PenWidth = FMap->ScaledLength(Job.Style.PenWidth);
  const QPoint A = FMap->WorldToPixel(Job.P1), B = FMap->WorldToPixel(Job.P2);
  FCanvas.MoveTo(A.x(), A.y());
  FCanvas.LineTo(B.x(), B.y());
}

void TPlotPainter::PaintArrow(const TDrawJob2D& Job) {
  const TDrawJobGeneralStyle& S = Job.Style;
  FCanvas.PenColor = S.Color;
  FCanvas.PenWidth = FMap->ScaledLength(S.PenWidth);
  const QPoint A = FMap->WorldToPixel(Job.P1);
  TKvRArray Tip = Job.P1;
  if (Tip.size() < 2) Tip.resize(2, 0);
  // P2 is the offset from tail to tip, not the tip's own position.
  Tip[0] = Elem(Job.P1, 0) + Elem(Job.P2, 0);
  Tip[1] = Elem(Job.P1, 1) + Elem(Job.P2, 1);
  const QPoint B = FMap->WorldToPixel(Tip);
  FCanvas.MoveTo(A.x(), A.y());
  FCanvas.LineTo(B.x(), B.y());
  // The vector runs from the tip back to the tail, so adding it to B moves into the shaft.
  // Converting before subtracting avoids int overflow between saturated positions.
  const TKvR DX = static_cast<TKvR>(A.x()) - B.x(), DY = static_cast<TKvR>(A.y()) - B.y();
  const TKvR Len = std::hypot(DX, DY);
  // Tail and tip on one pixel: the direction is undefined and no head is drawn.
  if (!(Len > 0)) return;
  const TKvR UX = DX / Len, UY = DY / Len;
  const TKvR NX = UY, NY = -UX;
  // SizeB is the head's length and SizeA half its width. For a shaft from (0, 0) to (10, 0) with
  // SA = 3 and SB = 5, U is (-1, 0), N is (0, 1), and the corners are (10, 0), (5, 3) and (5, -3).
  const TKvR SA = FMap->ScaledLength(S.SizeA), SB = FMap->ScaledLength(S.SizeB);
  const QPoint Corners[3] = {
      B,
      QPoint(SaturatingAdd(B.x(), RoundToPixel(SA * NX + SB * UX)),
             SaturatingAdd(B.y(), RoundToPixel(SA * NY + SB * UY))),
      QPoint(SaturatingAdd(B.x(), RoundToPixel(-SA * NX + SB * UX)),
             SaturatingAdd(B.y(), RoundToPixel(-SA * NY + SB * UY))),
  };
  FCanvas.PenColor = S.FillColor;
  FCanvas.SetBrushColor(S.FillColor);
  FCanvas.Polygon(Corners, 3);
}

void TPlotPainter::PaintText(const TDrawJob2D& Job) {
  const TDrawJobGeneralStyle& S = Job.Style;
  FCanvas.FontName = S.FontName;
  // The font size is either in pixels, scaled by the pixel ratio, or in world units: 0.1 in a view
  // 4 high on a 600-pixel frame gives 15 pixels.
  FCanvas.SetFontHeight(Job.FontSizeInPixels ? RoundToPixel(S.FontSize * FMap->PixelRatio())
                                             : RoundToPixel(static_cast<TKvR>(FMap->Height()) *
                                                            S.FontSize / FMap->ViewHeight));
  FCanvas.FontStyle = S.FontStyle;
  FCanvas.FontOrientation = S.FontOrientation;
  FCanvas.FontColor = S.Color;
  FCanvas.SetBrushColor(S.FillColor);
  FCanvas.BackgroundMode = S.Filled ? bmOpaque : bmTransparent;
  // The text is measured only after the font is set, because its extent, and so the anchored
  // position, depends on the font.
  const QPoint P = AnchoredTopLeft(Job, FCanvas.TextExtent(Job.Name));
  FCanvas.TextOut(P.x(), P.y(), Job.Name);
}
