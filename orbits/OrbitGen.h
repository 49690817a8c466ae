// The orbit-generation worker: one computation of the 101 × 101 grid of orbits on threads of
// its own, reporting through a sink (the application's sink posts Qt events to a window).
//
// Messages, each delivered by one call of the sink, in this order:
//   WM_ORBITPROGRESS (rows started 0 … 100, 100) — only for the name "large": before each of
//     the 101 rows, then once more (100, 100) when the set is complete;
//   WM_ORBITSCOMPUTED (the worker, address of its FPoints) — once, when the set is complete.
// An abort holds through every phase, assembly included: once it is requested the worker
// delivers nothing more and its thread ends, unless it has already begun delivering its set
// (then the receiver, which handles messages after the fact, drops them: TOrbitGenRegistry).
// After WM_ORBITSCOMPUTED the worker touches nothing of itself: the receiver takes the set over
// (moving out of Points()).
//
// A worker never destroys itself. Its owner destroys it once it has delivered its set or its
// thread has run its course (the OnFinished hook tells when), from another thread: destroying
// it joins its thread, which then waits for nothing but the thread's exit.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "HenonMap.h"

constexpr int WM_USER = 0x0400;
constexpr int WM_ORBITSCOMPUTED = WM_USER + 1;
constexpr int WM_ORBITPROGRESS = WM_USER + 2;

// The names of the main window's two computations: the quick "small" set and the detailed
// "large" set (whole plane or clipped), which alone reports progress.
inline constexpr char16_t kSmallSetName[] = u"small";
inline constexpr char16_t kLargeSetName[] = u"large";

// Delivers one message to the receiver. Calls for one worker never overlap; they come from the
// worker's threads.
using TOrbitSink = std::function<void(int Msg, std::uintptr_t WParam, std::intptr_t LParam)>;

// Number of TOrbitGen objects constructed and not yet destroyed (shown in the status bar).
extern std::atomic<int> OrbitGenCount;

// Abort requests made so far. A worker records the count when it is constructed and stops at
// its next row once the count differs: a request stops every worker running when it is made
// and none constructed after it.
extern std::atomic<std::uint64_t> AbortRequested;
void RequestAbort();

// Threads per worker; 0 (the default) means one per core (CoreCount). The result does not
// depend on it.
void SetOrbitGenThreads(int Count);
int OrbitGenThreads();

// The seed of the orbit colours. Unset (the default), every computation draws its colours
// from the process-wide generator; set, every computation draws them from a generator of its
// own seeded with it, so each start of the grid has the same colour in every set computed.
void SetOrbitColourSeed(std::optional<std::uint32_t> Seed);
std::optional<std::uint32_t> OrbitColourSeed();

// What an owner of workers (the registry) learns of one worker's life.
struct TOrbitGenHooks {
  // Called on the worker's thread before it computes anything; may block until the worker's
  // turn has come (an abort meanwhile must end the wait).
  std::function<void()> WaitTurn;
  // Called on the worker's thread as the last thing it does, whether it delivered its set or
  // stopped: from then on destroying the worker waits for nothing but its thread's exit. It
  // must not destroy the worker itself.
  std::function<void()> OnFinished;
};

class TOrbitGen {
 public:
  // Whole plane: FTopLeft.X = −1000 and the other corner coordinates 0.
  TOrbitGen(TOrbitSink Sink, int Length, std::u16string Name, TOrbitGenHooks Hooks = {});
  // Clipped to the rectangle TopLeft = (xmin, ymax), BottomRight = (xmax, ymin); a TopLeft.X of
  // −1000 means the whole plane here too.
  TOrbitGen(TOrbitSink Sink, int Length, std::u16string Name, TMapPoint TopLeft,
            TMapPoint BottomRight, TOrbitGenHooks Hooks = {});
  // Stops a worker still computing (as Abort does) and joins its thread. Call it from another
  // thread than the worker's, best once the worker has delivered its set or finished.
  ~TOrbitGen();
  TOrbitGen(const TOrbitGen&) = delete;
  TOrbitGen& operator=(const TOrbitGen&) = delete;

  // The result; complete and named after the job once WM_ORBITSCOMPUTED has been delivered.
  TKvSet& Points() { return FPoints; }
  const TKvSet& Points() const { return FPoints; }
  // Where each orbit of the grid ends in Points().RealVectors (TOrbitGrid::OrbitEnds).
  std::vector<std::size_t>& OrbitEnds() { return FOrbitEnds; }
  int Length() const { return FLength; }
  const std::u16string& Name() const { return FName; }
  TMapPoint TopLeft() const { return FTopLeft; }
  TMapPoint BottomRight() const { return FBottomRight; }

  // AbortRequested when the worker was constructed: any later request stops it.
  std::uint64_t AbortGeneration() const { return FAbortGeneration; }

  // Stops this worker alone, as an abort request would: it then delivers nothing more and its
  // thread ends. True when that is so; false once the worker has begun delivering its set (its
  // last messages are on their way).
  bool Abort();

 private:
  enum TState : int { Computing, Aborted, Delivering };

  void Run();
  void Execute();
  bool AbortIsRequested() const;

  TKvSet FPoints;
  std::vector<std::size_t> FOrbitEnds;
  int FLength;
  std::u16string FName;
  TMapPoint FTopLeft;
  TMapPoint FBottomRight;
  TOrbitSink FSink;
  TOrbitGenHooks FHooks;
  std::uint64_t FAbortGeneration;            // AbortRequested when constructed
  std::optional<std::uint32_t> FColourSeed;  // OrbitColourSeed when constructed
  std::atomic<int> FState{Computing};  // Computing → Aborted (Abort) or → Delivering (Execute)
  std::mutex FStartLock;               // held while constructing: the thread starts suspended
  std::thread FThread;
};
