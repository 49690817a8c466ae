// The main window at its default size (plot 1104 x 579), angle pi/2, "large" length 2000:
//  (a) start-up to the detailed picture on screen: construction, both grid workers, taking
//      their sets over, and the redraw with the large set that the EndMove timer makes (its
//      one-second wait left out);
//  (b) one drag step: the control's navigation (view shift, redraw of the small set, present)
//      as a mouse move with the left button held;
//  (c) the EndMove redraw of the large set alone, at length 2000 and at 8000 (about 35 million
//      points; the memory watchdog is stopped there, its box would wait for a click);
//  (d) Save and Export from the confirmed file dialog to the closed file: the frame copied or
//      the view rendered at 1920, 3840 or 10000 pixels wide, handed to the window's picture
//      writer as BMP or PNG, until its outcome is back; "gui_ms" is the part of it in which
//      the window does not answer (copying or rendering, and handing the picture over).
// Runs on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <memory>

#include "MainWindowProbe.h"
#include "OrbitGen.h"
#include "Startup.h"
#include "VisualizationControl2D.h"
#include "mainWin.h"

namespace {

using Clock = std::chrono::steady_clock;

void WaitForLargeSet(TfrmMain& Window) {
  while (!(TMainWindowProbe(Window).FHaveHighRes &&
           !TMainWindowProbe(Window).FLowRes.RealVectors.empty() && OrbitGenCount.load() == 0))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void Paint(TfrmMain& Window) {
  Window.EndMoveTimer();  // Redraw and Present with the large set
  QCoreApplication::processEvents();
}

void BM_StartUpToLargeSetOnScreen(benchmark::State& State) {
  double arrival = 0;
  for (auto _ : State) {
    const auto start = Clock::now();
    TfrmMain window;
    window.show();
    WaitForLargeSet(window);
    const auto arrived = Clock::now();
    Paint(window);
    const auto end = Clock::now();
    State.SetIterationTime(std::chrono::duration<double>(end - start).count());
    arrival += std::chrono::duration<double>(arrived - start).count();
    State.counters["points"] = double(TMainWindowProbe(window).FHighRes.RealVectors.size());
  }
  State.counters["arrival_s"] = arrival / double(State.iterations());
}
BENCHMARK(BM_StartUpToLargeSetOnScreen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

struct TSettledWindow {
  explicit TSettledWindow(int HighResLen = 2000) : Window(nullptr, HighResLen) {
    if (HighResLen > 2000) TMainWindowProbe(Window).MemUsage.stop();
    Window.show();
    WaitForLargeSet(Window);
    Paint(Window);
  }
  TfrmMain Window;
};

void SendDragMove(TVisualizationControl2D& Plot, QPoint Pos) {
  QMouseEvent event(QEvent::MouseMove, QPointF(Pos), Plot.mapToGlobal(QPointF(Pos)), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Plot, &event);
  QCoreApplication::processEvents();
}

void BM_DragStepSmallSet(benchmark::State& State) {
  TSettledWindow settled;
  TVisualizationControl2D& plot = *TMainWindowProbe(settled.Window).VisualizationControl2D1;
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(500, 300),
                    plot.mapToGlobal(QPointF(500, 300)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&plot, &press);
  int x = 500;
  for (auto _ : State) {
    x = x == 500 ? 501 : 500;
    SendDragMove(plot, QPoint(x, 300));
  }
  State.counters["points"] = double(TMainWindowProbe(settled.Window).FLowRes.RealVectors.size());
}
BENCHMARK(BM_DragStepSmallSet)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_EndMoveRedrawLargeSet(benchmark::State& State) {
  TSettledWindow settled(static_cast<int>(State.range(0)));
  for (auto _ : State) Paint(settled.Window);
  State.counters["points"] = double(TMainWindowProbe(settled.Window).FHighRes.RealVectors.size());
}
BENCHMARK(BM_EndMoveRedrawLargeSet)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// Fade of the detailed set at orbit length 2000: the colours halved and the picture drawn again,
// the time the window does not answer. Each fade halves the colours again, the same work.
void BM_FadeLargeSet(benchmark::State& State) {
  TSettledWindow settled;
  for (auto _ : State) {
    settled.Window.aFadeExecute();
    QCoreApplication::processEvents();
  }
  State.counters["points"] = double(TMainWindowProbe(settled.Window).FHighRes.RealVectors.size());
}
BENCHMARK(BM_FadeLargeSet)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Arguments: width (0: Save of the current frame) and format (0 BMP, 1 PNG).
void BM_SaveOrExportLargeSet(benchmark::State& State) {
  TSettledWindow settled;
  TVisualizationControl2D& plot = *TMainWindowProbe(settled.Window).VisualizationControl2D1;
  const int width = int(State.range(0));
  const QByteArray format = State.range(1) ? "PNG" : "BMP";
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("picture.") + QString::fromLatin1(format));
  qint64 bytes = 0;
  double guiSeconds = 0;
  for (auto _ : State) {
    const Clock::time_point start = Clock::now();
    {
      const QImage picture =
          width == 0 ? plot.CopyFrame()
                     : plot.RenderToBitmap(QSize(
                           width, int(std::nearbyint(width * plot.ViewHeight / plot.ViewWidth))));
      settled.Window.WritePictureFile(picture, file);
    }
    guiSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    while (settled.Window.PicturesBeingWritten())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    bytes = QFile(file).size();
  }
  State.counters["file_MiB"] = double(bytes) / (1 << 20);
  State.counters["gui_ms"] = 1e3 * guiSeconds / double(State.iterations());
}
BENCHMARK(BM_SaveOrExportLargeSet)
    ->ArgsProduct({{0, 1920, 3840, 10000}, {0, 1}})
    ->ArgNames({"width", "png"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  StartupModules();
  {
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  ShutdownModules();
  return 0;
}
