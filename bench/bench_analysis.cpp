// The symmetric periodic orbits of periods 1 to 12 in [-1.5, 1.5]^2 on 2 threads, at
// alpha = pi/2 and at cos alpha = 0.24 (aim <= 0.5 s each), and the same on 1 thread. A summary
// after Google Benchmark's table gives the best time and the number of orbits of each period.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "PeriodicOrbits.h"

namespace {

struct TCase {
  const char* Name;
  double Alpha;
  int Threads;
  double BestSeconds = 0;
  int Counts[13] = {};
};

TCase cases[] = {
    {"alpha = pi/2, 2 threads", 1.5707963267948966, 2},
    {"cos alpha = 0.24, 2 threads", std::acos(0.24), 2},
    {"alpha = pi/2, 1 thread", 1.5707963267948966, 1},
    {"cos alpha = 0.24, 1 thread", std::acos(0.24), 1},
};

void BM_SymmetricOrbits(benchmark::State& State) {
  TCase& c = cases[State.range(0)];
  const Analysis::TMap map(c.Alpha);
  Analysis::TOrbitSearch search;
  search.PeriodMin = 1;
  search.PeriodMax = 12;
  search.Threads = c.Threads;
  for (auto _ : State) {
    const auto start = std::chrono::steady_clock::now();
    const Analysis::TOrbitSearchResult result = Analysis::FindSymmetricOrbits(map, search);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    State.SetIterationTime(seconds);
    if (c.BestSeconds == 0 || seconds < c.BestSeconds) c.BestSeconds = seconds;
    for (int& count : c.Counts) count = 0;
    for (const Analysis::TPeriodicOrbit& orbit : result.Orbits) ++c.Counts[orbit.Period];
  }
  State.SetLabel(c.Name);
}

}  // namespace

BENCHMARK(BM_SymmetricOrbits)
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nSymmetric orbits of periods 1-12 in [-1.5, 1.5]^2:\n");
  for (const TCase& c : cases) {
    if (c.BestSeconds == 0) continue;
    std::string counts;
    int total = 0;
    for (int period = 1; period <= 12; ++period) {
      counts += " " + std::to_string(period) + ":" + std::to_string(c.Counts[period]);
      total += c.Counts[period];
    }
    std::printf("  %-28s best %.0f ms (aim <= 500 ms on 2 threads), %d orbits, per period%s\n",
                c.Name, c.BestSeconds * 1e3, total, counts.c_str());
  }
  return 0;
}
