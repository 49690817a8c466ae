// The chart over (α, s) and the bounded area, against what the map's facts say they must be:
// the rotation number α/2π next to O, p/q inside an island chain, the field's own values for
// the same starts, and the bounded starts counted from the escape field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <vector>

#include "Indicators.h"
#include "ParameterChart.h"
#include "PeriodicOrbits.h"

using namespace Analysis;

namespace {

float At(const TField& Chart, int Column, int Row) {
  return Chart.Values[static_cast<std::size_t>(Row) * Chart.Width + Column];
}

}  // namespace

TEST(ParameterChart, RotationNumberNextToOIsAlphaOver2Pi) {
  // Twelve angles across (0.1, 3.0); s = ±1e-4 about O, where the twist adds O(s²).
  TChartRequest request;
  request.AngleMin = 0.1;
  request.AngleMax = 3.0;
  request.LineMin = -2e-4;
  request.LineMax = 2e-4;
  request.Width = 12;
  request.Height = 2;
  TField chart;
  ASSERT_TRUE(ComputeChart(request, chart));
  ASSERT_EQ(chart.Width, 12);
  ASSERT_EQ(chart.Height, 2);
  for (int j = 0; j < chart.Width; ++j) {
    const double alpha = ChartAngle(request, j);
    SCOPED_TRACE(alpha);
    EXPECT_NEAR(alpha, 0.1 + (j + 0.5) * 2.9 / 12, 1e-15);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(At(chart, j, i), alpha / (2 * std::numbers::pi), 1e-6);
  }
}

TEST(ParameterChart, RotationNumberIsOneFifthInsideThePeriod5Islands) {
  // A single column at cos α ≈ 0.24; the rows about the elliptic period-5 orbit's point on the
  // line of symmetry, well inside its island.
  TChartRequest request;
  request.AngleMin = std::acos(0.24) - 1e-3;
  request.AngleMax = std::acos(0.24) + 1e-3;
  request.Width = 1;
  const double alpha = ChartAngle(request, 0);
  const TMap map(alpha);
  TOrbitSearch search;
  search.PeriodMin = search.PeriodMax = 5;
  const TOrbitSearchResult found = FindSymmetricOrbits(map, search);
  std::vector<double> onLine;  // s of the elliptic orbit's points on the line
  const double hc = std::cos(alpha / 2), hs = std::sin(alpha / 2);
  for (const TPeriodicOrbit& orbit : found.Orbits)
    if (orbit.Kind == EOrbitKind::Elliptic && orbit.RotationQ == 5)
      for (const TPoint& p : orbit.Points)
        if (std::fabs(double(p.Y) * hc - double(p.X) * hs) < 1e-12)
          onLine.push_back(double(p.X) * hc + double(p.Y) * hs);
  ASSERT_FALSE(onLine.empty());
  for (double s : onLine) {
    SCOPED_TRACE(s);
    request.LineMin = s - 3e-3;
    request.LineMax = s + 3e-3;
    request.Height = 3;  // rows at s + 2e-3, s, s − 2e-3
    request.Steps = 2000;
    TField chart;
    ASSERT_TRUE(ComputeChart(request, chart));
    for (int i = 0; i < 3; ++i) {
      // The chart holds floats: 1/5 rounded to float. The value it was rounded from (the
      // same start's indicator in double) is 1/5 to 1e-9.
      EXPECT_EQ(At(chart, 0, i), 0.2f) << "row " << i;
      const TChartStart p = ChartStart(alpha, ChartLine(request, i));
      EXPECT_NEAR(ComputeIndicator(EIndicator::Rotation, alpha, request.Steps, p.X, p.Y), 0.2,
                  1e-9)
          << "row " << i;
    }
  }
}

TEST(ParameterChart, PixelsAreTheFieldsValuesOfTheirStartsWhateverTheThreads) {
  for (EIndicator indicator : {EIndicator::Rotation, EIndicator::Fli, EIndicator::Megno,
                               EIndicator::Digits, EIndicator::Escape}) {
    SCOPED_TRACE(IndicatorName(indicator));
    TChartRequest request;
    request.Indicator = indicator;
    request.Steps = 300;
    request.AngleMin = 0.5;
    request.AngleMax = 2.5;
    request.LineMin = -1.2;  // escaping orbits at both ends, for NaN and escape times
    request.LineMax = 1.6;
    request.Width = 9;
    request.Height = 7;
    request.Threads = 1;
    TField one, two;
    ASSERT_TRUE(ComputeChart(request, one));
    request.Threads = 2;
    ASSERT_TRUE(ComputeChart(request, two));
    ASSERT_EQ(one.Values.size(), 63u);
    EXPECT_EQ(std::memcmp(one.Values.data(), two.Values.data(), one.Values.size() * 4), 0);
    int undefined = 0;
    for (int j = 0; j < 9; ++j)
      for (int i = 0; i < 7; ++i) {
        const double alpha = ChartAngle(request, j);
        const TKvR s = ChartLine(request, i);
        EXPECT_DOUBLE_EQ(double(s), 1.6 - (i + 0.5) * 0.4);
        // The start on the line of symmetry, at distance |s| from O.
        const TChartStart p = ChartStart(alpha, s);
        EXPECT_NEAR(std::hypot(p.X, p.Y), std::fabs(double(s)), 1e-15);
        EXPECT_NEAR(p.Y * std::cos(alpha / 2) - p.X * std::sin(alpha / 2), 0, 1e-15);
        const float expected =
            static_cast<float>(ComputeIndicator(indicator, alpha, request.Steps, p.X, p.Y));
        const float value = At(one, j, i);
        undefined += std::isnan(value);
        if (std::isnan(expected))
          EXPECT_TRUE(std::isnan(value)) << j << "," << i;
        else
          EXPECT_EQ(value, expected) << j << "," << i;
      }
    EXPECT_GT(undefined, 0);
    EXPECT_LT(undefined, 63);
  }
}

TEST(ParameterChart, AStopEndsItAndTheReducedChartIsAChartOfItsSize) {
  TChartRequest request;
  request.AngleMin = 1;
  request.AngleMax = 2;
  request.LineMin = -0.5;
  request.LineMax = 0.5;
  request.Width = 10;
  request.Height = 7;
  const std::atomic<bool> stop{true};
  TField chart;
  long progressCalls = 0;
  EXPECT_FALSE(ComputeChart(request, chart, &stop, [&](long, long) { ++progressCalls; }));
  EXPECT_EQ(progressCalls, 0);
  EXPECT_EQ(chart.Values.size(), 70u);

  // Progress comes from the computing threads.
  std::mutex lock;
  long last = 0, all = 0, calls = 0;
  ASSERT_TRUE(ComputeChart(request, chart, nullptr, [&](long done, long of) {
    const std::lock_guard guard(lock);
    ++calls;
    last = std::max(last, done);
    all = of;
  }));
  EXPECT_EQ(calls, 10);
  EXPECT_EQ(last, 10);
  EXPECT_EQ(all, 10);

  const TChartRequest reduced = ReducedChart(request, 4);
  EXPECT_EQ(reduced.Width, 3);
  EXPECT_EQ(reduced.Height, 2);
  TField small;
  ASSERT_TRUE(ComputeChart(reduced, small));
  // Its column 0 is the angle of the centre of the first quarter... of its own size.
  EXPECT_DOUBLE_EQ(ChartAngle(reduced, 0), 1 + 0.5 / 3);
  EXPECT_EQ(At(small, 0, 0),
            float(ComputeIndicator(EIndicator::Rotation, ChartAngle(reduced, 0), 1000,
                                   ChartStart(ChartAngle(reduced, 0), ChartLine(reduced, 0)).X,
                                   ChartStart(ChartAngle(reduced, 0), ChartLine(reduced, 0)).Y)));
  TField empty;
  request.Width = 0;
  EXPECT_TRUE(ComputeChart(request, empty));
  EXPECT_TRUE(empty.Values.empty());
}

TEST(BoundedArea, CountsTheStartsThatNeverEscapeAndConvergesAsThePixelsHalve) {
  // The pixels of the escape field that stay bounded, times the pixel's area.
  for (double cosAlpha : {0.24, -0.2, 0.8}) {
    SCOPED_TRACE(cosAlpha);
    TFieldRequest request;
    request.Alpha = std::acos(cosAlpha);
    request.Steps = 500;
    request.Width = 40;
    request.Height = 30;
    request.XMin = -1.5L;
    request.XMax = 1.5L;
    request.YMin = -1.0L;
    request.YMax = 2.0L;
    const std::optional<TBoundedArea> area = BoundedArea(request);
    ASSERT_TRUE(area);
    request.Indicator = EIndicator::Escape;
    TField field;
    ASSERT_TRUE(ComputeField(request, field));
    long long count = 0;
    for (float v : field.Values) count += std::isnan(v);
    EXPECT_EQ(area->Count, count);
    EXPECT_GT(count, 0);
    EXPECT_LT(count, 1200);
    EXPECT_EQ(area->Area, double(count * (3.0L / 40) * (3.0L / 30)));
    EXPECT_EQ(area->Share, double(count) / 1200);
    EXPECT_EQ(area->Angle, request.Alpha);

    // Doubling the pixels: the estimates settle.
    std::vector<double> areas;
    for (int side : {50, 100, 200, 400}) {
      request.Width = request.Height = side;
      areas.push_back(BoundedArea(request)->Area);
    }
    const double first = std::fabs(areas[1] - areas[0]), last = std::fabs(areas[3] - areas[2]);
    EXPECT_LT(last, first);
    EXPECT_LT(last, 0.02 * areas[3]);
  }
  const std::atomic<bool> stop{true};
  TFieldRequest request;
  request.Width = request.Height = 10;
  EXPECT_FALSE(BoundedArea(request, &stop));
}
