// Analysis → Parameter chart: its window computes the chart of its plot's view coarse to fine
// with the engine's values, follows the main window's angle, and a click sets the angle (with
// Shift, picks the orbit from the line of symmetry). Orbits followed over the chart lie on
// the chart's own pixels, their residues are plotted under it, and the latest request wins.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QLabel>
#include <cmath>
#include <cstring>

#include "AreaPlot.h"
#include "Continuation.h"
#include "MainWindowFixture.h"
#include "ParameterChart.h"
#include "ParameterChartWindow.h"
#include "PeriodicOverlay.h"
#include "ResiduePlot.h"
#include "SceneLayers.h"

TEST(ParameterChartWindow, ShowsTheEnginesChartOfItsViewAndReportsClicks) {
  TParameterChartWindow window;
  window.resize(360, 240);
  window.show();
  TVisualizationControl2D& plot = *window.Plot();
  // The platform may settle the window's size after it is shown: every new size computes the
  // chart again, and the last one is at the plot's pixels.
  ASSERT_TRUE(WaitUntil([&] {
    return window.Complete() && !window.Computing() &&
           window.Request().Width == plot.FrameWidth() &&
           window.Request().Height == plot.FrameHeight();
  }));
  const Analysis::TChartRequest& request = window.Request();
  EXPECT_EQ(request.AngleMin, double(plot.XMin));
  EXPECT_EQ(request.LineMax, double(plot.YMax));
  EXPECT_EQ(request.Indicator, Analysis::EIndicator::Rotation);
  Analysis::TField expected;
  ASSERT_TRUE(Analysis::ComputeChart(request, expected));
  ASSERT_TRUE(window.Chart().has_value());
  ASSERT_EQ(window.Chart()->Values.size(), expected.Values.size());
  EXPECT_EQ(std::memcmp(window.Chart()->Values.data(), expected.Values.data(),
                        expected.Values.size() * sizeof(float)),
            0);

  // A click ends a move of the view that did not move it: the chart stays.
  plot.OnEndMove(&plot);
  EXPECT_TRUE(window.Complete());
  EXPECT_FALSE(window.Computing());

  // The angle line follows.
  window.SetCurrentAngle(1.25);
  bool line = false;
  for (const TDrawJob2D& job : plot.DrawJobs)
    if (job.Kind == diLine) line = job.P1[0] == 1.25L && job.P2[0] == 1.25L;
  EXPECT_TRUE(line);

  // A click gives the angle under the pointer; Shift+click the start at s on the line.
  std::optional<double> clicked;
  std::optional<std::array<double, 3>> picked;
  window.OnAngle = [&](double alpha) { clicked = alpha; };
  window.OnPickOrbit = [&](double alpha, double x, double y) { picked = {alpha, x, y}; };
  const QPoint at(plot.FrameWidth() / 3, plot.FrameHeight() / 4);
  const double alpha = double(plot.PixelToWorldX(at.x()));
  const double s = double(-plot.PixelToWorldY(at.y()));
  plot.OnMouseDown(&plot, Qt::LeftButton, Qt::NoModifier, at.x(), at.y());
  plot.OnMouseUp(&plot, Qt::LeftButton, Qt::NoModifier, at.x(), at.y());
  ASSERT_TRUE(clicked);
  EXPECT_EQ(*clicked, alpha);
  EXPECT_FALSE(picked);
  plot.OnMouseDown(&plot, Qt::LeftButton, Qt::ShiftModifier, at.x(), at.y());
  plot.OnMouseUp(&plot, Qt::LeftButton, Qt::ShiftModifier, at.x(), at.y());
  ASSERT_TRUE(picked);
  EXPECT_EQ((*picked)[0], alpha);
  EXPECT_NEAR((*picked)[1], s * std::cos(alpha / 2), 1e-12);
  EXPECT_NEAR((*picked)[2], s * std::sin(alpha / 2), 1e-12);
  // A drag is no click.
  clicked.reset();
  plot.OnMouseDown(&plot, Qt::LeftButton, Qt::NoModifier, at.x(), at.y());
  plot.OnMouseUp(&plot, Qt::LeftButton, Qt::NoModifier, at.x() + 40, at.y());
  EXPECT_FALSE(clicked);
}

namespace {

// The window shown at a small size over α in [From, To], a chart of few steps.
void ShowChart(TParameterChartWindow& Window, double From, double To) {
  Window.resize(360, 300);
  Window.show();
  Window.Plot()->SetView(From, To, -1.2L, 1.2L);
  Window.SetIndicator(Analysis::EIndicator::Rotation, 50);
}

bool Settled(TParameterChartWindow& Window) {
  const TVisualizationControl2D& plot = *Window.Plot();
  return Window.Complete() && !Window.Computing() && !Window.Following() &&
         Window.Request().Width == plot.FrameWidth() &&
         Window.Request().Height == plot.FrameHeight() &&
         Window.Request().AngleMin == double(plot.XMin) &&
         Window.Request().LineMax == double(plot.YMax);
}

// The s of the elliptic period-Period orbit's point on the line of symmetry at Alpha, by the
// periodic search.
std::optional<double> EllipticLinePoint(double Alpha, int Period) {
  Analysis::TOrbitSearch search;
  search.PeriodMin = search.PeriodMax = Period;
  const double c = std::cos(Alpha / 2), s = std::sin(Alpha / 2);
  for (const Analysis::TPeriodicOrbit& orbit :
       Analysis::FindSymmetricOrbits(Analysis::TMap(Alpha), search).Orbits) {
    if (orbit.Kind != Analysis::EOrbitKind::Elliptic) continue;
    for (const Analysis::TPoint& p : orbit.Points)
      if (std::fabs(double(-p.X * s + p.Y * c)) < 1e-9) return double(p.X * c + p.Y * s);
  }
  return std::nullopt;
}

double Distance(const QColor& A, const QColor& B) {
  return std::hypot(A.red() - B.red(), A.green() - B.green(), A.blue() - B.blue());
}

}  // namespace

TEST(ParameterChartWindow, FollowedOrbitsLieOnTheChartsPixelsWithTheirResiduesUnder) {
  TParameterChartWindow window;
  ShowChart(window, 1.2, 1.45);
  ASSERT_TRUE(WaitUntil([&] { return Settled(window); }));
  ASSERT_TRUE(window.FollowOrbits(5, 5));
  EXPECT_TRUE(window.Following());
  // The residue plot under the chart takes room from the plot: the chart follows its new size.
  ASSERT_TRUE(WaitUntil([&] { return !window.Branches().empty() && Settled(window); }));
  EXPECT_EQ(window.BranchRequest().AngleFrom, 1.2);
  EXPECT_EQ(window.BranchRequest().PeriodMin, 5);

  // The period-5 elliptic orbit the search finds at cos α = 0.24 is drawn on its chart pixel.
  const double alpha = std::acos(0.24);
  const std::optional<double> s = EllipticLinePoint(alpha, 5);
  ASSERT_TRUE(s);
  TVisualizationControl2D& plot = *window.Plot();
  const int x = int(std::floor(double((alpha - plot.XMin) / (plot.XMax - plot.XMin)) *
                               plot.FrameWidth()));
  const int y = int(std::floor(double((plot.YMax - *s) / (plot.YMax - plot.YMin)) *
                               plot.FrameHeight()));
  ASSERT_TRUE(QRect(0, 0, plot.FrameWidth(), plot.FrameHeight()).contains(x, y));
  const QImage& image = plot.PresentedImage();
  // The line (1.5 pixels wide) covers at least three quarters of the pixel its curve passes
  // through: the pixel is mostly the period's colour over the chart's own.
  const Analysis::TField& chart = *window.Chart();
  const QImage bare = FieldImage(chart, FieldScale(window.Request().Indicator,
                                                   window.Request().Steps, chart));
  ASSERT_EQ(bare.size(), image.size());
  const QColor period = PeriodicOverlay::PeriodColour(5);
  const double fromChart = Distance(QColor(bare.pixel(x, y)), period);
  ASSERT_GT(fromChart, 40);  // the chart's own colour there tells apart
  EXPECT_LT(Distance(QColor(image.pixel(x, y)), period), 0.3 * fromChart);

  // The residues of every branch, then of the one Ctrl+clicked at that pixel, then of all again
  // once it is clicked off.
  ASSERT_TRUE(window.ResiduePlot()->isVisible());
  const std::size_t all = window.Branches().size();
  EXPECT_EQ(window.ResiduePlot()->Branches().size(), all);
  plot.OnMouseDown(&plot, Qt::LeftButton, Qt::ControlModifier, x, y);
  plot.OnMouseUp(&plot, Qt::LeftButton, Qt::ControlModifier, x, y);
  ASSERT_EQ(window.SelectedBranches().size(), 1u);
  ASSERT_EQ(window.ResiduePlot()->Branches().size(), 1u);
  const Analysis::TBranch& selected = window.ResiduePlot()->Branches()[0];
  EXPECT_EQ(selected.Period, 5);
  bool elliptic = false;
  for (const Analysis::TPeriodicOrbit& orbit : Analysis::BranchOrbitsAt(selected, alpha))
    elliptic = elliptic || orbit.Kind == Analysis::EOrbitKind::Elliptic;
  EXPECT_TRUE(elliptic);
  window.SelectBranchAt(x, y);
  EXPECT_TRUE(window.SelectedBranches().empty());
  EXPECT_EQ(window.ResiduePlot()->Branches().size(), all);
}

TEST(ParameterChartWindow, TheLatestFollowingWinsAndTheBoardStopsIt) {
  TJobBoard board;
  TParameterChartWindow window;
  window.SetBoard(&board);
  ShowChart(window, 1.2, 1.7);
  ASSERT_TRUE(WaitUntil([&] { return Settled(window); }));
  ASSERT_TRUE(window.FollowOrbits(5, 5));
  ASSERT_TRUE(window.FollowOrbits(4, 4));
  ASSERT_TRUE(WaitUntil([&] { return !window.Following(); }));
  ASSERT_FALSE(window.Branches().empty());
  EXPECT_EQ(window.BranchRequest().PeriodMin, 4);
  for (const Analysis::TBranch& branch : window.Branches()) EXPECT_EQ(branch.Period, 4);
  ASSERT_TRUE(WaitUntil([&] { return Settled(window); }));

  // The main window's Abort stops a following under way; what was shown stays.
  ASSERT_TRUE(window.FollowOrbits(1, 12));
  EXPECT_GE(board.Running(), 1);
  board.StopAll();
  EXPECT_FALSE(window.Following());
  EXPECT_TRUE(window.BranchState()->text().contains(QStringLiteral("stopped")));
  EXPECT_EQ(window.BranchRequest().PeriodMin, 4);
}

TEST(ParameterChartWindow, BoundedAreaUnderTheChartFollowsItsAngles) {
  TJobBoard board;
  TParameterChartWindow window;
  window.SetBoard(&board);
  ShowChart(window, 1.0, 2.0);
  Analysis::TFieldRequest field;  // a few starts and steps
  field.Width = field.Height = 24;
  field.Steps = 60;
  window.SetAreaField(field);
  EXPECT_FALSE(window.ComputingArea());  // not shown: nothing is computed
  ASSERT_TRUE(WaitUntil([&] { return Settled(window); }));

  // Alt+A shows it under the chart, on the chart's width.
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_A, Qt::AltModifier);
  ASSERT_TRUE(WaitUntil([&] { return window.AreaShown(); }));  // a mnemonic clicks animated
  ASSERT_TRUE(window.AreaPlot()->isVisible());
  ASSERT_TRUE(WaitUntil([&] { return window.AreaComplete() && Settled(window); }));
  TVisualizationControl2D& plot = *window.Plot();
  const TAreaPlot& area = *window.AreaPlot();
  EXPECT_EQ(area.width(), plot.width());
  EXPECT_EQ(area.mapTo(&window, QPoint()).x(), plot.mapTo(&window, QPoint()).x());
  EXPECT_GT(area.mapTo(&window, QPoint()).y(), plot.mapTo(&window, QPoint()).y());
  // One angle per four pixels over the chart's α range, each the engine's bounded area.
  EXPECT_EQ(area.AngleFrom(), double(plot.XMin));
  EXPECT_EQ(area.AngleTo(), double(plot.XMax));
  ASSERT_EQ(area.Angles().size(), std::size_t((plot.width() + 3) / 4));
  for (const std::size_t k : {std::size_t(0), area.Angles().size() / 2, area.Angles().size() - 1}) {
    const double alpha = area.Angles()[k];
    EXPECT_GT(alpha, area.AngleFrom());
    EXPECT_LT(alpha, area.AngleTo());
    Analysis::TFieldRequest at = field;
    at.Alpha = alpha;
    EXPECT_EQ(area.Areas()[k], Analysis::BoundedArea(at)->Area) << alpha;
  }

  // Zoomed in α, the curve follows; the board's Abort stops it; unchecked, it goes.
  plot.SetView(1.2L, 1.4L, plot.YMin, plot.YMax);
  plot.OnEndMove(&plot);
  ASSERT_TRUE(WaitUntil([&] { return window.AreaComplete() && Settled(window); }));
  EXPECT_EQ(area.AngleFrom(), 1.2);
  EXPECT_GT(area.Angles().front(), 1.2);
  EXPECT_LT(area.Angles().back(), 1.4);
  plot.SetView(1.0L, 1.6L, plot.YMin, plot.YMax);
  plot.OnEndMove(&plot);
  EXPECT_TRUE(window.ComputingArea());
  board.StopAll();
  EXPECT_FALSE(window.ComputingArea());
  EXPECT_TRUE(area.Note().contains(QStringLiteral("stopped")));
  window.ShowArea(false);
  EXPECT_FALSE(window.AreaToggle()->isChecked());
  EXPECT_FALSE(area.isVisible());
}

TEST(ParameterChartWindow, PeriodsAreNOrMinMax) {
  struct TCase {
    const char* Text;
    int Min, Max;  // 0: refused
  };
  for (const TCase& c : {TCase{"1:12", 1, 12}, TCase{" 5 ", 5, 5}, TCase{"3 : 7", 3, 7},
                         TCase{"0:3", 0, 0}, TCase{"7:3", 0, 0}, TCase{"1:25", 0, 0},
                         TCase{"", 0, 0}, TCase{"a", 0, 0}, TCase{"1:2:3", 0, 0}}) {
    int low = -1, high = -1;
    const QString error = TParameterChartWindow::ParsePeriods(QString::fromLatin1(c.Text), low, high);
    EXPECT_EQ(error.isEmpty(), c.Min != 0) << c.Text;
    if (c.Min != 0) {
      EXPECT_EQ(low, c.Min) << c.Text;
      EXPECT_EQ(high, c.Max) << c.Text;
    }
  }
}

TEST_F(MainWindow, ParameterChartFollowsTheAngleAndSetsIt) {
  Create();
  SettleStartUp();
  ASSERT_EQ(w().ParameterChartWindow(), nullptr);
  probe().aParameterChart->trigger();
  TParameterChartWindow* chart = w().ParameterChartWindow();
  ASSERT_NE(chart, nullptr);
  EXPECT_TRUE(chart->isVisible());
  EXPECT_EQ(chart->CurrentAngle(), GetAngle());
  w().CommitAngle(1.1);
  EXPECT_EQ(chart->CurrentAngle(), 1.1);
  SettleStartUp();
  chart->OnAngle(1.2);
  EXPECT_EQ(GetAngle(), 1.2);
  EXPECT_EQ(chart->CurrentAngle(), 1.2);
  SettleStartUp();
  chart->OnPickOrbit(1.3, 0.1, 0.05);
  EXPECT_EQ(GetAngle(), 1.3);
  ASSERT_EQ(probe().FPickedStarts.size(), 1u);
  EXPECT_EQ(probe().FPickedStarts[0].X, 0.1);
  EXPECT_EQ(probe().FPickedStarts[0].Y, 0.05);
  SettleStartUp();
  // Abort stops the chart window's computations too.
  ASSERT_TRUE(chart->FollowOrbits(1, 12));
  probe().aAbort->trigger();
  EXPECT_FALSE(chart->Following());
  EXPECT_FALSE(chart->Computing());
}
