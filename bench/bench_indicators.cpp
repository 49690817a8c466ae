// The analysis layer's pictures and curves:
//  FliField            the FLI field of [-1.5, 1.5] x [-0.79, 0.79] at 1000 x 527 pixels, 1000
//                      steps, cos(alpha) = 0.24, coarse to fine on all cores (bench/fli_numpy.py
//                      computes the same field with NumPy; bench/run_fli_peer.sh runs both)
//  UnstableManifoldsOfH  both unstable branches of H, arc length 200 each, at alpha = pi/2 and
//                      at cos(alpha) = 0.24: the points grown and the largest gap between
//                      neighbours as counters
//  FieldFirstPass      the window's indicator map: from the request to its first, blocky pass
//                      (stride 16) for a plot of 1104 x 579 pixels, FLI at 1000 steps, on all
//                      cores (the rest of the computation is stopped there)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "Indicators.h"
#include "Manifolds.h"
#include "PeriodicOrbits.h"

namespace {

const double kAngles[] = {std::numbers::pi / 2, std::acos(0.24)};

void FieldFirstPass(benchmark::State& state) {
  Analysis::TFieldRequest request;
  request.Indicator = Analysis::EIndicator::Fli;
  request.Alpha = std::numbers::pi / 2;
  request.Steps = 1000;
  request.Width = 1104;
  request.Height = 579;
  request.XMin = -1.5L;
  request.XMax = 1.5L;
  request.YMin = -0.7867L;
  request.YMax = 0.7867L;
  for (auto _ : state) {
    Analysis::TField field;
    std::atomic<bool> stop{false};
    Analysis::ComputeField(request, field, &stop, [&stop](int) { stop = true; });
    benchmark::DoNotOptimize(field.Values.data());
  }
}
BENCHMARK(FieldFirstPass)->Unit(benchmark::kMillisecond)->UseRealTime();

void FliField(benchmark::State& state) {
  Analysis::TFieldRequest request;
  request.Indicator = Analysis::EIndicator::Fli;
  request.Alpha = std::acos(0.24);
  request.Steps = 1000;
  request.Width = 1000;
  request.Height = 527;
  request.XMin = -1.5L;
  request.XMax = 1.5L;
  request.YMin = -0.79L;
  request.YMax = 0.79L;
  long bounded = 0;
  for (auto _ : state) {
    Analysis::TField field;
    Analysis::ComputeField(request, field);
    bounded = std::count_if(field.Values.begin(), field.Values.end(),
                            [](float v) { return !std::isnan(v); });
    benchmark::DoNotOptimize(field.Values.data());
  }
  state.counters["bounded"] = double(bounded);
  state.counters["pixels/s"] =
      benchmark::Counter(double(request.Width) * request.Height, benchmark::Counter::kIsRate);
}
BENCHMARK(FliField)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void UnstableManifoldsOfH(benchmark::State& state) {
  const Analysis::TMap map(kAngles[state.range(0)]);
  Analysis::TPeriodicOrbit h;
  for (const Analysis::TPeriodicOrbit& orbit : Analysis::FixedPoints(map))
    if (orbit.Points[0].X != 0) h = orbit;
  Analysis::TManifoldRequest request;
  request.Params.ArcLength = 200;
  request.Stable = false;
  long points = 0;
  double gap = 0;
  for (auto _ : state) {
    const Analysis::TManifoldResult result = Analysis::GrowManifolds(map, h, request);
    if (!result.Ok) state.SkipWithError(result.Reason.c_str());
    points = 0;
    gap = 0;
    for (const Analysis::TManifoldBranch& branch : result.Branches) {
      points += long(branch.Points.size());
      gap = std::max(gap, double(branch.LargestGap));
    }
  }
  state.SetLabel(state.range(0) == 0 ? "alpha = pi/2" : "cos alpha = 0.24");
  state.counters["points"] = double(points);
  state.counters["largest_gap"] = gap;
}
BENCHMARK(UnstableManifoldsOfH)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
