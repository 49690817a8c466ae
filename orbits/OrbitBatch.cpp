#include "OrbitBatch.h"

#include <algorithm>

#include "HenonKernel.h"

namespace {

// Orbits under way at once in one thread. Four hide most of the latency of a step's chain of
// x87 operations while keeping the lanes' state in a few cache lines.
constexpr int kLanes = 4;

struct TLane {
  TMapPoint P;
  int Left = 0;  // steps still to take
  double Color = 0;
  TKvRealVectorList* Points = nullptr;  // null: the lane is idle
};

class TLaneFeeder {
 public:
  TLaneFeeder(const TOrbitJob* Jobs, std::size_t Count, int Length)
      : jobs_(Jobs), count_(Count), length_(std::max(Length, 0)) {}

  // Gives the lane the next orbit that has steps to take; false when none is left. Orbits of
  // length 0 are finished here, with an empty list.
  bool Feed(TLane& Lane) {
    while (next_ < count_) {
      const TOrbitJob& job = jobs_[next_++];
      TKvRealVectorList& points = *job.Points;
      points.clear();
      if (length_ == 0) {
        points.shrink_to_fit();
        continue;
      }
      points.reserve(static_cast<std::size_t>(length_));
      Lane = TLane{job.Start, length_, static_cast<double>(job.Color), &points};
      return true;
    }
    Lane.Points = nullptr;
    return false;
  }

 private:
  const TOrbitJob* jobs_;
  std::size_t count_;
  int length_;
  std::size_t next_ = 0;
};

template <bool Clipped>
void RunLanes(const TOrbitJob* Jobs, std::size_t Count, int Length, TMapPoint TopLeft,
              TMapPoint BottomRight) {
  TLaneFeeder feeder(Jobs, Count, Length);
  TLane lanes[kLanes];
  int busy = 0;
  for (TLane& lane : lanes)
    if (feeder.Feed(lane)) ++busy;
  while (busy > 0) {
    const HenonKernel::TSinCos sc = HenonKernel::ReadSinCos();
    for (TLane& lane : lanes) {
      if (lane.Points == nullptr) continue;
      const TMapPoint q = HenonKernel::Step(lane.P, sc.Sin, sc.Cos);
      lane.P = q;
      if (!Clipped || HenonKernel::InsideClip(q, TopLeft, BottomRight))
        lane.Points->PushPoint(q.X, q.Y, lane.Color);
      if (--lane.Left == 0 || q.X == HenonEscapeMarker) {
        lane.Points->shrink_to_fit();
        if (!feeder.Feed(lane)) --busy;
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
