// The process-wide pseudo-random generator. Draws are serialised, so any thread may draw.
#pragma once

#include <cstddef>
#include <cstdint>

// Seeds the generator from the clock (done once at start-up).
void Randomize();
// Seeds the generator with a fixed value (reproducible colours in tests and benchmarks).
void RandomSeed(std::uint32_t seed);
// A random integer in 0 .. range - 1 (range ≥ 1).
int RandomInt(int range);
// n draws of RandomInt(range) in a row, under one lock: out[0] is the first draw.
void RandomInts(int range, int* out, std::size_t n);
// The first n draws of RandomInt(range) after RandomSeed(seed), from a generator of their
// own: the process-wide generator is neither read nor advanced.
void SeededRandomInts(std::uint32_t seed, int range, int* out, std::size_t n);
