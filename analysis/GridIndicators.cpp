/*
 * Copies the grid's starts into flat coordinate arrays, then lets threads claim rows from a shared
 * counter and fill each row's slice of one result array.
 */
#include "GridIndicators.h"

#include <algorithm>
#include <cstddef>

#include "OrbitGrid.h"
#include "Workers.h"

namespace Analysis {

std::optional<std::vector<double>> GridIndicators(EIndicator Indicator, double Alpha, int Steps,
                                                  int Threads, const std::atomic<bool>* Stop) {
  constexpr int kCells = TOrbitGrid::Cells;
  std::vector<double> x(kCells), y(kCells), values(kCells);
  for (int cell = 0; cell < kCells; ++cell) {
    const TMapPoint start = TOrbitGrid::Start(cell);
    x[cell] = start.X;
    y[cell] = start.Y;
  }
  // Chunks of whole rows of the grid taken in turn; each orbit's value is its own.
  const int threads = std::clamp(Threads > 0 ? Threads : CoreCount(), 1, TOrbitGrid::Side);
  std::atomic<int> nextRow{0};
  RunOnThreads(threads, [&](int) {
    for (int row; (row = nextRow.fetch_add(1)) < TOrbitGrid::Side;) {
      if (Stop && Stop->load(std::memory_order_relaxed)) return;
      // Row r owns the slice from r * Side up to (r + 1) * Side, so threads write disjoint parts
      // of values and need no lock.
      const std::size_t first = std::size_t(row) * TOrbitGrid::Side;
      ComputeIndicators(Indicator, Alpha, Steps, x.data() + first, y.data() + first,
                        values.data() + first, TOrbitGrid::Side);
    }
  });
  // Rows skipped after a stop still hold 0, which could pass for a real value, so the whole array
  // is dropped, even if Stop turned true after the last row.
  if (Stop && Stop->load()) return std::nullopt;
  return values;
}

}  // namespace Analysis
