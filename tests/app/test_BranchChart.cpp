// Orbits followed in the angle drawn over the (α, s) plane and as residues against α: a known
// curve's pixels are coloured (solid for elliptic, with gaps for hyperbolic), a parabola branch
// lies at the foot of its orbit's point nearest the line, the residue widget paints offscreen
// with its titles inside, and the bounded area is drawn on the chart's α axis.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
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
  const std::vector<TBranch> branches{elliptic,
                                      Straight(1.0, 2.0, 0.5, -0.5, EOrbitKind::Hyperbolic)};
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
  // The birth marker at (1.5, 0.25), a filled disc.
  EXPECT_NE(image.pixel(100, 75), qRgb(255, 255, 255));
  EXPECT_EQ(Coloured(image, 90, 0, 200), 0);
}

TEST(BranchChart, AParabolaBranchLiesAtTheFootOfItsOrbitsPointNearestTheLine) {
  TContinuationRequest request;
  request.PeriodMin = 2;
  request.PeriodMax = 6;
  request.AngleFrom = 1.2;
  request.AngleTo = 1.5;
  const std::vector<TBranch> branches = ContinueOrbits(request).Branches;
  const auto found = std::find_if(branches.begin(), branches.end(), [](const TBranch& b) {
    return b.Curve == ESymmetryCurve::Parabola && b.Steps.size() >= 3;
  });
  ASSERT_NE(found, branches.end());
  const TBranch& branch = *found;
  const TBranchStep& step = branch.Steps[branch.Steps.size() / 2];
  // The orbit in double, on its own: its point nearest the line, and that point's foot.
  const double a = step.Angle, c = std::cos(a), sn = std::sin(a);
  const double hc = std::cos(a / 2), hs = std::sin(a / 2);
  double x = double(step.Point.X), y = double(step.Point.Y), off = 1e300, foot = 0;
  for (int k = 0; k < branch.Period; ++k) {
    if (std::fabs(-x * hs + y * hc) < off) {
      off = std::fabs(-x * hs + y * hc);
      foot = x * hc + y * hs;
    }
    const double w = y - x * x;
    const double nx = x * c - w * sn;
    y = x * sn + w * c;
    x = nx;
  }
  EXPECT_GT(off, 1e-3);  // no point on the line
  EXPECT_NEAR(BranchChartS(branch).S[branch.Steps.size() / 2], foot, 1e-9);

  // Drawn alone on a chart centred there, it crosses the centre pixel.
  const TChartMap map{a - 0.02, a + 0.02, foot - 0.05, foot + 0.05, QRectF(0, 0, 201, 201)};
  QImage image = White(201, 201);
  {
    QPainter painter(&image);
    DrawBranches(painter, {branch}, map, 3);
  }
  EXPECT_TRUE(InPeriodColour(image.pixel(100, 100), branch.Period));
}

TEST(BranchChart, AreaCurveSharesTheChartsAngleAxis) {
  const QRectF area(0, 0, 300, 150);
  QImage image = White(300, 150);
  const std::vector<double> angles{1.25, 1.5, 1.75}, areas{2, 2, std::nan("")};
  {
    QPainter painter(&image);
    DrawAreaCurve(painter, angles, areas, area, 1.0, 2.0, 1.1);
  }
  // x = α over the whole width: 1.25 and 1.5 at x = 75 and 150, joined at area 2.
  const QRectF plot = AreaPlotRect(area);
  EXPECT_EQ(plot.left(), 0);
  EXPECT_EQ(plot.right(), 300);
  const TChartMap map{1.0, 2.0, 0, AreaAxisTop(areas), plot};
  const int y = int(map.ToPixel(1.5, 2).y());
  EXPECT_EQ(map.ToPixel(1.25, 2).x(), 75);
  EXPECT_GT(Coloured(image, y, 80, 145), 60);
  // The unknown area at 1.75 is not drawn; the current angle's line is at x = 30.
  EXPECT_EQ(Coloured(image, y, 160, 290), 0);
  const int low = int(map.ToPixel(1.1, 0.3).y());
  const auto red = [&](int x) {
    const QColor colour(image.pixel(x, low));
    return colour.red() - colour.green() > 60;
  };
  EXPECT_TRUE(red(29) || red(30));
  EXPECT_FALSE(red(40));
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
  // The axis title and the tick labels stay inside the area drawn.
  QImage tall = White(400, 300);
  {
    QPainter painter(&tall);
    DrawResidues(painter, branches, QRectF(0, 0, 400, 240), 1.0, 2.0, -1, 2);
  }
  for (int row = 240; row < 300; ++row) EXPECT_EQ(Coloured(tall, row, 0, 400), 0) << row;
  const QRectF inside = ResiduePlotRect(QRectF(0, 0, 400, 240));
  int title = 0;
  for (int row = int(inside.bottom()) + 8 + QFontMetrics(QFont()).height(); row < 240; ++row)
    title += Coloured(tall, row, int(inside.right()) - 20, 400);
  EXPECT_GT(title, 0);
  EXPECT_EQ(grabbed.size(), QSize(420, 240) * grabbed.devicePixelRatio());
}

}  // namespace
