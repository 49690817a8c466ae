/*
 * One mutex guards the shared generator for both seeding and drawing, so a batch from RandomInts
 * is never interleaved with another thread's draws. Scale turns each raw draw into the requested
 * range.
 */
#include "Random.h"

#include <chrono>
#include <mutex>
#include <random>

namespace {

std::mutex generatorLock;
std::mt19937 generator(5489u);

// Scales a 32-bit draw to 0 .. range - 1 without the library's distribution, whose
// sequence is not fixed across standard libraries.
int Scale(std::uint32_t draw, int range) {
  // The high half of the 64-bit product is the result: draw 0x80000000 with range 6 gives 3, and
  // the largest draw gives 5.
  return static_cast<int>((static_cast<std::uint64_t>(draw) * static_cast<std::uint32_t>(range)) >>
                          32);
}

}  // namespace

void Randomize() {
  const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  // Folds the upper tick bits into the lower 32 that the cast keeps.
  RandomSeed(static_cast<std::uint32_t>(ticks ^ (ticks >> 32)));
}

void RandomSeed(std::uint32_t seed) {
  std::lock_guard<std::mutex> lock(generatorLock);
  generator.seed(seed);
}

int RandomInt(int range) {
  std::lock_guard<std::mutex> lock(generatorLock);
  return Scale(generator(), range);
}

void RandomInts(int range, int* out, std::size_t n) {
  std::lock_guard<std::mutex> lock(generatorLock);
  for (std::size_t i = 0; i < n; ++i) out[i] = Scale(generator(), range);
}

void SeededRandomInts(std::uint32_t seed, int range, int* out, std::size_t n) {
  std::mt19937 own(seed);
  for (std::size_t i = 0; i < n; ++i) out[i] = Scale(own(), range);
}
