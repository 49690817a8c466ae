// Analysis → Parameter chart: its window computes the chart of its plot's view coarse to fine
// with the engine's values, follows the main window's angle, and a click sets the angle (with
// Shift, picks the orbit from the line of symmetry).
#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <cstring>

#include "MainWindowFixture.h"
#include "ParameterChart.h"
#include "ParameterChartWindow.h"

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
}
