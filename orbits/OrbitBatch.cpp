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

// A lane stores its orbit into a scratch list of its own, sized for a whole orbit once, and
// hands it to the job's list when the orbit ends: a whole orbit by taking the scratch storage
// over (no copy), a shorter one (an escape, or a clip) as an exact copy. The lists so never
// shrink in place, which would leave a hole beside every short orbit in the heap that no
// whole orbit fits in, and the heap would grow with every row under way.
struct TLane {
  TMapPoint P;
  int Left = 0;  // steps still to take
  double Color = 0;
  TKvRealVectorList* Scratch = nullptr;  // the lane's own
  TKvRealVectorList* Points = nullptr;   // the job's
};

void HandOver(TLane& Lane, std::size_t Length) {
  TKvRealVectorList& scratch = *Lane.Scratch;
  if (scratch.size() == Length) {
    *Lane.Points = std::move(scratch);
    Lane.Points->shrink_to_fit();  // the records are exact already; vectors beside them may not be
  } else {
    *Lane.Points = scratch;  // exact capacity
    scratch.clear();
  }
}

class TLaneFeeder {
 public:
  TLaneFeeder(const TOrbitJob* Jobs, std::size_t Count, int Length)
      : FJobs(Jobs), FCount(Count), FLength(std::max(Length, 0)) {}

  // Gives the lane the next orbit that has steps to take, to store into Scratch; false when
  // none is left. Orbits of length 0 are finished here, with an empty list.
  bool Feed(TLane& Lane, TKvRealVectorList* Scratch) {
    while (FNext < FCount) {
      const TOrbitJob& job = FJobs[FNext++];
      TKvRealVectorList& points = *job.Points;
      points = {};
      if (FLength == 0) continue;
      Scratch->clear();
      Scratch->reserve(static_cast<std::size_t>(FLength));
      Lane = TLane{job.Start, FLength, static_cast<double>(job.Color), Scratch, &points};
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

// Scratch: kLanes lists, the lanes' own.
template <bool Clipped>
void RunLanes(const TOrbitJob* Jobs, std::size_t Count, int Length, TMapPoint TopLeft,
              TMapPoint BottomRight, TKvRealVectorList* scratch) {
  TLaneFeeder feeder(Jobs, Count, Length);
  TLane lanes[kLanes];
  TMapPoint chunk[kLanes][kChunk];
  int busy = 0;  // lanes 0 … busy − 1 have an orbit
  while (busy < kLanes && feeder.Feed(lanes[busy], &scratch[busy])) ++busy;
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
        escaped = q.X == HenonEscapeMarker;
        if (!escaped && (!Clipped || HenonKernel::InsideClip(q, TopLeft, BottomRight)))
          lane.Scratch->PushPoint(q.X, q.Y, lane.Color);
      }
      lane.Left -= taken;
      if (!escaped && lane.Left > 0) {
        ++l;
        continue;
      }
      HandOver(lane, static_cast<std::size_t>(Length));
      if (feeder.Feed(lane, lane.Scratch)) {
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
  TKvRealVectorList scratch[kLanes];
  if (Clip == nullptr)
    RunLanes<false>(Jobs, Count, Length, TMapPoint{}, TMapPoint{}, scratch);
  else
    RunLanes<true>(Jobs, Count, Length, Clip[0], Clip[1], scratch);
}
