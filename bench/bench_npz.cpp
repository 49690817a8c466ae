// The CRC-32 that a part file's members are summed with when written and checked when read,
// over 64 MiB (a 1920 x 1080 shaded part holds about 16 MiB): bytes per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "NpzArchive.h"

namespace {

void BM_Crc32(benchmark::State& State) {
  std::vector<unsigned char> data(std::size_t(64) << 20);
  std::uint32_t x = 1;
  for (unsigned char& b : data) {  // xorshift: bytes with no pattern a table could favour
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<unsigned char>(x);
  }
  for (auto _ : State) benchmark::DoNotOptimize(Crc32(data.data(), data.size()));
  State.SetBytesProcessed(static_cast<std::int64_t>(State.iterations() * data.size()));
}
BENCHMARK(BM_Crc32)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
