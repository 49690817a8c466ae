// The plot control's coloured point path against a literal baseline, side by side in one
// run, on the "large" set at alpha = pi/2 (orbit length 2000) computed by the grid worker:
//  (a) Redraw of a 1104 x 579 frame (times the screen's pixel ratio, QT_SCALE_FACTOR) holding
//      one diColoredPointSet job with that set; the baseline paints the same frame on one
//      thread, converting every point with the control's literal extended-precision
//      WorldToPixelX / WorldToPixelY; the control's path also on one thread, and with the
//      points always split over threads by bands of rows;
//  (b) RenderToBitmap at 10000 pixels wide: time and peak memory;
//  (c) Redraw of a 400 x 400 control holding only the coordinate axes (default styles,
//      spacing 1, labels on) at view [-2e6, 2e6]^2: the cost of ticks and labels when
//      the view holds millions of them;
//  (d) the same on a 1104 x 579 control at view [-1.2e29, 1.2e29] x [-6.3e28, 6.3e28], far
//      beyond where adding the spacing changes a value.
// A summary follows Google Benchmark's table; it also says whether both frames are
// pixel-identical.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "DrawJobs.h"
#include "FloatingPoint.h"
#include "HenonMap.h"
#include "OrbitGen.h"
#include "PointRasterizer.h"
#include "Random.h"
#include "VisualizationControl2D.h"

namespace {

constexpr int kLength = 2000;
constexpr int kWidth = 1104, kHeight = 579;
constexpr int kExportWidth = 10000;

TKvSet LargeSet;
std::unique_ptr<TVisualizationControl2D> Control;

struct {
  double FastSeconds = 0, OneThreadSeconds = 0, BaselineSeconds = 0, RenderSeconds = 0;
  double WideAxesSeconds = 0, HugeAxesSeconds = 0;
  bool Identical = false;
  long RssBeforeKiB = 0, PeakRssBeforeKiB = 0, PeakRssAfterKiB = 0;
  QSize ExportSize;
} Figures;

void KeepBest(double& Best, double Seconds) {
  if (Best == 0 || Seconds < Best) Best = Seconds;
}

long CurrentRssKiB() {
  long Pages = 0, Resident = 0;
  if (FILE* F = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(F, "%ld %ld", &Pages, &Resident) != 2) Resident = 0;
    std::fclose(F);
  }
  return Resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The resident high-water mark (VmHWM), which ResetPeakRss sets back to the current size.
long PeakRssKiB() {
  long KiB = 0;
  if (FILE* F = std::fopen("/proc/self/status", "r")) {
    char Line[256];
    while (std::fgets(Line, sizeof Line, F))
      if (std::sscanf(Line, "VmHWM: %ld", &KiB) == 1) break;
    std::fclose(F);
  }
  return KiB;
}

void ResetPeakRss() {
  if (FILE* F = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", F);
    std::fclose(F);
  }
}

void ComputeLargeSet() {
  std::mutex Lock;
  std::condition_variable Delivered;
  TOrbitGen* Done = nullptr;
  auto Sink = [&](int Msg, std::uintptr_t WParam, std::intptr_t) {
    if (Msg != WM_ORBITSCOMPUTED) return;
    std::lock_guard<std::mutex> Hold(Lock);
    Done = reinterpret_cast<TOrbitGen*>(WParam);
    Delivered.notify_all();
  };
  auto* Gen = new TOrbitGen(Sink, kLength, u"large");
  std::unique_lock<std::mutex> Hold(Lock);
  Delivered.wait(Hold, [&] { return Done != nullptr; });
  Hold.unlock();
  LargeSet.Name = Gen->Points().Name;
  LargeSet.RealVectors = std::move(Gen->Points().RealVectors);
  delete Gen;
}

// The literal path: every point through the control's public conversions, one thread.
void BaselineRedraw(TVisualizationControl2D& C, QImage& Frame) {
  Frame.fill(0xFF000000u | ColorToPixel(C.BgColor));
  const TKvRealVectorList& Points = LargeSet.RealVectors;
  const TKvRealVectorList::Record* Records = Points.Records();
  const int W = Frame.width(), H = Frame.height();
  for (std::size_t I = 0; I < Points.size(); ++I) {
    TKvR X, Y, Colour;
    if (TKvRealVectorList::IsCompactRecord(Records[I])) {
      X = Records[I].v[0];
      Y = Records[I].v[1];
      Colour = Records[I].v[2];
    } else {
      const TKvRArray P = Points.Get(I);
      if (P.size() < 3) continue;
      X = P[0];
      Y = P[1];
      Colour = P[2];
    }
    const int PX = C.WorldToPixelX(X), PY = C.WorldToPixelY(Y);
    if (PX < 0 || PX >= W || PY < 0 || PY >= H) continue;
    reinterpret_cast<std::uint32_t*>(Frame.scanLine(PY))[PX] =
        0xFF000000u | ColorToPixel(static_cast<TColor>(std::llrint(Colour)) & 0xFFFFFFu);
  }
}

void BM_Redraw_Baseline(benchmark::State& State) {
  QImage Frame(kWidth, kHeight, QImage::Format_RGB32);
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    BaselineRedraw(*Control, Frame);
    const double Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    State.SetIterationTime(Seconds);
    KeepBest(Figures.BaselineSeconds, Seconds);
  }
  Control->Redraw();
  Figures.Identical = Frame == Control->Frame();
}

void BM_Redraw_Control(benchmark::State& State) {
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    Control->Redraw();
    const double Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    State.SetIterationTime(Seconds);
    KeepBest(Figures.FastSeconds, Seconds);
  }
}

void BM_Redraw_Control_OneThread(benchmark::State& State) {
  SetRasterizerThreads(1);
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    Control->Redraw();
    const double Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    State.SetIterationTime(Seconds);
    KeepBest(Figures.OneThreadSeconds, Seconds);
  }
  SetRasterizerThreads(0);
}

void BM_RenderToBitmap_10000(benchmark::State& State) {
  const int Height = int(std::nearbyint(static_cast<long double>(kExportWidth) *
                                        Control->ViewHeight / Control->ViewWidth));
  Figures.ExportSize = QSize(kExportWidth, Height);
  ResetPeakRss();
  Figures.PeakRssBeforeKiB = PeakRssKiB();
  Figures.RssBeforeKiB = CurrentRssKiB();
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    QImage Bitmap = Control->RenderToBitmap(Figures.ExportSize);
    const double Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    benchmark::DoNotOptimize(Bitmap.constBits());
    State.SetIterationTime(Seconds);
    KeepBest(Figures.RenderSeconds, Seconds);
  }
  Figures.PeakRssAfterKiB = PeakRssKiB();
}

// A control holding only the coordinate axes, its size and view set by the caller.
void RedrawAxes(benchmark::State& state, QSize size, TKvR xMax, TKvR yMax, double& best) {
  TVisualizationControl2D axes;
  axes.resize(size);
  axes.show();
  axes.SetView(-xMax, xMax, -yMax, yMax);
  TDrawJob2D job{};
  job.Kind = diAxes;
  axes.AddJob(job, 0);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    axes.Redraw();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    KeepBest(best, seconds);
  }
}

void BM_Redraw_WideAxes(benchmark::State& State) {
  RedrawAxes(State, QSize(400, 400), 2e6L, 2e6L, Figures.WideAxesSeconds);
}

void BM_Redraw_HugeAxes(benchmark::State& State) {
  RedrawAxes(State, QSize(kWidth, kHeight), 1.2e29L, 6.3e28L, Figures.HugeAxesSeconds);
}

}  // namespace

BENCHMARK(BM_Redraw_Baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Redraw_Control)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
// The split by bands of rows, whatever the frame's size (no buffers per thread).
void BM_Redraw_Control_Bands(benchmark::State& State) {
  SetRasterizerThreads(0, 0);
  for (auto _ : State) {
    const auto Start = std::chrono::steady_clock::now();
    Control->Redraw();
    State.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
  }
  SetRasterizerThreads(0);
}
BENCHMARK(BM_Redraw_Control_Bands)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Redraw_Control_OneThread)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK(BM_RenderToBitmap_10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Redraw_WideAxes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Redraw_HugeAxes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication App(argc, argv);
  SetFloatingPointState();
  SetAngle(1.5707963267948966);
  StartupDrawJobs();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  RandomSeed(1);
  ComputeLargeSet();
  Control = std::make_unique<TVisualizationControl2D>();
  Control->resize(kWidth, kHeight);
  Control->show();
  Control->SetView(-1.5L, 1.5L, -1.5L, 1.5L);
  Control->FitAspect(false);
  Control->OnPointSetRequest = [](const QString&, PKvSet& P) { P = &LargeSet; };
  TDrawJob2D Job{};
  Job.Name = QStringLiteral("henon");
  Job.Kind = diColoredPointSet;
  Control->AddJob(Job, 0);

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nLarge set at alpha = pi/2, orbit length %d: %zu points; frame %d x %d\n", kLength,
              LargeSet.RealVectors.size(), kWidth, kHeight);
  if (Figures.FastSeconds > 0 && Figures.BaselineSeconds > 0)
    std::printf(
        "(a) Redraw: literal baseline %.1f ms, control %.1f ms, speed-up %.1fx (target >= 3x,"
        " aim < 60 ms); frames pixel-identical: %s\n",
        Figures.BaselineSeconds * 1e3, Figures.FastSeconds * 1e3,
        Figures.BaselineSeconds / Figures.FastSeconds, Figures.Identical ? "yes" : "NO");
  if (Figures.OneThreadSeconds > 0)
    std::printf("    the control's path on one thread: %.1f ms (%.1fx the baseline)\n",
                Figures.OneThreadSeconds * 1e3, Figures.BaselineSeconds / Figures.OneThreadSeconds);
  if (Figures.RenderSeconds > 0)
    std::printf(
        "(b) RenderToBitmap %d x %d: %.0f ms; resident before %.0f MiB (the set and the"
        " program), peak during the export %.0f MiB: +%.0f MiB (the bitmap is %.0f MiB)\n",
        Figures.ExportSize.width(), Figures.ExportSize.height(), Figures.RenderSeconds * 1e3,
        Figures.RssBeforeKiB / 1024.0,
        std::max(Figures.PeakRssAfterKiB, Figures.PeakRssBeforeKiB) / 1024.0,
        (std::max(Figures.PeakRssAfterKiB, Figures.RssBeforeKiB) - Figures.RssBeforeKiB) / 1024.0,
        4.0 * Figures.ExportSize.width() * Figures.ExportSize.height() / (1 << 20));
  if (Figures.WideAxesSeconds > 0)
    std::printf("(c) Redraw of the axes alone at [-2e6, 2e6]^2 on 400 x 400: %.1f ms\n",
                Figures.WideAxesSeconds * 1e3);
  if (Figures.HugeAxesSeconds > 0)
    std::printf(
        "(d) Redraw of the axes alone at [-1.2e29, 1.2e29] x [-6.3e28, 6.3e28] on %d x %d:"
        " %.1f ms\n",
        kWidth, kHeight, Figures.HugeAxesSeconds * 1e3);
  Control.reset();
  ShutdownDrawJobs();
  return 0;
}
