// The chaos indicator of every start of the grid of orbit starts (TOrbitGrid), computed on
// threads: what "Colour orbits by" colours the grid's orbits with.
#pragma once

#include <atomic>
#include <optional>
#include <vector>

#include "Indicators.h"

namespace Analysis {

// Indicator of each start of the grid after Steps steps at angle Alpha, in grid order, on
// Threads threads (0: one per core); the same whatever their number. Stop (may be null) is
// asked before each row of the grid; none when it turned true.
std::optional<std::vector<double>> GridIndicators(EIndicator Indicator, double Alpha, int Steps,
                                                  int Threads, const std::atomic<bool>* Stop);

}  // namespace Analysis
