// How long the main window stops answering while a deep picture is computed and handed over:
// the window with its start-up sets, a small view (a fortieth of the default one, at its
// default frame size), then "Ultra high res at local view" at orbit length 200000 (streamed
// into the view, as no stored set of that length fits). A 10 ms timer of the GUI thread
// records the longest gap between its ticks from the request until the deep picture is on
// screen, and the longest in the last second, which holds the picture's hand-over and redraw;
// the peak resident memory is read at the end. A gap above 100 ms is a pause a user notices.
// On a busy machine the gaps during the computation are the scheduler's as much as the
// window's. Prints one line of figures, with the machine's load.
// Usage: probe_deep_gui [length]   (runs on Qt's offscreen platform)
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "DeepView.h"
#include "Dialogs.h"
#include "MainWindowProbe.h"
#include "OrbitGen.h"
#include "Startup.h"
#include "VisualizationControl2D.h"
#include "mainWin.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const int length = argc > 1 ? std::atoi(argv[1]) : 200000;
  StartupModules();
  int status = 0;
  {
    QApplication application(argc, argv);
    TfrmMain window;
    window.show();
    TMainWindowProbe probe(window);
    while (!(probe.FHaveHighRes && OrbitGenCount.load() == 0))
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    probe.VisualizationControl2D1->SetView(-0.0375L, 0.0375L, -0.02L, 0.02L);
    QCoreApplication::processEvents();

    QElapsedTimer clock, sinceTick;
    qint64 longest = 0, ticks = 0, longestAt = 0;  // ms from the request to its end
    std::vector<std::pair<qint64, qint64>> gaps;   // (end, length) in ms
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      const qint64 gap = sinceTick.restart();
      gaps.emplace_back(clock.elapsed(), gap);
      if (gap > longest) {
        longest = gap;
        longestAt = clock.elapsed();
      }
      ++ticks;
    });
    AnswerInputBox(QString::number(length));
    clock.start();
    sinceTick.start();
    timer.start();
    probe.aZoom->trigger();  // returns once the input box is answered
    bool started = false;
    while (clock.elapsed() < 600000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      started |= probe.FDeepView->Running();
      if (started && probe.FDeepView->Threads() == 0 && probe.FDeepPart) break;
    }
    // The picture on screen: the redraw that the hand-over asked for.
    QCoreApplication::processEvents();
    probe.VisualizationControl2D1->Redraw();
    probe.VisualizationControl2D1->Present();
    gaps.emplace_back(clock.elapsed(), sinceTick.elapsed());
    if (sinceTick.elapsed() > longest) {
      longest = sinceTick.elapsed();
      longestAt = clock.elapsed();
    }
    timer.stop();
    qint64 lastSecond = 0;
    for (const auto& [end, gap] : gaps)
      if (end >= clock.elapsed() - 1000) lastSecond = std::max(lastSecond, gap);
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    const bool deep = probe.FDeepMode && probe.FDeepPart && probe.FDeepPart->Complete;
    std::printf(
        "deep view, length %d: %s in %.1f s; longest GUI gap %lld ms, ending %.2f s after the "
        "request, %lld ms in the last second (10 ms timer, %lld ticks); peak RSS %ld MiB; load "
        "%.2f "
        "%.2f %.2f\n",
        length, deep ? "computed" : "NOT computed", clock.elapsed() / 1000.0,
        static_cast<long long>(longest), longestAt / 1000.0, static_cast<long long>(lastSecond),
        static_cast<long long>(ticks), usage.ru_maxrss / 1024, load[0], load[1], load[2]);
    status = deep ? 0 : 1;
  }
  ShutdownModules();
  return status;
}
