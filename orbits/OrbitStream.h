// Orbits of the grid computed without being stored: their points go, a batch at a time, to a
// sink that uses them at once (a picture's per-pixel buffers, for instance). The points, their
// order within an orbit and the orbits' colours are exactly those of the stored set
// (TOrbitGrid, ComputeOrbits), for any length: a thread holds at most a few batches of points.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "HenonMap.h"

// What one thread's orbits are handed to. Its calls come from that thread only.
class TOrbitStreamSink {
 public:
  virtual ~TOrbitStreamSink() = default;
  // Count (1 … TOrbitStream::BatchPoints) consecutive kept points of orbit Orbit (its grid
  // cell), in step order. An orbit's points come in order over its batches; batches of the
  // orbits a thread has under way together interleave.
  virtual void Points(int Orbit, const TMapPoint* Points, std::size_t Count) = 0;
  // Orbit Orbit has ended: all its points were handed over.
  virtual void OrbitDone(int Orbit) = 0;
  // Called after every round of at most 64 steps of each orbit under way on the thread, with
  // the map steps taken since the last call: false stops the thread's work at once.
  virtual bool KeepGoing(std::uint64_t Steps) = 0;
};

class TOrbitStream {
 public:
  static constexpr std::size_t BatchPoints = 512;

  // Orbits: grid cells (0 … TOrbitGrid::Cells − 1) handed out in this order; Length ≥ 0 steps
  // from each cell's start (TOrbitGrid::Start); Clip == nullptr for whole-plane orbits, else
  // Clip[0] = TopLeft, Clip[1] = BottomRight as for ComputeOrbitClipped. Angle: the orbits'
  // α, fixed for the stream whatever the process-wide angle does meanwhile (the points are
  // those of the process-wide angle set to it); without one, the process-wide angle.
  TOrbitStream(std::vector<int> Orbits, int Length, const TMapPoint* Clip,
               std::optional<double> Angle = std::nullopt);

  // Computes orbits taken from the shared list, handing their points to Sink, until none is
  // left or Sink stops it. Several threads may run it at once, each with a sink of its own;
  // Threads, the number of them, spreads the orbits over them when they are few. The orbits
  // read the process-wide angle at every step; keep it fixed meanwhile. An orbit of length 0
  // has no points and is done at once.
  void Run(TOrbitStreamSink& Sink, int Threads);

  std::size_t Count() const { return FOrbits.size(); }

 private:
  // The next orbit of the list, or −1 when none is left.
  int Take();

  std::vector<int> FOrbits;
  int FLength;
  bool FClipped;
  TMapPoint FClip[2];
  std::optional<double> FAngle;
  std::atomic<std::size_t> FNext{0};
};
