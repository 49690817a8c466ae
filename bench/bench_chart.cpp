// How the map changes with the angle:
//  ChartRotation/T   the rotation-number chart over alpha in [0.1, 3.1] (across) and s in
//                    [-0.8, 0.8] along the line of symmetry (up), 1000 x 500 pixels, 1000 steps,
//                    on T threads; wall time, with the process's CPU time beside it
//  BoundedArea       the bounded starts of [-1.5, 1.5]^2 at 500 x 500 pixels, 1000 steps,
//                    cos(alpha) = 0.24, on all cores; the count as a counter
#include <benchmark/benchmark.h>

#include <cmath>

#include "ParameterChart.h"

namespace {

void ChartRotation(benchmark::State& state) {
  Analysis::TChartRequest request;
  request.Indicator = Analysis::EIndicator::Rotation;
  request.Steps = 1000;
  request.AngleMin = 0.1;
  request.AngleMax = 3.1;
  request.LineMin = -0.8;
  request.LineMax = 0.8;
  request.Width = 1000;
  request.Height = 500;
  request.Threads = int(state.range(0));
  for (auto _ : state) {
    Analysis::TField chart;
    Analysis::ComputeChart(request, chart);
    benchmark::DoNotOptimize(chart.Values.data());
  }
}
BENCHMARK(ChartRotation)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BoundedArea(benchmark::State& state) {
  Analysis::TFieldRequest request;
  request.Alpha = std::acos(0.24);
  request.Steps = 1000;
  request.Width = 500;
  request.Height = 500;
  long long count = 0;
  for (auto _ : state) count = Analysis::BoundedArea(request)->Count;
  state.counters["bounded"] = double(count);
}
BENCHMARK(BoundedArea)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
