// TVisualizationControl2D::PaintJob: drawing one job onto the frame.
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ColorModels.h"
#include "Pixmaps.h"
#include "PixelRounding.h"
#include "PointRasterizer.h"
#include "VisualizationControl2D.h"

namespace {

// Element I of a vector; a missing element counts as 0.
inline TKvR Elem(const TKvRArray& V, std::size_t I) { return I < V.size() ? V[I] : TKvR(0); }

// Outline pen and fill of the closed shapes.
void ApplyShapeStyle(TFrameCanvas& Canvas, const TDrawJobGeneralStyle& S) {
  Canvas.PenColor = S.Color;
  Canvas.PenWidth = S.PenWidth;
  Canvas.SetBrushColor(S.FillColor);
  Canvas.BrushClear = !S.Filled;
}

}  // namespace

// ---- Requests --------------------------------------------------------------------------

void TVisualizationControl2D::RequestPointSet(const TDrawJob2D& Job, const char* KindName) {
  if (!OnPointSetRequest)
    throw EAccessViolation(std::string("VisualizationControl2D.PaintJob (") + KindName +
                           "): PointSetRequest callback function not defined.");
  OnPointSetRequest(Job.Name, PointSetRef);
}

void TVisualizationControl2D::RequestPixelMatrix(const TDrawJob2D& Job) {
  if (!OnPixelMatrixRequest)
    throw EAccessViolation(
        "VisualizationControl2D.PaintJob (diPixelSet): PixelMatrixRequest callback function not "
        "defined.");
  OnPixelMatrixRequest(Job.Name, PixmapRef);
}

bool TVisualizationControl2D::PrepareAxisMaps() {
  const TViewState2D& V = *this;
  if (FMappedWidth != FFrameWidth || FMappedHeight != FFrameHeight ||
      std::memcmp(&FMappedView, &V, sizeof(TViewState2D)) != 0) {
    FXMap.Prepare(ViewWidth, OriginFracX, FFrameWidth);
    FYMap.Prepare(ViewHeight, OriginFracYFlipped, FFrameHeight);
    FMappedView = V;
    FMappedWidth = FFrameWidth;
    FMappedHeight = FFrameHeight;
  }
  return FXMap.Usable() && FYMap.Usable();
}

std::size_t TVisualizationControl2D::FillPointBuffer() {
  const TKvRealVectorList& Points = PointSetRef->RealVectors;
  const std::size_t Count = Points.size();
  if (PointBuffer.size() < Count) PointBuffer.resize(Count);
  for (std::size_t I = 0; I < Count; ++I) {
    const std::size_t Length = Points.Length(I);
    const TKvR X = Length > 0 ? Points.Element(I, 0) : TKvR(0);
    const TKvR Y = Length > 1 ? Points.Element(I, 1) : TKvR(0);
    PointBuffer[I] = QPoint(WorldToPixelX(X), WorldToPixelY(Y));
  }
  return Count;
}

QPoint TVisualizationControl2D::AnchoredTopLeft(const TDrawJob2D& Job, QSize Size) const {
  QPoint P = Job.UsePixelPos ? Job.PixelPos : WorldToPixel(Job.P1);
  int X = P.x(), Y = P.y();
  switch (Job.Style.Anchor.Horizontal) {
    case 1: X = SaturatingAdd(X, -(Size.width() / 2)); break;
    case 2: X = SaturatingAdd(X, -static_cast<long long>(Size.width())); break;
    default: break;
  }
  switch (Job.Style.Anchor.Vertical) {
    case 1: Y = SaturatingAdd(Y, -(Size.height() / 2)); break;
    case 2: Y = SaturatingAdd(Y, -static_cast<long long>(Size.height())); break;
    default: break;
  }
  return QPoint(X, Y);
}

// ---- Dispatch --------------------------------------------------------------------------

void TVisualizationControl2D::PaintJob(const TDrawJob2D& Job) {
  const TDrawJobGeneralStyle& S = Job.Style;
  switch (Job.Kind) {
    case diPixel: {
      const QPoint P = WorldToPixel(Job.P1);
      FCanvas.SetPixel(P.x(), P.y(), S.Color);
      break;
    }
    case diPointSet: PaintPointSet(Job); break;
    case diColoredPlane: PaintColoredPlane(Job); break;
    case diPixelSet: PaintPixelSet(Job); break;
    case diLines: PaintLines(Job, false); break;
    case diCircle: PaintCircle(Job); break;
    case diPolygon: PaintLines(Job, true); break;
    case diRectangle:
    case diSquare: PaintRectangle(Job); break;
    case diArrow: PaintArrow(Job); break;
    case diText: PaintText(Job); break;
    case diAxes: PaintAxes(); break;
    case diVectorField: PaintVectorField(Job); break;
    case diLine: PaintLine(Job); break;
    case diColoredPointSet: PaintColoredPointSet(Job); break;
    case diColoredLines: PaintColoredLines(Job); break;
    default: break;  // diNone and values beyond the last kind draw nothing
  }
}

// ---- Pixel-matrix kinds ----------------------------------------------------------------

void TVisualizationControl2D::PaintPointSet(const TDrawJob2D& Job) {
  RequestPointSet(Job, "diPointSet");
  if (!PointSetRef || FFrame.isNull()) return;
  FCanvas.Flush();
  const std::uint32_t Pixel = FramePixelOf(Job.Style.Color);
  if (PrepareAxisMaps()) {
    RasterizePoints(PointSetRef->RealVectors, FFrame, FXMap, FYMap, false, Pixel);
    return;
  }
  const TKvRealVectorList& Points = PointSetRef->RealVectors;
  for (std::size_t I = 0; I < Points.size(); ++I) {
    if (Points.Length(I) < 2) continue;
    const int X = WorldToPixelX(Points.Element(I, 0)), Y = WorldToPixelY(Points.Element(I, 1));
    if (X >= 0 && X < FFrameWidth && Y >= 0 && Y < FFrameHeight)
      reinterpret_cast<std::uint32_t*>(FFrame.scanLine(Y))[X] = Pixel;
  }
}

void TVisualizationControl2D::PaintColoredPointSet(const TDrawJob2D& Job) {
  RequestPointSet(Job, "diColoredPointSet");
  if (!PointSetRef || FFrame.isNull()) return;
  FCanvas.Flush();
  if (PrepareAxisMaps()) {
    RasterizePoints(PointSetRef->RealVectors, FFrame, FXMap, FYMap, true, 0);
    return;
  }
  const TKvRealVectorList& Points = PointSetRef->RealVectors;
  for (std::size_t I = 0; I < Points.size(); ++I) {
    const std::size_t Length = Points.Length(I);
    if (Length < 2) continue;
    const int X = WorldToPixelX(Points.Element(I, 0)), Y = WorldToPixelY(Points.Element(I, 1));
    if (X >= 0 && X < FFrameWidth && Y >= 0 && Y < FFrameHeight)
      reinterpret_cast<std::uint32_t*>(FFrame.scanLine(Y))[X] =
          FramePixelOf(Length >= 3 ? ColorOfReal(Points.Element(I, 2)) : 0);
  }
}

void TVisualizationControl2D::PaintColoredPlane(const TDrawJob2D& Job) {
  RequestPointSet(Job, "diColoredPlane");
  if (!PointSetRef || FFrame.isNull()) return;
  FCanvas.Flush();
  // Half a cell in pixels; the cell is 2 * HX + 2 by 2 * HY + 2 pixels.
  const long long HX = WorldDXToPixelsRounded(Job.Style.PenWidth) / 2000;
  const long long HY = WorldDYToPixelsRounded(Job.Style.SizeA) / 2000;
  const TKvRealVectorList& Points = PointSetRef->RealVectors;
  for (std::size_t I = 0; I < Points.size(); ++I) {
    const std::size_t Length = Points.Length(I);
    if (Length < 2) continue;
    int PX, PY;
    if (!TryRoundToPixel(PixelPositionX(Points.Element(I, 0)), PX) ||
        !TryRoundToPixel(PixelPositionY(Points.Element(I, 1)), PY))
      continue;
    // Only the part of the cell inside the frame is visited.
    const long long Left = std::max<long long>(PX - HX, 0);
    const long long Right = std::min<long long>(PX + HX + 1, FFrameWidth - 1);
    const long long Top = std::max<long long>(PY - HY, 0);
    const long long Bottom = std::min<long long>(PY + HY + 1, FFrameHeight - 1);
    if (Left > Right || Top > Bottom) continue;
    const std::uint32_t Pixel = FramePixelOf(Length >= 3 ? ColorOfReal(Points.Element(I, 2)) : 0);
    for (long long Row = Top; Row <= Bottom; ++Row) {
      auto* Line = reinterpret_cast<std::uint32_t*>(FFrame.scanLine(int(Row)));
      std::fill(Line + Left, Line + Right + 1, Pixel);
    }
  }
}

void TVisualizationControl2D::PaintPixelSet(const TDrawJob2D& Job) {
  RequestPixelMatrix(Job);
  if (!PixmapRef) return;
  const int W = PixmapWidth(*PixmapRef), H = PixmapHeight(*PixmapRef);
  if (W <= 0 || H <= 0) return;
  const QPoint P = AnchoredTopLeft(Job, QSize(W, H));
  if (const QImage* Bitmap = PixmapToBitmap(*PixmapRef)) FCanvas.Draw(P.x(), P.y(), *Bitmap);
}

// ---- Shapes ----------------------------------------------------------------------------

void TVisualizationControl2D::PaintLines(const TDrawJob2D& Job, bool Closed) {
  RequestPointSet(Job, Closed ? "diPolygon" : "diLines");
  if (!PointSetRef) return;
  FCanvas.PenColor = Job.Style.Color;
  FCanvas.PenWidth = Job.Style.PenWidth;
  if (Closed) FCanvas.SetBrushColor(Job.Style.FillColor);
  const std::size_t Count = FillPointBuffer();
  if (Closed)
    FCanvas.Polygon(PointBuffer.data(), Count);
  else
    FCanvas.Polyline(PointBuffer.data(), Count);
}

void TVisualizationControl2D::PaintColoredLines(const TDrawJob2D& Job) {
  RequestPointSet(Job, "diColoredLines");
  if (!PointSetRef) return;
  FCanvas.PenWidth = Job.Style.PenWidth;
  const std::size_t Count = FillPointBuffer();
  const TKvRealVectorList& Points = PointSetRef->RealVectors;
  for (std::size_t J = 0; J + 1 < Count; ++J) {
    FCanvas.PenColor = Points.Length(J) >= 3 ? ColorOfReal(Points.Element(J, 2)) : 0;
    FCanvas.MoveTo(PointBuffer[J].x(), PointBuffer[J].y());
    FCanvas.LineTo(PointBuffer[J + 1].x(), PointBuffer[J + 1].y());
  }
}

void TVisualizationControl2D::PaintCircle(const TDrawJob2D& Job) {
  const TDrawJobGeneralStyle& S = Job.Style;
  ApplyShapeStyle(FCanvas, S);
  const TKvR CX = Elem(Job.P1, 0), CY = Elem(Job.P1, 1), R = Job.Radius;
  FCanvas.Ellipse(WorldToPixelX(CX - R), WorldToPixelY(CY - R), WorldToPixelX(CX + R),
                  WorldToPixelY(CY + R));
}

void TVisualizationControl2D::PaintRectangle(const TDrawJob2D& Job) {
  const TDrawJobGeneralStyle& S = Job.Style;
  ApplyShapeStyle(FCanvas, S);
  const int W = WorldDXToPixelsRounded(Elem(Job.P2, 0));
  const int H = WorldDYToPixelsRounded(Job.Kind == diSquare ? Elem(Job.P2, 0) : Elem(Job.P2, 1));
  const QPoint P = AnchoredTopLeft(Job, QSize(W, H));
  FCanvas.Rectangle(P.x(), P.y(), SaturatingAdd(P.x(), W), SaturatingAdd(P.y(), H));
}

void TVisualizationControl2D::PaintLine(const TDrawJob2D& Job) {
  FCanvas.PenColor = Job.Style.Color;
  FCanvas.PenWidth = Job.Style.PenWidth;
  const QPoint A = WorldToPixel(Job.P1), B = WorldToPixel(Job.P2);
  FCanvas.MoveTo(A.x(), A.y());
  FCanvas.LineTo(B.x(), B.y());
}

void TVisualizationControl2D::PaintArrow(const TDrawJob2D& Job) {
  const TDrawJobGeneralStyle& S = Job.Style;
  FCanvas.PenColor = S.Color;
  FCanvas.PenWidth = S.PenWidth;
  const QPoint A = WorldToPixel(Job.P1);
  TKvRArray Tip = Job.P1;
  if (Tip.size() < 2) Tip.resize(2, 0);
  Tip[0] = Elem(Job.P1, 0) + Elem(Job.P2, 0);
  Tip[1] = Elem(Job.P1, 1) + Elem(Job.P2, 1);
  const QPoint B = WorldToPixel(Tip);
  FCanvas.MoveTo(A.x(), A.y());
  FCanvas.LineTo(B.x(), B.y());
  const TKvR DX = static_cast<TKvR>(A.x()) - B.x(), DY = static_cast<TKvR>(A.y()) - B.y();
  const TKvR Len = std::hypot(DX, DY);
  // Tail and tip on one pixel: the direction is undefined and no head is drawn.
  if (!(Len > 0)) return;
  const TKvR UX = DX / Len, UY = DY / Len;
  const TKvR NX = UY, NY = -UX;
  const TKvR SA = S.SizeA, SB = S.SizeB;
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

void TVisualizationControl2D::PaintText(const TDrawJob2D& Job) {
  const TDrawJobGeneralStyle& S = Job.Style;
  FCanvas.FontName = S.FontName;
  FCanvas.SetFontHeight(Job.FontSizeInPixels
                            ? RoundToPixel(S.FontSize)
                            : RoundToPixel(static_cast<TKvR>(FFrameHeight) * S.FontSize / ViewHeight));
  FCanvas.FontStyle = S.FontStyle;
  FCanvas.FontOrientation = S.FontOrientation;
  FCanvas.FontColor = S.Color;
  FCanvas.SetBrushColor(S.FillColor);
  FCanvas.BackgroundMode = S.Filled ? bmOpaque : bmTransparent;
  const QPoint P = AnchoredTopLeft(Job, FCanvas.TextExtent(Job.Name));
  FCanvas.TextOut(P.x(), P.y(), Job.Name);
}
