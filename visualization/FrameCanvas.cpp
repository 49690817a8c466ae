#include "FrameCanvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "FramePixel.h"

namespace {

using Int128 = __int128;

QColor QColorOf(TColor Color) {
  return QColor(int(Color & 0xFF), int((Color >> 8) & 0xFF), int((Color >> 16) & 0xFF));
}

// floor(A / B) for B > 0.
inline Int128 FloorDiv(Int128 A, Int128 B) {
  Int128 Q = A / B;
  if ((A % B != 0) && (A < 0)) --Q;
  return Q;
}

// Clips the polygon to the box [Lo, Hi]^2 (Sutherland-Hodgman). The box lies outside the
// target, so the visible part is unchanged; Qt's rasteriser then only sees small numbers.
QPolygonF ClipPolygon(const QPolygonF& In, double XLo, double YLo, double XHi, double YHi) {
  QPolygonF Poly = In;
  for (int Edge = 0; Edge < 4 && !Poly.isEmpty(); ++Edge) {
    auto Inside = [&](const QPointF& P) {
      switch (Edge) {
        case 0:
          return P.x() >= XLo;
        case 1:
          return P.x() <= XHi;
        case 2:
          return P.y() >= YLo;
        default:
          return P.y() <= YHi;
      }
    };
    auto Cross = [&](const QPointF& A, const QPointF& B) {
      double T;
      switch (Edge) {
        case 0:
          T = (XLo - A.x()) / (B.x() - A.x());
          break;
        case 1:
          T = (XHi - A.x()) / (B.x() - A.x());
          break;
        case 2:
          T = (YLo - A.y()) / (B.y() - A.y());
          break;
        default:
          T = (YHi - A.y()) / (B.y() - A.y());
          break;
      }
      return QPointF(A.x() + T * (B.x() - A.x()), A.y() + T * (B.y() - A.y()));
    };
    QPolygonF Out;
    const int N = int(Poly.size());
    for (int I = 0; I < N; ++I) {
      const QPointF& Cur = Poly[I];
      const QPointF& Prev = Poly[(I + N - 1) % N];
      const bool CurIn = Inside(Cur);
      const bool PrevIn = Inside(Prev);
      if (CurIn) {
        if (!PrevIn) Out << Cross(Prev, Cur);
        Out << Cur;
      } else if (PrevIn) {
        Out << Cross(Prev, Cur);
      }
    }
    Poly = Out;
  }
  return Poly;
}

// Clips the segment to the box (Liang-Barsky); false when nothing is left.
bool ClipSegment(double& X1, double& Y1, double& X2, double& Y2, double XLo, double YLo, double XHi,
                 double YHi) {
  double T0 = 0, T1 = 1;
  const double DX = X2 - X1, DY = Y2 - Y1;
  const double P[4] = {-DX, DX, -DY, DY};
  const double Q[4] = {X1 - XLo, XHi - X1, Y1 - YLo, YHi - Y1};
  for (int I = 0; I < 4; ++I) {
    if (P[I] == 0) {
      if (Q[I] < 0) return false;
    } else {
      const double R = Q[I] / P[I];
      if (P[I] < 0) {
        if (R > T1) return false;
        T0 = std::max(T0, R);
      } else {
        if (R < T0) return false;
        T1 = std::min(T1, R);
      }
    }
  }
  const double NX1 = X1 + T0 * DX, NY1 = Y1 + T0 * DY;
  X2 = X1 + T1 * DX;
  Y2 = Y1 + T1 * DY;
  X1 = NX1;
  Y1 = NY1;
  return true;
}

// Coordinates beyond this distance from the target are clipped before Qt sees them.
constexpr double kGuard = 4096;

// A pen wider than this covers any frame anyway; the limit keeps the arithmetic small.
constexpr int kMaxPenWidth = 65536;

}  // namespace

TFrameCanvas::TFrameCanvas(QImage* Target) : FTarget(Target) {}

TFrameCanvas::~TFrameCanvas() { Flush(); }

int TFrameCanvas::Width() const { return FTarget->width(); }
int TFrameCanvas::Height() const { return FTarget->height(); }

QPainter& TFrameCanvas::Painter() {
  if (!FPainter) {
    FPainter = std::make_unique<QPainter>(FTarget);
    FPainter->setRenderHint(QPainter::Antialiasing, false);
    FPainter->setRenderHint(QPainter::TextAntialiasing, false);
  }
  return *FPainter;
}

void TFrameCanvas::Flush() {
  if (FPainter) {
    FPainter->end();
    FPainter.reset();
  }
}

QFont TFrameCanvas::CurrentFont(int* Leading) const {
  QFont Font;
  if (!FontName.isEmpty()) Font.setFamily(FontName);
  Font.setStyleStrategy(QFont::NoAntialias);
  Font.setBold(FontStyle & fsBold);
  Font.setItalic(FontStyle & fsItalic);
  Font.setUnderline(FontStyle & fsUnderline);
  Font.setStrikeOut(FontStyle & fsStrikeOut);
  if (Leading) *Leading = 0;
  // Sizes far beyond any frame gain nothing and strain the font engine.
  constexpr int kMaxPixels = 8192;
  if (FontHeight > 0) {
    // A positive height is the character cell in pixels.
    const int Cell = std::min(FontHeight, kMaxPixels);
    const TSizedFont Sized = SizeForCell(Font, Cell);
    Font.setPixelSize(Sized.Pixels);
    if (Leading) *Leading = Cell - Sized.Cell;
  } else if (FontHeight < 0) {
    Font.setPixelSize(std::min(-std::max(FontHeight, -kMaxPixels), kMaxPixels));
  } else if (FontScale == 1) {
    Font.setPointSize(std::clamp(FontPointSize, 1, kMaxPixels));
  } else {
    Font.setPointSizeF(std::clamp(FontPointSize, 1, kMaxPixels) *
                       std::clamp(FontScale, 0.01, 64.0));
  }
  return Font;
}

// A face's cell (ascent + descent) is not proportional to its size, and some faces step
// over cell heights (Nimbus Sans goes from 9 pixels at size 6 to 11 at size 7): the size
// is searched for, the largest whose cell fits, and what the cell still lacks becomes
// leading above the glyphs. Cells do not shrink as the size grows, so the walk from the
// proportional estimate is short.
TFrameCanvas::TSizedFont TFrameCanvas::SizeForCell(QFont font, int cell) const {
  const QString key = font.key() + QLatin1Char('/') + QString::number(cell);
  if (const auto found = FSizeForCell.constFind(key); found != FSizeForCell.constEnd())
    return *found;
  auto cellOf = [&](int pixels) {
    font.setPixelSize(pixels);
    return QFontMetrics(font, FTarget).height();
  };
  int pixels = cell;
  const int measured = cellOf(pixels);
  if (measured > 0 && measured != cell)
    pixels = std::clamp(int(std::lround(double(cell) * cell / measured)), 1, 2 * cell);
  // The step limits only guard against a face whose cells do not grow with its size.
  for (int step = 0; step < 64 && pixels > 1 && cellOf(pixels) > cell; ++step) --pixels;
  for (int step = 0; step < 64 && cellOf(pixels + 1) <= cell; ++step) ++pixels;
  const TSizedFont sized{pixels, cellOf(pixels)};
  if (FSizeForCell.size() >= 256) FSizeForCell.clear();
  FSizeForCell.insert(key, sized);
  return sized;
}

void TFrameCanvas::SetPixel(int X, int Y, TColor Color) {
  if (X < 0 || Y < 0 || X >= FTarget->width() || Y >= FTarget->height()) return;
  reinterpret_cast<std::uint32_t*>(FTarget->scanLine(Y))[X] = FramePixelOf(Color);
}

// One pixel wide: the pixels of the major axis from the start up to, not including, the
// end; the minor coordinate is the exact rational position rounded half up. Only the
// part inside the target is walked, so any 32-bit end points cost at most the frame.
void TFrameCanvas::SolidLine(int X1, int Y1, int X2, int Y2, TColor Color) {
  const int W = FTarget->width(), H = FTarget->height();
  if (W <= 0 || H <= 0) return;
  const std::int64_t DX = std::int64_t(X2) - X1, DY = std::int64_t(Y2) - Y1;
  if (DX == 0 && DY == 0) return;
  const std::uint32_t Pixel = FramePixelOf(Color);
  const bool XMajor = std::llabs(DX) >= std::llabs(DY);
  const std::int64_t Steps = XMajor ? std::llabs(DX) : std::llabs(DY);
  const std::int64_t Major0 = XMajor ? X1 : Y1, Minor0 = XMajor ? Y1 : X1;
  const std::int64_t MajorDir = (XMajor ? DX : DY) > 0 ? 1 : -1;
  const std::int64_t MinorDelta = XMajor ? DY : DX;
  const std::int64_t MajorLimit = XMajor ? W : H, MinorLimit = XMajor ? H : W;
  // Steps t in [0, Steps) whose major coordinate lies in [0, MajorLimit).
  std::int64_t TLo, THi;
  if (MajorDir > 0) {
    TLo = -Major0;
    THi = MajorLimit - 1 - Major0;
  } else {
    TLo = Major0 - (MajorLimit - 1);
    THi = Major0;
  }
  TLo = std::max<std::int64_t>(TLo, 0);
  THi = std::min<std::int64_t>(THi, Steps - 1);
  for (std::int64_t T = TLo; T <= THi; ++T) {
    const std::int64_t Minor =
        Minor0 + std::int64_t(FloorDiv(Int128(2) * T * MinorDelta + Steps, Int128(2) * Steps));
    if (Minor < 0 || Minor >= MinorLimit) continue;
    const std::int64_t Major = Major0 + MajorDir * T;
    const int X = int(XMajor ? Major : Minor), Y = int(XMajor ? Minor : Major);
    reinterpret_cast<std::uint32_t*>(FTarget->scanLine(Y))[X] = Pixel;
  }
}

int TFrameCanvas::WidePenWidth() const { return std::clamp(PenWidth, 1, kMaxPenWidth); }

void TFrameCanvas::WideLine(int X1, int Y1, int X2, int Y2) {
  double AX = X1 + 0.5, AY = Y1 + 0.5, BX = X2 + 0.5, BY = Y2 + 0.5;
  const int PenWidth = WidePenWidth();
  const double Margin = PenWidth + kGuard;
  if (!ClipSegment(AX, AY, BX, BY, -Margin, -Margin, Width() + Margin, Height() + Margin)) return;
  QPainter& P = Painter();
  QPen Pen(QColorOf(PenColor));
  Pen.setWidth(PenWidth);
  Pen.setCapStyle(Qt::RoundCap);
  Pen.setJoinStyle(Qt::RoundJoin);
  P.setPen(Pen);
  P.drawLine(QPointF(AX, AY), QPointF(BX, BY));
}

void TFrameCanvas::LineTo(int X, int Y) {
  if (FTarget->width() > 0 && FTarget->height() > 0) {
    if (PenWidth <= 1)
      SolidLine(PenPos.x(), PenPos.y(), X, Y, PenColor);
    else
      WideLine(PenPos.x(), PenPos.y(), X, Y);
  }
  PenPos = QPoint(X, Y);
}

void TFrameCanvas::Polyline(const QPoint* Points, std::size_t Count) {
  if (Count < 2) return;
  const QPoint Saved = PenPos;
  PenPos = Points[0];
  for (std::size_t I = 1; I < Count; ++I) LineTo(Points[I].x(), Points[I].y());
  PenPos = Saved;
}

void TFrameCanvas::Polygon(const QPoint* Points, std::size_t Count) {
  if (Count < 2 || FTarget->width() <= 0 || FTarget->height() <= 0) return;
  if (!BrushClear && Count >= 3) {
    QPolygonF Poly;
    Poly.reserve(qsizetype(Count));
    for (std::size_t I = 0; I < Count; ++I)
      Poly << QPointF(Points[I].x() + 0.5, Points[I].y() + 0.5);
    Poly = ClipPolygon(Poly, -kGuard, -kGuard, Width() + kGuard, Height() + kGuard);
    if (Poly.size() >= 3) {
      QPainter& P = Painter();
      P.setPen(Qt::NoPen);
      P.setBrush(QColorOf(BrushColor));
      P.drawPolygon(Poly, Qt::OddEvenFill);
    }
  }
  const QPoint Saved = PenPos;
  PenPos = Points[0];
  for (std::size_t I = 1; I < Count; ++I) LineTo(Points[I].x(), Points[I].y());
  LineTo(Points[0].x(), Points[0].y());
  PenPos = Saved;
}

void TFrameCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  if (FTarget->width() <= 0 || FTarget->height() <= 0) return;
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  if (X2 - std::int64_t(X1) < 2 || Y2 - std::int64_t(Y1) < 2) return;
  // The ellipse through the centres of the box's outer pixels (X1 .. X2 - 1).
  const double CX = (double(X1) + double(X2)) / 2, CY = (double(Y1) + double(Y2)) / 2;
  const double RX = (double(X2) - double(X1) - 1) / 2, RY = (double(Y2) - double(Y1) - 1) / 2;
  const int PenWidth = WidePenWidth();
  QPainter& P = Painter();
  if (PenWidth <= 1) {
    QPen Pen(QColorOf(PenColor));
    Pen.setWidth(0);
    P.setPen(Pen);
  } else {
    QPen Pen(QColorOf(PenColor));
    Pen.setWidth(PenWidth);
    P.setPen(Pen);
  }
  if (BrushClear)
    P.setBrush(Qt::NoBrush);
  else
    P.setBrush(QColorOf(BrushColor));
  const double Reach = std::max(RX, RY) + PenWidth;
  if (CX - Reach > -kGuard && CY - Reach > -kGuard && CX + Reach < Width() + kGuard &&
      CY + Reach < Height() + kGuard) {
    P.drawEllipse(QPointF(CX, CY), RX, RY);
    return;
  }
  // A huge ellipse: a fine polygon, clipped to the guard box, in its place.
  constexpr int kSegments = 8192;
  QPolygonF Poly;
  Poly.reserve(kSegments);
  for (int I = 0; I < kSegments; ++I) {
    const double A = 2 * M_PI * I / kSegments;
    Poly << QPointF(CX + RX * std::cos(A), CY + RY * std::sin(A));
  }
  Poly = ClipPolygon(Poly, -kGuard, -kGuard, Width() + kGuard, Height() + kGuard);
  if (Poly.size() >= 3) P.drawPolygon(Poly);
}

void TFrameCanvas::FillRect(int X1, int Y1, int X2, int Y2) {
  const int L = std::max(X1, 0), T = std::max(Y1, 0);
  const int R = std::min(X2, FTarget->width()), B = std::min(Y2, FTarget->height());
  if (L >= R || T >= B) return;
  const std::uint32_t Pixel = FramePixelOf(BrushColor);
  if (L == 0 && T == 0 && R == FTarget->width() && B == FTarget->height()) {
    if (FPainter) Flush();
    FTarget->fill(Pixel);
    return;
  }
  for (int Y = T; Y < B; ++Y) {
    auto* Line = reinterpret_cast<std::uint32_t*>(FTarget->scanLine(Y));
    std::fill(Line + L, Line + R, Pixel);
  }
}

void TFrameCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  if (FTarget->width() <= 0 || FTarget->height() <= 0) return;
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  if (X1 == X2 || Y1 == Y2) return;
  // Beyond the guard the exact position of an edge no longer matters.
  const int PenWidth = this->PenWidth <= 1 ? 1 : WidePenWidth();
  const int GX = int(kGuard) + PenWidth, GY = GX;
  X1 = std::max(X1, -GX);
  Y1 = std::max(Y1, -GY);
  X2 = int(std::min<std::int64_t>(X2, std::int64_t(Width()) + GX));
  Y2 = int(std::min<std::int64_t>(Y2, std::int64_t(Height()) + GY));
  if (X1 >= X2 || Y1 >= Y2) return;
  if (!BrushClear) FillRect(X1, Y1, X2, Y2);
  const int R = X2 - 1, B = Y2 - 1;
  if (PenWidth <= 1) {
    SolidLine(X1, Y1, R, Y1, PenColor);
    SolidLine(R, Y1, R, B, PenColor);
    SolidLine(R, B, X1, B, PenColor);
    SolidLine(X1, B, X1, Y1, PenColor);
    if (X1 == R && Y1 == B) SetPixel(X1, Y1, PenColor);
    return;
  }
  QPainter& P = Painter();
  QPen Pen(QColorOf(PenColor));
  Pen.setWidth(PenWidth);
  Pen.setJoinStyle(Qt::MiterJoin);
  P.setPen(Pen);
  P.setBrush(Qt::NoBrush);
  P.drawRect(QRectF(X1 + 0.5, Y1 + 0.5, R - X1, B - Y1));
}

QSize TFrameCanvas::TextExtent(const QString& Text) {
  int Leading = 0;
  const QFontMetrics Metrics(CurrentFont(&Leading), FTarget);
  return QSize(Metrics.horizontalAdvance(Text), Metrics.height() + Leading);
}

void TFrameCanvas::TextOut(int X, int Y, const QString& Text) {
  if (FTarget->width() <= 0 || FTarget->height() <= 0 || Text.isEmpty()) return;
  int Leading = 0;
  const QFont Font = CurrentFont(&Leading);
  const QFontMetrics Metrics(Font, FTarget);
  const int W = Metrics.horizontalAdvance(Text), H = Metrics.height() + Leading;
  // Text wholly beyond the target (it cannot reach back further than its own size).
  const std::int64_t Reach = std::int64_t(W) + std::max(H, Metrics.height());
  if (X - Reach > Width() || Y - Reach > Height() || std::int64_t(X) + Reach < 0 ||
      std::int64_t(Y) + Reach < 0)
    return;
  QPainter& P = Painter();
  P.save();
  P.translate(X, Y);
  if (FontOrientation != 0) P.rotate(-FontOrientation / 10.0);
  if (BackgroundMode == bmOpaque) P.fillRect(QRect(0, 0, W, H), QColorOf(BrushColor));
  P.setFont(Font);
  P.setPen(QColorOf(FontColor));
  P.drawText(QPointF(0, Leading + Metrics.ascent()), Text);
  P.restore();
}

void TFrameCanvas::Draw(int X, int Y, const QImage& Bitmap) {
  if (Bitmap.isNull() || FTarget->width() <= 0 || FTarget->height() <= 0) return;
  const QImage Source = Bitmap.format() == QImage::Format_RGB32
                            ? Bitmap
                            : Bitmap.convertToFormat(QImage::Format_RGB32);
  const std::int64_t L = std::max<std::int64_t>(X, 0), T = std::max<std::int64_t>(Y, 0);
  const std::int64_t R = std::min<std::int64_t>(std::int64_t(X) + Source.width(), Width());
  const std::int64_t B = std::min<std::int64_t>(std::int64_t(Y) + Source.height(), Height());
  if (L >= R || T >= B) return;
  for (std::int64_t Row = T; Row < B; ++Row) {
    const auto* From = reinterpret_cast<const std::uint32_t*>(Source.constScanLine(int(Row - Y)));
    auto* To = reinterpret_cast<std::uint32_t*>(FTarget->scanLine(int(Row)));
    for (std::int64_t Col = L; Col < R; ++Col) To[Col] = From[Col - X] | 0xFF000000u;
  }
}
