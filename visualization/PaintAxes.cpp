// TPlotPainter: the coordinate axes and the vector field.
#include <algorithm>
#include <cmath>
#include <limits>

#include "AxisLabel.h"
#include "ColorModels.h"
#include "PixelRounding.h"
#include "PlotPainter.h"

namespace {

constexpr TKvR kInfinity = std::numeric_limits<TKvR>::infinity();

// The first value of a tick or label walk: k * spacing with k = round(from / spacing), the
// nearest whole number, kept as an extended value so that it cannot overflow in any view.
// Where the quotient is not finite: from itself for a positive spacing too fine for the
// numbers (every value they hold is as near a multiple as they can tell), else k * 0 = 0 for
// a spacing of 0 (and NaN, which draws nothing, for a spacing of NaN).
TKvR FirstValue(TKvR from, TKvR spacing) {
  const TKvR k = std::nearbyint(from / spacing);
  if (std::isfinite(k)) return k * spacing;
  return spacing > 0 ? from : 0 * spacing;
}

// The gap from |v| to the next larger number (NaN for an infinite v).
TKvR UnitInTheLastPlace(TKvR v) {
  const TKvR magnitude = std::fabs(v);
  return std::nextafter(magnitude, kInfinity) - magnitude;
}

// Walks t from FirstValue(from, spacing) while t <= to, adding spacing each step as the
// literal tick and label loops do, and calls visit(t, p) for the values whose forward pixel
// p (the pixel index in the direction of growing t: the column on the x axis, minus the row
// on the y axis) is at least the one the previous visit asked for; visit returns the least
// forward pixel it wants next, beyond p, and the walk starts wanting firstWanted. forward(t)
// is the forward pixel of t; worldAt(q) the value whose unrounded forward position is q.
//
// Where the literal loop would take many steps within the unwanted pixels (more ticks than
// pixels), the walk skips ahead to the first multiple of spacing that reaches the wanted
// pixel. Where literal steps cannot get there (beyond 2^64 spacings from 0 adding spacing no
// longer changes t; the rounding of the view's numbers can leave a skip a pixel short), it
// searches from the first multiple of spacing at the wanted pixel's edge, by steps that double
// from the resolution of the view's numbers, for the first value that reaches the pixel. So
// every step after the first visits, each visit wants a pixel beyond the last, and the values
// looked at are bounded by the pixels from firstWanted to forward(to), whatever the view:
// a few per pixel. A spacing that is not positive ends the walk after the first value (the
// literal loop would never end). Returns the number of values looked at.
template <typename TForward, typename TWorldAt, typename TVisit>
long long WalkAxis(TKvR from, TKvR to, TKvR spacing, long long firstWanted, const TForward& forward,
                   const TWorldAt& worldAt, const TVisit& visit) {
  long long steps = 1;
  TKvR t = FirstValue(from, spacing);
  if (!(t <= to)) return steps;
  long long p = forward(t);
  long long wanted = firstWanted;
  // The least step of the search: no finer step changes a value of the view.
  const TKvR resolution =
      std::fmax(spacing, std::fmax(UnitInTheLastPlace(from), UnitInTheLastPlace(to)));
  // The first value after t that reaches the wanted pixel, into next and nextP; false when
  // there is none up to `to`.
  auto search = [&](TKvR& next, long long& nextP) {
    const TKvR edge = worldAt(static_cast<TKvR>(wanted) - 0.5L);
    next = std::ceil(edge / spacing) * spacing;
    if (!std::isfinite(next)) next = edge;
    for (TKvR stride = resolution;; stride *= 2) {
      if (next > t) {
        nextP = forward(next);
        ++steps;
        if (nextP >= wanted) return next <= to;
      } else {
        next = t;
      }
      if (!(next <= to)) return false;
      const TKvR further = next + stride;
      if (!(further > next)) return false;
      next = further;
    }
  };
  for (;;) {
    if (p >= wanted) wanted = visit(t, p);
    if (!(spacing > 0)) break;
    TKvR next = t + spacing;
    long long nextP = forward(next);
    ++steps;
    if (nextP < wanted && next > t) {
      const TKvR target = worldAt(static_cast<TKvR>(wanted) - 0.5L);
      const TKvR multiples = std::floor((target - t) / spacing);
      if (multiples > 1) {
        const TKvR jump = t + multiples * spacing;
        if (jump > next) {
          next = jump;
          nextP = forward(next);
          ++steps;
        }
      }
      // The jump lands a rounding error short at most: a few literal steps finish it.
      for (int extra = 0; extra < 16 && nextP < wanted && next <= to; ++extra) {
        const TKvR after = next + spacing;
        if (!(after > next)) break;
        next = after;
        nextP = forward(next);
        ++steps;
      }
    }
    if (!(next <= to)) break;
    if ((nextP < wanted || !(next > t)) && !search(next, nextP)) break;
    t = next;
    p = nextP;
  }
  return steps;
}

// Labels anchored this far outside the frame are not visited: no label text reaches so far.
constexpr long long kLabelReach = 4096;

// The label font and background of one axis; the canvas keeps them for the jobs after.
void ApplyLabelFont(TFrameCanvas& Canvas, const TAxisStyle2D& Axis) {
  Canvas.SetFontSize(Axis.FontSize);
  Canvas.FontColor = Axis.FontColor;
  Canvas.FontStyle = Axis.FontStyle;
  Canvas.FontOrientation = Axis.FontOrientation;
  Canvas.BackgroundMode = Axis.OpaqueLabels ? bmOpaque : bmTransparent;
}

}  // namespace

// The axes as the literal loops draw them, except that a tick on a column (row) already
// drawn by this axis is skipped and a label that would overlap the previous label drawn (on
// the x axis: come closer to it than a space) is skipped: where labels keep apart the picture
// is the same, and the cost is bounded by the frame for every view.
void TPlotPainter::PaintAxes() {
  const TAxisStyle2D& X = FItems->XAxis;
  const TAxisStyle2D& Y = FItems->YAxis;
  const int W = FMap->Width(), H = FMap->Height();
  const bool hasPixels = W > 0 && H > 0;
  long long steps = 0;
  auto forwardX = [this](TKvR T) -> long long { return FMap->WorldToPixelX(T); };
  auto worldAtX = [this](TKvR q) {
    return (q / static_cast<TKvR>(FMap->Width()) - FMap->OriginFracX) * FMap->ViewWidth;
  };
  auto forwardY = [this](TKvR T) -> long long {
    return -static_cast<long long>(FMap->WorldToPixelY(T));
  };
  auto worldAtY = [this](TKvR q) {
    return (q / static_cast<TKvR>(FMap->Height()) + FMap->OriginFracYFlipped) * FMap->ViewHeight;
  };
  if (X.Visible) {
    FCanvas.PenColor = X.Color;
    FCanvas.PenWidth = FMap->ScaledLength(X.PenWidth);
    QPoint A, B;
    if (X.Bounded) {
      A = FMap->WorldToPixel(RealVector2(-X.HalfLength, X.Position));
      B = FMap->WorldToPixel(RealVector2(X.HalfLength, X.Position));
      A.setX(std::clamp(A.x(), 0, W));
      B.setX(std::clamp(B.x(), 0, W));
    } else {
      A = QPoint(0, FMap->WorldToPixelY(X.Position));
      B = QPoint(W, A.y());
    }
    FCanvas.MoveTo(A.x(), A.y());
    FCanvas.LineTo(B.x(), B.y());
    const int TY = FMap->WorldToPixelY(X.Position);
    if (X.ShowTicks) {
      FCanvas.PenColor = X.TickColor;
      FCanvas.PenWidth = FMap->ScaledLength(1);
      const int tickLength = FMap->ScaledLength(X.TickLength);
      if (hasPixels)
        steps += WalkAxis(
            FMap->XMin, FMap->XMax, X.TickSpacing, 0, forwardX, worldAtX, [&](TKvR, long long tx) {
              FCanvas.MoveTo(int(tx), TY);
              FCanvas.LineTo(int(tx), SaturatingAdd(TY, -static_cast<long long>(tickLength)));
              return tx + 1;
            });
    }
    if (X.ShowLabels) {
      ApplyLabelFont(FCanvas, X);
      const int gap = FMap->ScaledLength(4);  // between the axis and the labels' tops
      // Side by side, labels closer than a space would read as one number.
      const long long space = FCanvas.TextWidth(QStringLiteral(" "));
      long long nextLeft = std::numeric_limits<long long>::min();
      if (hasPixels)
        steps += WalkAxis(FMap->XMin, FMap->XMax, X.LabelSpacing, -kLabelReach, forwardX, worldAtX,
                          [&](TKvR t, long long tx) {
                            const QString text = AxisLabelText(t);
                            const int textWidth = FCanvas.TextWidth(text);
                            const long long left = tx - textWidth / 2;
                            if (left < nextLeft || (t == Y.Position && Y.Visible))
                              return std::max(nextLeft, tx + 1);
                            FCanvas.TextOut(int(left), SaturatingAdd(TY, gap), text);
                            if (FAxesTrace) FAxesTrace->Labels.push_back({false, t, int(tx), text});
                            nextLeft = left + textWidth + space;
                            return std::max(nextLeft, tx + 1);
                          });
    }
  }
  if (Y.Visible) {
    FCanvas.PenColor = Y.Color;
    FCanvas.PenWidth = FMap->ScaledLength(Y.PenWidth);
    QPoint A, B;
    if (Y.Bounded) {
      A = FMap->WorldToPixel(RealVector2(Y.Position, -Y.HalfLength));
      B = FMap->WorldToPixel(RealVector2(Y.Position, Y.HalfLength));
      A.setY(std::clamp(A.y(), 0, H));
      B.setY(std::clamp(B.y(), 0, H));
    } else {
      A = QPoint(FMap->WorldToPixelX(Y.Position), 0);
      B = QPoint(A.x(), H);
    }
    FCanvas.MoveTo(A.x(), A.y());
    FCanvas.LineTo(B.x(), B.y());
    const int TX = FMap->WorldToPixelX(Y.Position);
    if (Y.ShowTicks) {
      FCanvas.PenColor = Y.TickColor;
      FCanvas.PenWidth = FMap->ScaledLength(1);
      const int tickLength = FMap->ScaledLength(Y.TickLength);
      if (hasPixels)
        steps += WalkAxis(FMap->YMin, FMap->YMax, Y.TickSpacing, 1 - static_cast<long long>(H),
                          forwardY, worldAtY, [&](TKvR, long long forward) {
                            const int ty = int(-forward);
                            FCanvas.MoveTo(TX, ty);
                            FCanvas.LineTo(SaturatingAdd(TX, tickLength), ty);
                            return forward + 1;
                          });
    }
    if (Y.ShowLabels) {
      ApplyLabelFont(FCanvas, Y);
      const int gap = FMap->ScaledLength(6);  // between the labels' ends and the axis
      // Labels go up the frame: the next must end above the top of the previous one.
      long long previousTop = std::numeric_limits<long long>::max();
      if (hasPixels)
        steps += WalkAxis(
            FMap->YMin, FMap->YMax, Y.LabelSpacing, -static_cast<long long>(H) - kLabelReach,
            forwardY, worldAtY, [&](TKvR t, long long forward) {
              const long long ty = -forward;
              const QString text = AxisLabelText(t);
              const QSize extent = FCanvas.TextExtent(text);
              const long long top = ty - extent.height() / 2;
              const long long wantedAfter = std::max(1 - previousTop, forward + 1);
              if (top + extent.height() > previousTop || (t == X.Position && X.Visible))
                return wantedAfter;
              FCanvas.TextOut(SaturatingAdd(TX, -static_cast<long long>(gap) - extent.width()),
                              int(top), text);
              if (FAxesTrace) FAxesTrace->Labels.push_back({true, t, int(ty), text});
              previousTop = top;
              return std::max(1 - previousTop, forward + 1);
            });
    }
  }
  if (FAxesTrace) FAxesTrace->Steps += steps;
}

namespace {

inline double Sign(double V) { return V > 0 ? 1.0 : V < 0 ? -1.0 : 0.0; }

}  // namespace

void TPlotPainter::PaintVectorField(const TDrawJob2D& Job) {
  RequestPointSet(Job, "diVectorField");
  if (!FItems->PointSetRef) return;
  const TDrawJobGeneralStyle& S = Job.Style;
  const int Mode = S.Mode;
  if (Mode < 0 || Mode > 2) return;
  const TKvRealVectorList& Points = FItems->PointSetRef->RealVectors;
  const std::size_t Count = Points.size();
  // Vectors need four elements [x, y, vx, vy]; shorter ones are skipped.
  TKvR Scale = 0;
  if (Mode == 1 || Mode == 2) {
    TKvR M = 0;
    for (std::size_t I = 0; I < Count; ++I)
      if (Points.Length(I) >= 4)
        M = std::max(M, std::hypot(Points.Element(I, 2), Points.Element(I, 3)));
    Scale = 1 / M;
  }
  const THSV Base = RGBToHSV(ColorToRGBRec(S.Color));
  const int HeadLength = FMap->ScaledLength(static_cast<unsigned>(S.SizeB) & 0xFFFFu);
  const int HeadHalfWidth = FMap->ScaledLength((static_cast<unsigned>(S.SizeB) >> 16) & 0xFFFFu);
  for (std::size_t I = 0; I < Count; ++I) {
    if (Points.Length(I) < 4) continue;
    const TKvR VX = Points.Element(I, 2), VY = Points.Element(I, 3);
    const int PX = FMap->WorldToPixelX(Points.Element(I, 0)),
              PY = FMap->WorldToPixelY(Points.Element(I, 1));
    double U = static_cast<double>(VX), V = -static_cast<double>(VY);
    if (U == 0 && V == 0) continue;
    if (std::fabs(U) == std::fabs(V)) {
      U = Sign(U);
      V = Sign(V);
    } else if (std::fabs(U) > std::fabs(V)) {
      V = V / std::fabs(U);
      U = Sign(U);
    } else {
      U = U / std::fabs(V);
      V = Sign(V);
    }
    const TKvR Magnitude = std::hypot(VX, VY) * Scale;
    const TKvR Rel = Mode == 1 ? Magnitude : TKvR(1);
    // In extended precision: a double product of the width and a component can land on
    // .5 where the exact one does not.
    const TKvR Length = FMap->ScaledLength(S.PenWidth);
    const int HY = RoundToPixel(Length * V * Rel) / 2;
    const int HX = RoundToPixel(Length * U * Rel) / 2;
    FCanvas.PenWidth = FMap->ScaledLength(S.SizeA);
    TColor ArrowColor = S.Color;
    if (Mode == 2) ArrowColor = HSVToColor(MakeHSV(Base.H, Base.S, static_cast<double>(Magnitude)));
    FCanvas.PenColor = ArrowColor;
    FCanvas.MoveTo(SaturatingAdd(PX, -static_cast<long long>(HX)),
                   SaturatingAdd(PY, -static_cast<long long>(HY)));
    FCanvas.LineTo(SaturatingAdd(PX, HX), SaturatingAdd(PY, HY));
    const QPoint Tip = FCanvas.PenPos;
    const double Len = std::hypot(U, V);
    const double UX = -U / Len, UY = -V / Len;
    const double NX = UY, NY = -UX;
    TKvR L = HeadLength, Hh = HeadHalfWidth;
    if (Mode == 1) {
      L = std::nearbyint(L * Rel);
      Hh = std::nearbyint(Hh * Rel);
    }
    const QPoint Corners[3] = {
        Tip,
        QPoint(SaturatingAdd(Tip.x(), RoundToPixel(Hh * NX + L * UX)),
               SaturatingAdd(Tip.y(), RoundToPixel(Hh * NY + L * UY))),
        QPoint(SaturatingAdd(Tip.x(), RoundToPixel(-Hh * NX + L * UX)),
               SaturatingAdd(Tip.y(), RoundToPixel(-Hh * NY + L * UY))),
    };
    if (Mode == 0) {
      FCanvas.PenColor = S.FillColor;
      FCanvas.SetBrushColor(S.FillColor);
    } else if (Mode == 1) {
      FCanvas.SetBrushColor(S.FillColor);
    } else {
      FCanvas.SetBrushColor(ArrowColor);
    }
    FCanvas.Polygon(Corners, 3);
  }
}
