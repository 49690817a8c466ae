/*
 * Runs one grid computation on a background thread and hands the finished set to a sink. The
 * constructor starts the thread, Run waits for the worker's turn, Execute computes and delivers,
 * and the destructor aborts and joins. A worker stops when the process-wide abort count changes or
 * its own state becomes Aborted. The seed is read at construction, the thread count when computing
 * starts.
 */
#include "OrbitGen.h"

#include "OrbitGrid.h"
#include "Workers.h"

std::atomic<int> OrbitGenCount{0};
std::atomic<std::uint64_t> AbortRequested{0};

namespace {
std::atomic<int> threadsPerWorker{0};
std::mutex colourSeedLock;
std::optional<std::uint32_t> colourSeed;
}  // namespace

void RequestAbort() { AbortRequested.fetch_add(1); }

void SetOrbitGenThreads(int Count) { threadsPerWorker.store(Count); }

int OrbitGenThreads() {
  const int count = threadsPerWorker.load();
  return count > 0 ? count : CoreCount();
}

void SetOrbitColourSeed(std::optional<std::uint32_t> Seed) {
  std::lock_guard<std::mutex> lock(colourSeedLock);
  colourSeed = Seed;
}

std::optional<std::uint32_t> OrbitColourSeed() {
  std::lock_guard<std::mutex> lock(colourSeedLock);
  return colourSeed;
}

TOrbitGen::TOrbitGen(TOrbitSink Sink, int Length, std::u16string Name, TOrbitGenHooks Hooks)
    : TOrbitGen(std::move(Sink), Length, std::move(Name), TMapPoint{HenonEscapeMarker, 0},
                TMapPoint{}, std::move(Hooks)) {}

TOrbitGen::TOrbitGen(TOrbitSink Sink, int Length, std::u16string Name, TMapPoint TopLeft,
                     TMapPoint BottomRight, TOrbitGenHooks Hooks)
    : FLength(Length),
      FName(std::move(Name)),
      FTopLeft(TopLeft),
      FBottomRight(BottomRight),
      FSink(std::move(Sink)),
      FHooks(std::move(Hooks)),
      FAbortGeneration(AbortRequested.load()),
      FColourSeed(OrbitColourSeed()) {
  ClearSet(FPoints);
  OrbitGenCount.fetch_add(1);
  try {
    // Run takes this lock first, so no hook or message can run before FThread is assigned.
    std::lock_guard<std::mutex> suspended(FStartLock);
    FThread = std::thread(&TOrbitGen::Run, this);
  } catch (...) {
    // No destructor runs after a throwing constructor, so the count is taken back here.
    OrbitGenCount.fetch_sub(1);
    throw;
  }
}

TOrbitGen::~TOrbitGen() {
  Abort();
  if (FThread.joinable()) FThread.join();
  OrbitGenCount.fetch_sub(1);
}

bool TOrbitGen::Abort() {
  int state = Computing;
  // A failed exchange loads the current state, so a repeated Abort returns true and one during
  // Delivering returns false.
  return FState.compare_exchange_strong(state, Aborted) || state == Aborted;
}

bool TOrbitGen::AbortIsRequested() const {
  // Built at count 4, a worker stops once the count reads 5.
  return AbortRequested.load() != FAbortGeneration || FState.load() == Aborted;
}

void TOrbitGen::Run() {
  { std::lock_guard<std::mutex> started(FStartLock); }
  if (FHooks.WaitTurn) FHooks.WaitTurn();
  Execute();
  if (FHooks.OnFinished) FHooks.OnFinished();
}

void TOrbitGen::Execute() {
  const bool large = FName == kLargeSetName;
  const TMapPoint clip[2] = {FTopLeft, FBottomRight};
  bool complete;
  {
    TOrbitGrid grid(FLength, FTopLeft.X == HenonEscapeMarker ? nullptr : clip);
    grid.SetColourSeed(FColourSeed);
    complete = grid.Run(
        OrbitGenThreads(), [this] { return AbortIsRequested(); },
        [this, large](int Rows) {
          if (large) FSink(WM_ORBITPROGRESS, static_cast<std::uintptr_t>(Rows), 100);
        },
        FPoints.RealVectors);
    FOrbitEnds = grid.TakeOrbitEnds();
  }
  // The last abort test: from here on an abort does not reach the worker, and whatever it
  // posts is dropped where it is handled.
  int state = Computing;
  // Abort and this exchange compete to leave Computing, and only one can win.
  if (!complete || AbortRequested.load() != FAbortGeneration ||
      !FState.compare_exchange_strong(state, Delivering)) {
    ClearSet(FPoints);
    FOrbitEnds = {};
    return;
  }
  // Named before the message goes out, as the receiver may then move the set away.
  FPoints.Name = FName;
  if (large) FSink(WM_ORBITPROGRESS, 100, 100);
  FSink(WM_ORBITSCOMPUTED, reinterpret_cast<std::uintptr_t>(this),
        reinterpret_cast<std::intptr_t>(&FPoints));
}
