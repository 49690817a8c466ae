// The scene's computations as the Python module makes them, from C++: the FLI field 1000x527 at
// 1000 steps and the 1920x1080 picture at length 2000 (computed and drawn). bench/run_python.sh
// sets them beside the same calls from Python.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cmath>

#include "SceneOptions.h"
#include "SceneRender.h"

namespace {

constexpr double kAngle = 1.3284305254000605;  // cos α = 0.24

TScene MakeScene(const TSceneOptions& Options) {
  TScene scene;
  const QString error = ApplySceneOptions(Options, nullptr, scene);
  if (!error.isEmpty()) std::abort();
  return scene;
}

void FieldFromCpp(benchmark::State& state) {
  TSceneOptions o;
  o.Angle = kAngle;
  o.Width = 1000;
  o.Height = 527;
  o.SizeGiven = true;
  o.View = std::array<TKvR, 4>{-1.5L, 1.5L, -0.79L, 0.79L};
  o.Field = Analysis::EIndicator::Fli;
  o.Steps = 1000;
  const TScene scene = MakeScene(o);
  for (auto _ : state) {
    const Analysis::TFieldRequest request = SceneFieldRequest(scene, 0);
    Analysis::TField field;
    Analysis::ComputeField(request, field);
    benchmark::DoNotOptimize(field.Values.data());
  }
}
BENCHMARK(FieldFromCpp)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(3);

void RenderFromCpp(benchmark::State& state) {
  TSceneOptions o;
  o.Angle = kAngle;
  o.Seed = 7;
  o.Length = 2000;
  const TScene scene = MakeScene(o);  // 1920x1080, the default view fitted
  for (auto _ : state) {
    TSceneResults results;
    TSceneRunOptions run;
    run.OwnAngle = true;
    ComputeScene(scene, results, run);
    const QImage picture = DrawScene(scene, results, true);
    benchmark::DoNotOptimize(picture.constBits());
  }
}
BENCHMARK(RenderFromCpp)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
