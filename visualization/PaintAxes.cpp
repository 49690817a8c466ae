// TVisualizationControl2D: the coordinate axes and the vector field.
#include <algorithm>
#include <cmath>

#include "AxisLabel.h"
#include "ColorModels.h"
#include "PixelRounding.h"
#include "VisualizationControl2D.h"

namespace {

// A walk over t = k * Spacing, k = round(From / Spacing), while t <= To, accumulating t.
// It also ends when t stops growing or after kMaxSteps steps, so a spacing far below a
// pixel or an extreme view cannot hang the paint.
constexpr long long kMaxSteps = 1000000;

bool FirstStep(TKvR From, TKvR Spacing, TKvR& T) {
  const TKvR Q = std::nearbyint(From / Spacing);
  if (!(Q >= -9223372036854775808.0L && Q < 9223372036854775808.0L)) return false;
  T = static_cast<TKvR>(static_cast<long long>(Q)) * Spacing;
  return true;
}

inline void Advance(TKvR& T, TKvR Spacing, long long& Steps, bool& Going) {
  const TKvR Next = T + Spacing;
  Going = Next > T && ++Steps < kMaxSteps;
  T = Next;
}

// The label font and background of one axis; the canvas keeps them for the jobs after.
void ApplyLabelFont(TFrameCanvas& Canvas, const TAxisStyle2D& Axis) {
  Canvas.SetFontSize(Axis.FontSize);
  Canvas.FontColor = Axis.FontColor;
  Canvas.FontStyle = Axis.FontStyle;
  Canvas.FontOrientation = Axis.FontOrientation;
  Canvas.BackgroundMode = Axis.OpaqueLabels ? bmOpaque : bmTransparent;
}

}  // namespace

void TVisualizationControl2D::PaintAxes() {
  const TAxisStyle2D& X = XAxis;
  const TAxisStyle2D& Y = YAxis;
  const int W = FFrameWidth, H = FFrameHeight;
  if (X.Visible) {
    FCanvas.PenColor = X.Color;
    FCanvas.PenWidth = X.PenWidth;
    QPoint A, B;
    if (X.Bounded) {
      A = WorldToPixel(RealVector2(-X.HalfLength, X.Position));
      B = WorldToPixel(RealVector2(X.HalfLength, X.Position));
      A.setX(std::clamp(A.x(), 0, W));
      B.setX(std::clamp(B.x(), 0, W));
    } else {
      A = QPoint(0, WorldToPixelY(X.Position));
      B = QPoint(W, A.y());
    }
    FCanvas.MoveTo(A.x(), A.y());
    FCanvas.LineTo(B.x(), B.y());
    TKvR T;
    if (X.ShowTicks && FirstStep(XMin, X.TickSpacing, T)) {
      FCanvas.PenColor = X.TickColor;
      FCanvas.PenWidth = 1;
      int TX = WorldToPixelX(T);
      const int TY = WorldToPixelY(X.Position);
      long long Steps = 0;
      bool Going = true;
      while (Going && T <= XMax) {
        FCanvas.MoveTo(TX, TY);
        FCanvas.LineTo(TX, SaturatingAdd(TY, -static_cast<long long>(X.TickLength)));
        Advance(T, X.TickSpacing, Steps, Going);
        TX = WorldToPixelX(T);
      }
    }
    if (X.ShowLabels && FirstStep(XMin, X.LabelSpacing, T)) {
      ApplyLabelFont(FCanvas, X);
      int TX = WorldToPixelX(T);
      const int TY = WorldToPixelY(X.Position);
      long long Steps = 0;
      bool Going = true;
      while (Going && T <= XMax) {
        const QString Text = AxisLabelText(T);
        const int TW = FCanvas.TextWidth(Text);
        if (!(T == Y.Position && Y.Visible))
          FCanvas.TextOut(SaturatingAdd(TX, -(TW / 2)), SaturatingAdd(TY, 4), Text);
        Advance(T, X.LabelSpacing, Steps, Going);
        TX = WorldToPixelX(T);
      }
    }
  }
  if (Y.Visible) {
    FCanvas.PenColor = Y.Color;
    FCanvas.PenWidth = Y.PenWidth;
    QPoint A, B;
    if (Y.Bounded) {
      A = WorldToPixel(RealVector2(Y.Position, -Y.HalfLength));
      B = WorldToPixel(RealVector2(Y.Position, Y.HalfLength));
      A.setY(std::clamp(A.y(), 0, H));
      B.setY(std::clamp(B.y(), 0, H));
    } else {
      A = QPoint(WorldToPixelX(Y.Position), 0);
      B = QPoint(A.x(), H);
    }
    FCanvas.MoveTo(A.x(), A.y());
    FCanvas.LineTo(B.x(), B.y());
    TKvR T;
    if (Y.ShowTicks && FirstStep(YMin, Y.TickSpacing, T)) {
      FCanvas.PenColor = Y.TickColor;
      FCanvas.PenWidth = 1;
      const int TX = WorldToPixelX(Y.Position);
      int TY = WorldToPixelY(T);
      long long Steps = 0;
      bool Going = true;
      while (Going && T <= YMax) {
        FCanvas.MoveTo(TX, TY);
        FCanvas.LineTo(SaturatingAdd(TX, Y.TickLength), TY);
        Advance(T, Y.TickSpacing, Steps, Going);
        TY = WorldToPixelY(T);
      }
    }
    if (Y.ShowLabels && FirstStep(YMin, Y.LabelSpacing, T)) {
      ApplyLabelFont(FCanvas, Y);
      const int TX = WorldToPixelX(Y.Position);
      int TY = WorldToPixelY(T);
      long long Steps = 0;
      bool Going = true;
      while (Going && T <= YMax) {
        const QString Text = AxisLabelText(T);
        const QSize Extent = FCanvas.TextExtent(Text);
        if (!(T == X.Position && X.Visible))
          FCanvas.TextOut(SaturatingAdd(TX, -6 - static_cast<long long>(Extent.width())),
                          SaturatingAdd(TY, -(Extent.height() / 2)), Text);
        Advance(T, Y.LabelSpacing, Steps, Going);
        TY = WorldToPixelY(T);
      }
    }
  }
}

namespace {

inline double Sign(double V) { return V > 0 ? 1.0 : V < 0 ? -1.0 : 0.0; }

}  // namespace

void TVisualizationControl2D::PaintVectorField(const TDrawJob2D& Job) {
  RequestPointSet(Job, "diVectorField");
  if (!PointSetRef) return;
  const TDrawJobGeneralStyle& S = Job.Style;
  const int Mode = S.Mode;
  if (Mode < 0 || Mode > 2) return;
  const TKvRealVectorList& Points = PointSetRef->RealVectors;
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
  const unsigned HeadLength = static_cast<unsigned>(S.SizeB) & 0xFFFFu;
  const unsigned HeadHalfWidth = (static_cast<unsigned>(S.SizeB) >> 16) & 0xFFFFu;
  for (std::size_t I = 0; I < Count; ++I) {
    if (Points.Length(I) < 4) continue;
    const TKvR VX = Points.Element(I, 2), VY = Points.Element(I, 3);
    const int PX = WorldToPixelX(Points.Element(I, 0)), PY = WorldToPixelY(Points.Element(I, 1));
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
    const TKvR Length = S.PenWidth;
    const int HY = RoundToPixel(Length * V * Rel) / 2;
    const int HX = RoundToPixel(Length * U * Rel) / 2;
    FCanvas.PenWidth = S.SizeA;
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
