// Orbits followed in the angle drawn over the (α, s) plane and as residues against α: a known
// curve's pixels are coloured (solid for elliptic, with gaps for hyperbolic), parabola branches
// stay out of the (α, s) plane, and the residue widget paints offscreen.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>

#include "BranchChart.h"
#include "PeriodicOverlay.h"
#include "ResiduePlot.h"

namespace {

using namespace Analysis;

// A straight branch from (α0, s) to (α1, s) with residue R, of one kind.
TBranch Straight(double A0, double A1, double S, double Residue, EOrbitKind Kind,
                 ESymmetryCurve Curve = ESymmetryCurve::Line) {
  TBranch branch;
  branch.Period = 5;
  branch.Curve = Curve;
  for (int k = 0; k <= 20; ++k)
    branch.Steps.push_back({A0 + (A1 - A0) * k / 20, S, {}, Residue, Kind});
  return branch;
}

QImage White(int W, int H) {
  QImage image(W, H, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// A pixel of a line in the period's colour (antialiased: its hue, lighter).
bool InPeriodColour(QRgb Pixel, int Period) {
  const QColor colour(Pixel), expected = PeriodicOverlay::PeriodColour(Period);
  return Pixel != qRgb(255, 255, 255) && std::abs(colour.hue() - expected.hue()) <= 3;
}

// Pixels of row Y in [X0, X1) that are not white.
int Coloured(const QImage& Image, int Y, int X0, int X1) {
  int count = 0;
  for (int x = X0; x < X1; ++x) count += Image.pixel(x, Y) != qRgb(255, 255, 255);
  return count;
}

TEST(BranchChart, DrawsBranchesByKindWithEvents) {
  const TChartMap map{1, 2, 0, 1, QRectF(0, 0, 200, 100)};
  EXPECT_EQ(map.ToPixel(1.5, 0.5), QPointF(100, 50));
  EXPECT_EQ(map.ToWorld(QPointF(100, 50)), QPointF(1.5, 0.5));

  QImage image = White(200, 100);
  TBranch elliptic = Straight(1.0, 2.0, 0.75, 0.5, EOrbitKind::Elliptic);
  elliptic.Events.push_back({EBranchEvent::Birth, 1.5, 0.25, 0});
  const std::vector<TBranch> branches{
      elliptic, Straight(1.0, 2.0, 0.5, -0.5, EOrbitKind::Hyperbolic),
      Straight(1.0, 2.0, 0.1, 0.5, EOrbitKind::Elliptic, ESymmetryCurve::Parabola)};
  {
    QPainter painter(&image);
    DrawBranches(painter, branches, map);
  }
  // s = 0.75 is row 25: solid, in the period's colour.
  EXPECT_EQ(Coloured(image, 25, 20, 180), 160);
  EXPECT_TRUE(InPeriodColour(image.pixel(100, 25), 5));
  // s = 0.5 is row 50: dashed, drawn with gaps.
  const int dashed = Coloured(image, 50, 20, 180);
  EXPECT_GT(dashed, 40);
  EXPECT_LT(dashed, 150);
  // The birth marker at (1.5, 0.25), a filled disc; the parabola branch (row 90) is not drawn.
  EXPECT_NE(image.pixel(100, 75), qRgb(255, 255, 255));
  EXPECT_EQ(Coloured(image, 90, 0, 200), 0);
}

TEST(BranchChart, ResiduePlotPaintsItsCurvesAndLevels) {
  const std::vector<TBranch> branches{Straight(1.0, 2.0, 0.5, 0.5, EOrbitKind::Elliptic)};
  QImage image = White(400, 240);
  {
    QPainter painter(&image);
    DrawResidues(painter, branches, QRectF(0, 0, 400, 240), 1.0, 2.0, -1, 2);
  }
  const QRectF plot = ResiduePlotRect(QRectF(0, 0, 400, 240));
  const TChartMap map{1.0, 2.0, -1, 2, plot};
  const QPointF middle = map.ToPixel(1.5, 0.5);
  EXPECT_TRUE(InPeriodColour(image.pixel(middle.toPoint()), 5));
  // R = 0 and R = 1 are drawn across the plot (dotted).
  for (const double level : {0.0, 1.0}) {
    const int y = int(std::lround(map.ToPixel(1.0, level).y()));
    EXPECT_GT(Coloured(image, y, int(plot.left()) + 2, int(plot.right()) - 2), 20) << level;
  }

  // The widget offscreen, with branches of the engine.
  TContinuationRequest request;
  request.PeriodMin = request.PeriodMax = 5;
  request.AngleFrom = 1.2;
  request.AngleTo = 1.4;
  TResiduePlot plotWidget;
  plotWidget.resize(420, 240);
  plotWidget.SetBranches(ContinueOrbits(request).Branches, 1.2, 1.4);
  const QImage grabbed = plotWidget.grab().toImage();
  EXPECT_EQ(grabbed.size(), QSize(420, 240) * grabbed.devicePixelRatio());
}

}  // namespace
