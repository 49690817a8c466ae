/*
 * Charts an indicator with one angle per column and one place on the symmetry line per row, and
 * separately measures the bounded part of a field. Threads claim columns from a shared counter and
 * pass each one to ComputeIndicators as a single batch, because a batch has one angle.
 */
#include "ParameterChart.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "PeriodicOrbits.h"
#include "Workers.h"

namespace Analysis {

double ChartAngle(const TChartRequest& Request, int Column) {
  // Width must be positive here; ComputeChart returns early otherwise. For angles 0 to 1 and Width
  // 4 the step is 0.25, so column 0 lies at 0.125 and column 3 at 0.875.
  const TKvR step = (static_cast<TKvR>(Request.AngleMax) - Request.AngleMin) / Request.Width;
  return static_cast<double>(Request.AngleMin + (Column + 0.5L) * step);
}

TKvR ChartLine(const TChartRequest& Request, int Row) {
  const TKvR step = (static_cast<TKvR>(Request.LineMax) - Request.LineMin) / Request.Height;
  return Request.LineMax - (Row + 0.5L) * step;
}

TChartStart ChartStart(double Alpha, TKvR S) {
  const TPoint p = PointOnLine(TMap(Alpha), S);
  return {static_cast<double>(p.X), static_cast<double>(p.Y)};
}

bool ComputeChart(const TChartRequest& Request, TField& Chart, const std::atomic<bool>* Stop,
                  const std::function<void(long Done, long All)>& Progress) {
  const int width = std::max(Request.Width, 0), height = std::max(Request.Height, 0);
  Chart.Width = width;
  Chart.Height = height;
  // Filling with NaN first makes columns that a stop leaves undone read as undefined.
  Chart.Values.assign(static_cast<std::size_t>(width) * height,
                      std::numeric_limits<float>::quiet_NaN());
  if (width == 0 || height == 0) return true;
  const auto stopped = [Stop] { return Stop && Stop->load(std::memory_order_relaxed); };
  // The line parameters do not depend on the angle, so they are computed once and only read by the
  // threads.
  std::vector<TKvR> lines(static_cast<std::size_t>(height));
  for (int i = 0; i < height; ++i) lines[static_cast<std::size_t>(i)] = ChartLine(Request, i);
  const int threads = Request.Threads > 0 ? Request.Threads : CoreCount();
  std::atomic<int> nextColumn{0};
  std::atomic<long> done{0};
  RunOnThreads(std::clamp(threads, 1, width), [&](int) {
    std::vector<double> x(static_cast<std::size_t>(height)), y(x.size()), out(x.size());
    for (;;) {
      if (stopped()) return;
      // Each index is handed out once, so threads write disjoint elements of Values and need no
      // lock.
      const int j = nextColumn.fetch_add(1);
      if (j >= width) return;
      const double alpha = ChartAngle(Request, j);
      const TMap map(alpha);
      for (std::size_t i = 0; i < x.size(); ++i) {
        const TPoint p = PointOnLine(map, lines[i]);
        x[i] = static_cast<double>(p.X);
        y[i] = static_cast<double>(p.Y);
      }
      ComputeIndicators(Request.Indicator, alpha, Request.Steps, x.data(), y.data(), out.data(),
                        x.size(), EIndicatorVectors::Widest, Stop);
      if (stopped()) return;  // the column's values are incomplete
      for (std::size_t i = 0; i < x.size(); ++i)
        Chart.Values[i * static_cast<std::size_t>(width) + static_cast<std::size_t>(j)] =
            static_cast<float>(out[i]);
      // Columns can finish out of order, hence a counter apart from nextColumn. Progress may run
      // on several threads at once, so it must tolerate concurrent calls.
      const long d = done.fetch_add(1) + 1;
      if (Progress) Progress(d, width);
    }
  });
  return !stopped();
}

TChartRequest ReducedChart(const TChartRequest& Request, int Factor) {
  TChartRequest reduced = Request;
  const int f = std::max(Factor, 1);
  // Rounds up, so a non-empty chart never shrinks to nothing: width 10 with factor 4 gives 13 / 4
  // = 3.
  reduced.Width = (std::max(Request.Width, 0) + f - 1) / f;
  reduced.Height = (std::max(Request.Height, 0) + f - 1) / f;
  return reduced;
}

std::optional<TBoundedArea> BoundedArea(const TFieldRequest& Request,
                                        const std::atomic<bool>* Stop,
                                        const std::function<void(long Done, long All)>& Progress) {
  TFieldRequest request = Request;
  request.Indicator = EIndicator::Escape;
  TField field;
  if (!ComputeField(request, field, Stop, {}, Progress)) return std::nullopt;
  TBoundedArea area;
  area.Angle = Request.Alpha;
  // In the escape field NaN marks a start that never escaped, so here NaN is what gets counted.
  area.Count = std::count_if(field.Values.begin(), field.Values.end(),
                             [](float v) { return std::isnan(v); });
  // A 3 × 3 view on 300 × 300 pixels has pixel area 1e-4, so a count of 5000 gives area 0.5.
  const TKvR pixel = (Request.XMax - Request.XMin) / field.Width *
                     ((Request.YMax - Request.YMin) / field.Height);
  area.Area = static_cast<double>(area.Count * pixel);
  const double pixels = static_cast<double>(field.Width) * field.Height;
  area.Share = pixels > 0 ? static_cast<double>(area.Count) / pixels : 0;
  return area;
}

}  // namespace Analysis
