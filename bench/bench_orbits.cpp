// The grid worker against a plain baseline, side by side in one run:
//  (a) the "large" set at α = π/2, orbit length 2000, from constructing the worker to its
//      WM_ORBITSCOMPUTED; the baseline is the same computation written the straightforward way:
//      one thread, rows top to bottom, the norm with its square root and division at every
//      step, one heap-allocated std::vector<long double> per stored point;
//  (b) map steps per second over the whole grid with the worker's threads;
//  (c) heap bytes per stored point of the delivered set.
// Both sides run under the heap policy the program's start-up sets (KeepFreedHeapMemory). The
// figures are the best of the iterations (steady state); the first iteration of each side,
// which also maps the process's memory for the first time, is shown beside them. A summary
// with the three figures follows Google Benchmark's table.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "HeapMemory.h"
#include "HenonKernel.h"
#include "HenonMap.h"
#include "OrbitGen.h"
#include "Random.h"

namespace {

constexpr int kLength = 2000;
constexpr std::uint32_t kSeed = 1;

long MinorFaults() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// The heap figure of the program (allocator plus the point lists' own mappings).
std::size_t HeapInUse() { return MemoryUsed(); }

// ---- The baseline ----------------------------------------------------------------------

namespace baseline {

using TPoint = std::vector<long double>;

TMapPoint Step(TMapPoint P) {
  const HenonKernel::TSinCos sc = HenonKernel::ReadSinCos();
  const long double x = P.X;
  const long double w = static_cast<double>(static_cast<long double>(P.Y) - x * x);
  TMapPoint q{static_cast<double>(sc.Cos * x - sc.Sin * w),
              static_cast<double>(sc.Sin * x + sc.Cos * w)};
  const long double ax = std::fabs(static_cast<long double>(q.X));
  const long double ay = std::fabs(static_cast<long double>(q.Y));
  const long double m = ax >= ay ? ax : ay, n = ax >= ay ? ay : ax;
  const long double r = n == 0 ? m : m * std::sqrt(1 + (n / m) * (n / m));
  if (r > 100) q = {-1000, -1000};
  return q;
}

void Orbit(TMapPoint Start, int Length, int Color, std::vector<TPoint>& Points) {
  Points.clear();
  Points.resize(Length);
  int count = 0;
  TMapPoint cur = Start;
  for (int k = 0; k < Length; ++k) {
    cur = Step(cur);
    if (cur.X == -1000) break;  // the escape marker ends the orbit and is no point of it
    Points[count++] = TPoint{cur.X, cur.Y, static_cast<long double>(Color)};
  }
  Points.resize(count);
  Points.shrink_to_fit();
}

// The whole grid on the calling thread; the point vectors are moved into the result.
std::vector<TPoint> Grid(int Length) {
  std::vector<std::vector<TPoint>> cells(101 * 101);
  std::size_t total = 0;
  for (int i = -50; i <= 50; ++i) {
    for (int j = -50; j <= 50; ++j) {
      const TMapPoint start{static_cast<double>(static_cast<long double>(j) / 50),
                            static_cast<double>(static_cast<long double>(i) / 50)};
      const int g = RandomInt(255);
      const int b = RandomInt(255);
      std::vector<TPoint>& cell = cells[(i + 50) * 101 + (j + 50)];
      Orbit(start, Length, g * 256 + b * 65536, cell);
      total += cell.size();
    }
  }
  std::vector<TPoint> result;
  result.reserve(total);
  for (auto& cell : cells) {
    for (auto& p : cell) result.push_back(std::move(p));
    cell = {};
  }
  return result;
}

}  // namespace baseline

// ---- Figures gathered for the summary -----------------------------------------------------

struct TFigures {
  double BaselineSeconds = 0, WorkerSeconds = 0, StepsOnlySeconds = 0;
  double BaselineFirst = 0, WorkerFirst = 0;
  long BaselineFaults = 0, WorkerFaults = 0;  // minor page faults of the last iteration
  std::size_t Points = 0, Steps = 0;
  double WorkerBytesPerPoint = 0, ListBytesPerPoint = 0, BaselineBytesPerPoint = 0;
  std::size_t WorkerSetBytes = 0;
  bool Identical = false;
} figures;

std::vector<baseline::TPoint> baselineSet;  // kept for the comparison
TKvSet workerSet;

void KeepBest(double& Best, double Seconds) {
  if (Best == 0 || Seconds < Best) Best = Seconds;
}

void KeepFirst(double& First, double Seconds) {
  if (First == 0) First = Seconds;
}

// Runs one worker and waits for its set; returns the seconds from construction to delivery.
double RunWorker(int Length, const TMapPoint* Clip, TKvSet& Result) {
  std::mutex lock;
  std::condition_variable delivered;
  TOrbitGen* done = nullptr;
  auto sink = [&](int Msg, std::uintptr_t WParam, std::intptr_t) {
    if (Msg != WM_ORBITSCOMPUTED) return;
    std::lock_guard<std::mutex> hold(lock);
    done = reinterpret_cast<TOrbitGen*>(WParam);
    delivered.notify_all();
  };
  const auto start = std::chrono::steady_clock::now();
  TOrbitGen* gen = Clip == nullptr ? new TOrbitGen(sink, Length, u"large")
                                   : new TOrbitGen(sink, Length, u"large", Clip[0], Clip[1]);
  std::unique_lock<std::mutex> hold(lock);
  delivered.wait(hold, [&] { return done != nullptr; });
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  hold.unlock();
  Result.Name = gen->Points().Name;
  Result.RealVectors = std::move(gen->Points().RealVectors);
  delete gen;
  return seconds;
}

void BM_LargeSet_Baseline(benchmark::State& State) {
  for (auto _ : State) {
    baselineSet = {};
    RandomSeed(kSeed);
    const std::size_t heapBefore = HeapInUse();
    const long faults = MinorFaults();
    const auto start = std::chrono::steady_clock::now();
    std::thread worker([] { baselineSet = baseline::Grid(kLength); });
    worker.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.BaselineFaults = MinorFaults() - faults;
    State.SetIterationTime(seconds);
    KeepBest(figures.BaselineSeconds, seconds);
    KeepFirst(figures.BaselineFirst, seconds);
    figures.BaselineBytesPerPoint = double(HeapInUse() - heapBefore) / baselineSet.size();
  }
  State.counters["points"] = double(baselineSet.size());
  State.counters["bytes/point"] = figures.BaselineBytesPerPoint;
  State.counters["page faults"] = double(figures.BaselineFaults);
}

void BM_LargeSet_Worker(benchmark::State& State) {
  for (auto _ : State) {
    ClearSet(workerSet);
    workerSet.RealVectors.shrink_to_fit();
    RandomSeed(kSeed);
    const std::size_t heapBefore = HeapInUse();
    const long faults = MinorFaults();
    const double seconds = RunWorker(kLength, nullptr, workerSet);
    figures.WorkerFaults = MinorFaults() - faults;
    State.SetIterationTime(seconds);
    KeepBest(figures.WorkerSeconds, seconds);
    KeepFirst(figures.WorkerFirst, seconds);
    figures.WorkerSetBytes = HeapInUse() - heapBefore;
  }
  const std::size_t points = workerSet.RealVectors.size();
  figures.Points = points;
  figures.Steps = points;  // whole plane: one stored point per step, the escaping step included
  figures.WorkerBytesPerPoint = double(figures.WorkerSetBytes) / points;
  figures.ListBytesPerPoint = double(workerSet.RealVectors.HeapBytes()) / points;
  State.counters["points"] = double(points);
  State.counters["bytes/point"] = figures.WorkerBytesPerPoint;
  State.counters["page faults"] = double(figures.WorkerFaults);
  State.counters["steps/s"] =
      benchmark::Counter(double(points) * State.iterations(), benchmark::Counter::kIsRate);
}

// The same grid iterated with nothing stored: every orbit is clipped to a rectangle that no
// image reaches, so the time is that of the map steps.
void BM_GridSteps_Worker(benchmark::State& State) {
  const TMapPoint clip[2] = {{5000, 5001}, {5001, 5000}};
  TKvSet none;
  if (figures.Steps == 0) {  // the whole-plane run was filtered out: count the steps here
    TKvSet counted;
    RandomSeed(kSeed);
    RunWorker(kLength, nullptr, counted);
    figures.Steps = counted.RealVectors.size();
  }
  for (auto _ : State) {
    RandomSeed(kSeed);
    const double seconds = RunWorker(kLength, clip, none);
    State.SetIterationTime(seconds);
    KeepBest(figures.StepsOnlySeconds, seconds);
  }
  State.counters["steps/s"] =
      benchmark::Counter(double(figures.Steps) * State.iterations(), benchmark::Counter::kIsRate);
}

bool SameSets() {
  const TKvRealVectorList& list = workerSet.RealVectors;
  if (list.size() != baselineSet.size()) return false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& r = list.Records()[i];
    const auto& p = baselineSet[i];
    if (!TKvRealVectorList::IsCompactRecord(r) || p.size() != 3 || r.v[0] != p[0] ||
        r.v[1] != p[1] || r.v[2] != p[2])
      return false;
  }
  return true;
}

}  // namespace

BENCHMARK(BM_LargeSet_Baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LargeSet_Worker)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_GridSteps_Worker)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) {
  SetAngle(1.5707963267948966);
  KeepFreedHeapMemory();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (figures.BaselineSeconds == 0 || figures.WorkerSeconds == 0 || figures.StepsOnlySeconds == 0)
    return 0;  // a filter left something out: no summary

  figures.Identical = SameSets();
  const double speedUp = figures.BaselineSeconds / figures.WorkerSeconds;
  const double stepsPerSecond = figures.Steps / figures.StepsOnlySeconds;
  std::printf("\n");
  std::printf(
      "Large set at alpha = pi/2, orbit length %d: %zu points, %d worker threads; "
      "identical to the baseline's: %s\n",
      kLength, figures.Points, OrbitGenThreads(), figures.Identical ? "yes" : "NO");
  std::printf(
      "(a) construction to WM_ORBITSCOMPUTED: worker %.0f ms, baseline %.0f ms: "
      "%.1fx faster (target >= 5x)\n",
      figures.WorkerSeconds * 1e3, figures.BaselineSeconds * 1e3, speedUp);
  std::printf(
      "    first iteration: worker %.0f ms, baseline %.0f ms; page faults per run: "
      "worker %ld, baseline %ld\n",
      figures.WorkerFirst * 1e3, figures.BaselineFirst * 1e3, figures.WorkerFaults,
      figures.BaselineFaults);
  std::printf(
      "(b) map steps per second over the whole grid: %.0f million (aim >= 150 million); "
      "%.0f million with the points stored and assembled\n",
      stepsPerSecond / 1e6, figures.Steps / figures.WorkerSeconds / 1e6);
  std::printf(
      "(c) heap bytes per stored point: %.1f (limit 24; the list's own storage %.1f), "
      "the whole set %.0f MB (limit 250 MB); baseline %.1f\n",
      figures.WorkerBytesPerPoint, figures.ListBytesPerPoint, figures.WorkerSetBytes / 1e6,
      figures.BaselineBytesPerPoint);
  return figures.Identical ? 0 : 1;
}
