// How the parameter chart's window answers while it computes: the window at 1100 x 620 (a plot
// of about 1080 x 550) charting the rotation number for 1000 steps, asked for five views of
// α one after the other, each once the one before is complete. For each request: the time
// from the request (the view set and Recompute, as the end of a drag does it) to the coarse
// chart on screen and to the full one; a 10 ms timer of the GUI thread records the longest gap
// between its ticks over all requests. With "area" the bounded area under the chart is shown
// too (computed beside the chart, on the same two cores). A gap above 100 ms is a pause a user
// notices; on a busy machine the gaps are the scheduler's as much as the window's. Prints one
// line per request and one of figures, with the machine's load.
// Usage: probe_chart_gui [area]   (runs on Qt's offscreen platform)
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ParameterChartWindow.h"
#include "VisualizationControl2D.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const bool area = argc > 1 && std::strcmp(argv[1], "area") == 0;
  QApplication application(argc, argv);
  TParameterChartWindow window;
  window.resize(1100, 620);
  window.show();
  TVisualizationControl2D& plot = *window.Plot();
  const auto settled = [&] {
    return window.Complete() && !window.Computing() && !window.ComputingArea() &&
           window.Request().Width == plot.FrameWidth() &&
           window.Request().AngleMin == double(plot.XMin);
  };
  QElapsedTimer clock;
  clock.start();
  while (!settled() && clock.elapsed() < 120000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  if (area) {
    window.ShowArea(true);
    while (!(settled() && window.AreaComplete()) && clock.elapsed() < 120000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }

  QElapsedTimer sinceTick;
  qint64 longest = 0;
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.restart()); });
  sinceTick.start();
  timer.start();
  std::vector<qint64> coarse, full;
  const double views[][2] = {{0.1, 3.1}, {0.5, 2.0}, {1.0, 1.5}, {0.2, 2.9}, {1.2, 2.4}};
  for (const auto& view : views) {
    plot.SetView(view[0], view[1], plot.YMin, plot.YMax);
    clock.restart();
    window.Recompute();
    qint64 firstAt = -1;
    while (clock.elapsed() < 120000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (firstAt < 0 && window.Request().AngleMin == view[0] && window.Chart()) firstAt = clock.elapsed();
      if (settled() && (!area || window.AreaComplete())) break;
    }
    coarse.push_back(firstAt);
    full.push_back(clock.elapsed());
    std::printf("alpha %.2f..%.2f: coarse chart on screen after %lld ms, complete after %lld ms\n",
                view[0], view[1], static_cast<long long>(firstAt),
                static_cast<long long>(clock.elapsed()));
  }
  timer.stop();
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("chart %dx%d, rotation number, 1000 steps%s: coarse chart after at most %lld ms, "
              "longest GUI gap %lld ms (10 ms timer); load %.2f %.2f %.2f\n",
              plot.FrameWidth(), plot.FrameHeight(), area ? ", bounded area shown" : "",
              static_cast<long long>(*std::max_element(coarse.begin(), coarse.end())),
              static_cast<long long>(longest), load[0], load[1], load[2]);
  return 0;
}
