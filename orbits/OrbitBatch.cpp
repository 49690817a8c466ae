#include "OrbitBatch.h"

#include <algorithm>

#include "HenonKernel.h"

namespace {

// Orbits under way at once in one thread. Four hide most of the latency of a step's chain of
// x87 operations. The lanes step in chunks of up to kChunk steps into a small buffer and store
// the chunk afterwards, so that the stepping loop does nothing but read the angle state and
// step: before each round (one step of every lane) it reads sin α and cos α afresh, so a
// change of the angle reaches the orbits under way at their next step, and every lane of the
// round steps with the same pair.
constexpr int kLanes = 4;
constexpr int kChunk = 64;

struct TLane {
  TMapPoint P;
  int Left = 0;  // steps still to take
  double Color = 0;
  TKvRealVectorList* Points = nullptr;
};

class TLaneFeeder {
 public:
  TLaneFeeder(const TOrbitJob* Jobs, std::size_t Count, int Length)
      : FJobs(Jobs), FCount(Count), FLength(std::max(Length, 0)) {}

  // Gives the lane the next orbit that has steps to take; false when none is left. Orbits of
  // length 0 are finished here, with an empty list.
  bool Feed(TLane& Lane) {
    while (FNext < FCount) {
      const TOrbitJob& job = FJobs[FNext++];
      TKvRealVectorList& points = *job.Points;
      points.clear();
      if (FLength == 0) {
        points.shrink_to_fit();
        continue;
      }
      points.reserve(static_cast<std::size_t>(FLength));
      Lane = TLane{job.Start, FLength, static_cast<double>(job.Color), &points};
      return true;
    }
    return false;
  }

 private:
  const TOrbitJob* FJobs;
  std::size_t FCount;
  int FLength;
  std::size_t FNext = 0;
};

template <bool Clipped>
void RunLanes(const TOrbitJob* Jobs, std::size_t Count, int Length, TMapPoint TopLeft,
              TMapPoint BottomRight) {
  TLaneFeeder feeder(Jobs, Count, Length);
  TLane lanes[kLanes];
  TMapPoint chunk[kLanes][kChunk];
  int busy = 0;  // lanes 0 … busy − 1 have an orbit
  while (busy < kLanes && feeder.Feed(lanes[busy])) ++busy;
  while (busy > 0) {
    int steps = kChunk;
    for (int l = 0; l < busy; ++l) steps = std::min(steps, lanes[l].Left);

    for (int k = 0; k < steps; ++k) {
      const HenonKernel::TSinCos sc = HenonKernel::ReadSinCos();
      for (int l = 0; l < busy; ++l) {
        // After an escape the lane steps on from the marker; those steps are dropped below.
        lanes[l].P = HenonKernel::Step(lanes[l].P, sc.Sin, sc.Cos);
        chunk[l][k] = lanes[l].P;
      }
    }

    for (int l = 0; l < busy;) {
      TLane& lane = lanes[l];
      bool escaped = false;
      int taken = 0;
      while (taken < steps && !escaped) {
        const TMapPoint q = chunk[l][taken++];
        if (!Clipped || HenonKernel::InsideClip(q, TopLeft, BottomRight))
          lane.Points->PushPoint(q.X, q.Y, lane.Color);
        escaped = q.X == HenonEscapeMarker;
      }
      lane.Left -= taken;
      if (!escaped && lane.Left > 0) {
        ++l;
        continue;
      }
      lane.Points->shrink_to_fit();
      if (feeder.Feed(lane)) {
        ++l;  // a new orbit starts with the next chunk
      } else {
        // Keep the busy lanes in front; the last one takes this place (and this chunk's
        // points, which it has not stored yet).
        --busy;
        if (l < busy) {
          lanes[l] = lanes[busy];
          std::copy(chunk[busy], chunk[busy] + steps, chunk[l]);
        }
      }
    }
  }
}

}  // namespace

void ComputeOrbits(const TOrbitJob* Jobs, std::size_t Count, int Length, const TMapPoint* Clip) {
  if (Clip == nullptr)
    RunLanes<false>(Jobs, Count, Length, TMapPoint{}, TMapPoint{});
  else
    RunLanes<true>(Jobs, Count, Length, Clip[0], Clip[1]);
}
