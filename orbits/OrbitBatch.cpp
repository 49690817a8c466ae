#include "OrbitBatch.h"

#include <algorithm>

#include "OrbitLanes.h"

namespace {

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

  // Gives the lane the next orbit that has steps to take, to store into the lane's scratch
  // list; false when none is left. Orbits of length 0 are finished here, with an empty list.
  bool Feed(TLane& Lane) {
    while (FNext < FCount) {
      const TOrbitJob& job = FJobs[FNext++];
      TKvRealVectorList& points = *job.Points;
      points = {};
      if (FLength == 0) continue;
      Lane.Scratch->clear();
      Lane.Scratch->reserve(static_cast<std::size_t>(FLength));
      Lane.P = job.Start;
      Lane.Left = FLength;
      Lane.Color = static_cast<double>(job.Color);
      Lane.Points = &points;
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
void RunJobs(const TOrbitJob* Jobs, std::size_t Count, int Length, TMapPoint TopLeft,
             TMapPoint BottomRight) {
  TKvRealVectorList scratch[OrbitLanes::kLanes];
  TLane lanes[OrbitLanes::kLanes];
  for (int l = 0; l < OrbitLanes::kLanes; ++l) lanes[l].Scratch = &scratch[l];
  TLaneFeeder feeder(Jobs, Count, Length);
  OrbitLanes::Run<Clipped>(
      lanes, OrbitLanes::kLanes, TopLeft, BottomRight, HenonKernel::TSharedAngle{},
      [&](TLane& lane) { return feeder.Feed(lane); },
      [](TLane& lane, TMapPoint q) { lane.Scratch->PushPoint(q.X, q.Y, lane.Color); },
      [&](TLane& lane) { HandOver(lane, static_cast<std::size_t>(Length)); },
      [](std::uint64_t) { return true; });
}

}  // namespace

void ComputeOrbits(const TOrbitJob* Jobs, std::size_t Count, int Length, const TMapPoint* Clip) {
  if (Clip == nullptr)
    RunJobs<false>(Jobs, Count, Length, TMapPoint{}, TMapPoint{});
  else
    RunJobs<true>(Jobs, Count, Length, Clip[0], Clip[1]);
}
