// Every branch of the symmetric periodic orbits of periods 1 to 12 in [-1.5, 1.5]^2 followed over
// α in [0.1, 3.0] (aim <= 2 s), on 2 threads and on 1. A summary after Google Benchmark's table
// gives the best wall time, the CPU time of the whole process (all threads; a fairer figure on a
// machine shared with other work), the branches, steps and events.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "Continuation.h"

namespace {

struct TCase {
  const char* Name;
  int Threads;
  double BestSeconds = 0, BestCpuSeconds = 0;
  std::size_t Branches = 0, Steps = 0, Events = 0;
};

TCase cases[] = {{"periods 1-12, alpha 0.1-3.0, 2 threads", 2},
                 {"periods 1-12, alpha 0.1-3.0, 1 thread", 1}};

void BM_ContinueOrbits(benchmark::State& State) {
  TCase& c = cases[State.range(0)];
  Analysis::TContinuationRequest request;
  request.PeriodMin = 1;
  request.PeriodMax = 12;
  request.AngleFrom = 0.1;
  request.AngleTo = 3.0;
  request.Threads = c.Threads;
  for (auto _ : State) {
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    const Analysis::TContinuationResult result = Analysis::ContinueOrbits(request);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    State.SetIterationTime(seconds);
    if (c.BestSeconds == 0 || seconds < c.BestSeconds) c.BestSeconds = seconds;
    if (c.BestCpuSeconds == 0 || cpuSeconds < c.BestCpuSeconds) c.BestCpuSeconds = cpuSeconds;
    c.Branches = result.Branches.size();
    c.Steps = c.Events = 0;
    for (const Analysis::TBranch& branch : result.Branches) {
      c.Steps += branch.Steps.size();
      c.Events += branch.Events.size();
    }
  }
  State.SetLabel(c.Name);
}

}  // namespace

BENCHMARK(BM_ContinueOrbits)->DenseRange(0, 1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nOrbits followed in the angle (aim <= 2 s):\n");
  for (const TCase& c : cases)
    std::printf("  %-42s best wall %.3f s, CPU %.3f s; %zu branches, %zu steps, %zu events\n",
                c.Name, c.BestSeconds, c.BestCpuSeconds, c.Branches, c.Steps, c.Events);
  return 0;
}
