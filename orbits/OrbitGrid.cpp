#include "OrbitGrid.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "OrbitBatch.h"
#include "Random.h"
#include "Workers.h"

TOrbitGrid::TOrbitGrid(int Length, const TMapPoint* Clip)
    : FLength(Length), FClipped(Clip != nullptr) {
  if (FClipped) {
    FClip[0] = Clip[0];
    FClip[1] = Clip[1];
  }
}

TMapPoint TOrbitGrid::Start(int Cell) {
  const int row = Cell / Side, column = Cell % Side;
  return TMapPoint{static_cast<double>(static_cast<TKvR>(column - Half) / 50),
                   static_cast<double>(static_cast<TKvR>(row - Half) / 50)};
}

std::vector<int> TOrbitGrid::DrawColours(std::optional<std::uint32_t> Seed) {
  std::vector<int> draws(2 * Cells);
  if (Seed)
    SeededRandomInts(*Seed, 255, draws.data(), draws.size());
  else
    RandomInts(255, draws.data(), draws.size());
  std::vector<int> colours(Cells);
  for (int k = 0; k < Cells; ++k) colours[k] = draws[2 * k] * 256 + draws[2 * k + 1] * 65536;
  return colours;
}

void TOrbitGrid::ComputeRow(int Row) {
  TOrbitJob jobs[Side];
  for (int c = 0; c < Side; ++c) {
    const int cell = Row * Side + c;
    jobs[c].Start = Start(cell);
    jobs[c].Color = FColours[cell];
    jobs[c].Points = &FCells[cell];
  }
  ComputeOrbits(jobs, Side, FLength, FClipped ? FClip : nullptr);
}

void TOrbitGrid::AppendRow(int Row, TKvRealVectorList& Points) {
  TKvRealVectorList* cells = &FCells[static_cast<std::size_t>(Row) * Side];
  std::size_t rowPoints = 0;
  for (int c = 0; c < Side; ++c) rowPoints += cells[c].size();
  // Exactly the size reached so far: the list never holds spare room beside the cells.
  Points.reserve(Points.size() + rowPoints);
  for (int c = 0; c < Side; ++c) {
    Points.AppendMoved(std::move(cells[c]));
    FOrbitEnds.push_back(Points.size());
  }
}

bool TOrbitGrid::Run(int Threads, const std::function<bool()>& Stop,
                     const std::function<void(int Rows)>& RowsStarted, TKvRealVectorList& Points) {
  if (Stop()) return false;
  FColours = DrawColours(FColourSeed);
  FCells.resize(Cells);
  FOrbitEnds.clear();
  FOrbitEnds.reserve(Cells);
  RowsStarted(0);

  std::atomic<int> nextRow{0};
  std::atomic<bool> stopped{false};
  std::mutex reportLock;  // guards done, prefix, appended, assembling and the RowsStarted calls
  std::vector<char> done(Side, 0);
  int prefix = 0;           // rows 0 … prefix − 1 are complete
  int appended = 0;         // rows 0 … appended − 1 are in Points
  bool assembling = false;  // a thread is appending rows

  // Appends the complete rows not yet in Points, one at a time outside the lock; the thread
  // that finds nobody appending does it, for the rows others complete meanwhile too.
  auto assemble = [&](std::unique_lock<std::mutex>& lock) {
    if (assembling) return;
    assembling = true;
    while (appended < prefix && !stopped.load()) {
      const int row = appended;
      lock.unlock();
      const bool stop = Stop();
      if (!stop) AppendRow(row, Points);
      lock.lock();
      if (stop) {
        stopped.store(true);
        break;
      }
      ++appended;
    }
    assembling = false;
  };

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
      std::unique_lock<std::mutex> lock(reportLock);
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
      assemble(lock);
    }
  };

  // Every thread takes the next row until none is left, so a part that gets no thread of its
  // own finds the rows done when it runs.
  RunOnThreads(std::clamp(Threads, 1, Side), [&](int) { work(); });
  FCells = {};
  return !stopped.load() && appended == Side;
}
