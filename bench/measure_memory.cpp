// Memory figures of the worker and the main window, printed as text (not a benchmark: each is
// one run whose peaks are what counts).
//   measure_memory large <length>   one whole-plane "large" computation: the set's size, the
//                                   heap figure's peak (MemoryUsed, sampled every 50 µs) and
//                                   the process's peak resident memory (VmHWM);
//   measure_memory burst            the main window (length 2000) after start-up gets 1,000
//                                   angle previews at 300 a second (three every 10 ms): the
//                                   resident memory (VmRSS, sampled every 10 ms) at its highest
//                                   during the burst and 5 s after it, with the heap figure then.
// Runs on Qt's offscreen platform.
#include <malloc.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "HeapMemory.h"
#include "MainWindowProbe.h"
#include "OrbitGen.h"
#include "Startup.h"
#include "mainWin.h"

namespace {

// A line of /proc/self/status in MiB ("VmRSS", "VmHWM").
double StatusMiB(const char* Key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(Key, 0) == 0)
      return std::strtod(line.c_str() + std::strlen(Key) + 1, nullptr) / 1024;
  return 0;
}

double MiB(std::uint64_t Bytes) { return double(Bytes) / (1 << 20); }

int MeasureLarge(int Length) {
  const std::uint64_t before = MemoryUsed();
  std::atomic<bool> done{false};
  std::atomic<std::uint64_t> peak{before};
  std::thread sampler([&] {
    while (!done.load()) {
      const std::uint64_t used = MemoryUsed();
      if (used > peak.load()) peak.store(used);
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  std::atomic<bool> computed{false};
  TOrbitGen* gen = new TOrbitGen(
      [&](int Msg, std::uintptr_t, std::intptr_t) {
        if (Msg == WM_ORBITSCOMPUTED) computed.store(true);
      },
      Length, u"large");
  while (!computed.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  done.store(true);
  sampler.join();
  const std::size_t points = gen->Points().RealVectors.size();
  const std::uint64_t set = MemoryUsed() - before;
  std::printf(
      "large %d: %zu points, set %.0f MiB, heap peak %.0f MiB (%.2f x set), VmHWM %.0f MiB, "
      "allocator's heap %.0f MiB\n",
      Length, points, MiB(set), MiB(peak.load() - before),
      double(peak.load() - before) / double(set), StatusMiB("VmHWM:"), MiB(mallinfo2().arena));
  delete gen;
  return 0;
}

int MeasureBurst(int argc, char** argv) {
  QApplication application(argc, argv);
  TfrmMain window;
  TMainWindowProbe(window).MemUsage.stop();  // its box would wait for a click
  window.show();
  while (!(TMainWindowProbe(window).FHaveHighRes && OrbitGenCount.load() == 0))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  const double settled = StatusMiB("VmRSS:");

  constexpr int kPreviews = 1000;
  int made = 0;
  double highest = 0;
  QTimer previews;
  previews.setTimerType(Qt::PreciseTimer);
  previews.setInterval(10);  // three previews every 10 ms: 300 a second
  QObject::connect(&previews, &QTimer::timeout, [&] {
    for (int k = 0; k < 3 && made < kPreviews; ++k) window.PreviewAngle(1.0 + 0.0005 * made++);
    if (made == kPreviews) previews.stop();
  });
  QElapsedTimer clock;
  clock.start();
  previews.start();
  qint64 burstEnd = -1;
  while (burstEnd < 0 || clock.elapsed() < burstEnd + 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    highest = std::max(highest, StatusMiB("VmRSS:"));
    if (burstEnd < 0 && made == kPreviews) burstEnd = clock.elapsed();
  }
  std::printf(
      "burst: %d previews in %.2f s; VmRSS settled %.0f MiB, highest %.0f MiB, 5 s after %.0f MiB; "
      "heap figure then %.0f MiB; workers alive %d\n",
      kPreviews, double(burstEnd) / 1000, settled, highest, StatusMiB("VmRSS:"), MiB(MemoryUsed()),
      OrbitGenCount.load());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  StartupModules();
  int result = 1;
  if (argc >= 3 && std::strcmp(argv[1], "large") == 0)
    result = MeasureLarge(std::atoi(argv[2]));
  else if (argc >= 2 && std::strcmp(argv[1], "burst") == 0)
    result = MeasureBurst(argc, argv);
  else
    std::fprintf(stderr, "usage: measure_memory large <length> | burst\n");
  ShutdownModules();
  return result;
}
