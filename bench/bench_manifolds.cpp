// The manifolds of the hyperbolic period-5 orbit at cos α = 0.24, each branch 20 long (the
// manifolds dialog's default), over the window's default plot (1104 x 579):
//  (a) ManifoldPicture: their picture drawn for the default view and for a view 30 times
//      narrower about the orbit (the worker's part of a redraw, and all of render's);
//  (b) LayPicture: that picture laid over the frame, in place and stretched to a view a wheel
//      notch away (the GUI thread's part of a redraw while the manifolds are shown).
// Runs on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <memory>

#include "MainPicture.h"
#include "Manifolds.h"
#include "PlotMap.h"
#include "SceneLayers.h"

namespace {

constexpr int kWidth = 1104, kHeight = 579;
constexpr TKvR kX = -0.34438135257066631L, kY = -0.26960972105321466L;

const Analysis::TManifoldResult& Grown() {
  static const Analysis::TManifoldResult grown = [] {
    const TSceneManifolds manifolds{false, double(kX), double(kY), 5, 20, true, true};
    const MainPicture::TView view =
        MainPicture::FitView(MainPicture::DefaultView, QSize(kWidth, kHeight));
    return *GrowSceneManifolds(Analysis::TMap(1.3284304), manifolds,
                               ManifoldGap(manifolds, view, kWidth, 4e6), 4e6, 0, nullptr);
  }();
  return grown;
}

// The default view (Zoom 1) or one Zoom times narrower about the orbit's point.
MainPicture::TView View(double Zoom) {
  const MainPicture::TView v = MainPicture::FitView(MainPicture::DefaultView, QSize(kWidth, kHeight));
  if (Zoom == 1) return v;
  const TKvR w = (v[1] - v[0]) / Zoom / 2, h = (v[3] - v[2]) / Zoom / 2;
  return {kX - w, kX + w, kY - h, kY + h};
}

TPlotMap MapOf(const MainPicture::TView& V) {
  return TPlotMap(MakeViewState2D(V[0], V[1], V[2], V[3]), kWidth, kHeight);
}

void ManifoldPicture(benchmark::State& state) {
  const TPlotMap map = MapOf(View(state.range(0) == 0 ? 1 : 30));
  for (auto _ : state) {
    QImage picture = ManifoldLayerImage(map, Grown(), Qt::red, Qt::blue);
    benchmark::DoNotOptimize(picture.bits());
  }
}
BENCHMARK(ManifoldPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void LayPicture(benchmark::State& state) {
  const MainPicture::TView view = View(1);
  const TPlotMap map = MapOf(view);
  const QImage picture = ManifoldLayerImage(map, Grown(), Qt::red, Qt::blue);
  // A notch of the wheel: the frame's view 3 % narrower, the picture still of the one before.
  const TKvR dw = (view[1] - view[0]) * 0.015L, dh = (view[3] - view[2]) * 0.015L;
  const TPlotMap notch = MapOf({view[0] + dw, view[1] - dw, view[2] + dh, view[3] - dh});
  QImage frame(kWidth, kHeight, QImage::Format_RGB32);
  frame.fill(Qt::black);
  for (auto _ : state) {
    if (state.range(0) == 0)
      PaintImageLayer(frame, map, picture, view);
    else
      PaintImageLayer(frame, notch, picture, view);
    benchmark::DoNotOptimize(frame.bits());
  }
}
BENCHMARK(LayPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
