#include "OrbitGrid.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

#include "HugePages.h"
#include "OrbitBatch.h"
#include "Random.h"

TOrbitGrid::TOrbitGrid(int Length, const TMapPoint* Clip)
    : length_(Length), clipped_(Clip != nullptr) {
  if (clipped_) {
    clip_[0] = Clip[0];
    clip_[1] = Clip[1];
  }
}

void TOrbitGrid::ComputeRow(int Row) {
  const TKvR y = static_cast<double>(static_cast<TKvR>(Row - Half) / 50);
  TOrbitJob jobs[Side];
  for (int c = 0; c < Side; ++c) {
    const int cell = Row * Side + c;
    jobs[c].Start =
        TMapPoint{static_cast<double>(static_cast<TKvR>(c - Half) / 50), static_cast<double>(y)};
    jobs[c].Color = colours_[cell];
    jobs[c].Points = &cells_[cell];
  }
  ComputeOrbits(jobs, Side, length_, clipped_ ? clip_ : nullptr);
}

bool TOrbitGrid::Run(int Threads, const std::function<bool()>& Stop,
                     const std::function<void(int Rows)>& RowsStarted) {
  if (Stop()) return false;
  std::vector<int> draws(2 * Cells);
  if (colourSeed_)
    SeededRandomInts(*colourSeed_, 255, draws.data(), draws.size());
  else
    RandomInts(255, draws.data(), draws.size());
  colours_.resize(Cells);
  for (int k = 0; k < Cells; ++k) colours_[k] = draws[2 * k] * 256 + draws[2 * k + 1] * 65536;
  cells_.resize(Cells);
  RowsStarted(0);

  std::atomic<int> nextRow{0};
  std::atomic<bool> stopped{false};
  std::mutex reportLock;  // guards done, prefix and the RowsStarted calls
  std::vector<char> done(Side, 0);
  int prefix = 0;  // rows 0 … prefix − 1 are complete

  auto work = [&] {
    for (;;) {
      if (stopped.load(std::memory_order_relaxed)) return;
      const int row = nextRow.fetch_add(1);
      if (row >= Side) return;
      if (Stop()) {
        std::lock_guard<std::mutex> lock(reportLock);
        stopped.store(true);
        return;
      }
      ComputeRow(row);
      std::lock_guard<std::mutex> lock(reportLock);
      done[row] = 1;
      while (prefix < Side && done[prefix]) {
        ++prefix;
        if (prefix == Side || stopped.load()) continue;
        // Row prefix's abort test, made where one thread would make it: just before its report.
        if (Stop())
          stopped.store(true);
        else
          RowsStarted(prefix);
      }
    }
  };

  std::vector<std::thread> helpers;
  const int threads = std::clamp(Threads, 1, Side);
  for (int t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer threads: the rows still get done
    }
  }
  work();
  for (std::thread& helper : helpers) helper.join();
  return !stopped.load();
}

std::size_t TOrbitGrid::Total() const {
  std::size_t total = 0;
  for (const TKvRealVectorList& cell : cells_) total += cell.size();
  return total;
}

void TOrbitGrid::TakeRow(int Row, TKvRealVectorList& Points) {
  if (cells_.empty() || Row < 0 || Row >= Side) return;
  std::size_t total = 0;
  for (int c = 0; c < Side; ++c) total += cells_[std::size_t(Row * Side + c)].size();
  // As in MoveInto: the first cell's storage, grown once, becomes the row's.
  cells_[std::size_t(Row * Side)].reserve(total);
  for (int c = 0; c < Side; ++c) Points.AppendMoved(std::move(cells_[std::size_t(Row * Side + c)]));
}

void TOrbitGrid::MoveInto(TKvRealVectorList& Points) {
  if (cells_.empty()) return;
  // Appending to an empty list takes over the first cell's storage; reserving the whole
  // total there first makes that the final storage, so that no later cell makes it grow.
  const std::size_t total = Total();
  cells_[0].reserve(total);
  AdviseHugePages(cells_[0].Records(), total * sizeof(TKvRealVectorList::Record));
  for (TKvRealVectorList& cell : cells_) Points.AppendMoved(std::move(cell));
  cells_ = {};
}
