/*
 * Feeds grid orbits through the lane engine and hands their kept points to a sink in batches
 * instead of storing them. Threads running the same stream draw from one atomic cursor, so each
 * list entry goes to one lane, while lanes and batches are local to each run. The cursor is not
 * rewound: a stream yields its orbits once.
 */
#include "OrbitStream.h"

#include <algorithm>

#include "OrbitGrid.h"
#include "OrbitLanes.h"

namespace {

struct TLane {
  TMapPoint P;
  int Left = 0;
  int Orbit = -1;
  std::size_t Kept = 0;        // points in Batch
  TMapPoint* Batch = nullptr;  // the lane's own, TOrbitStream::BatchPoints long
};

template <bool Clipped, typename TAngle>
void RunLanes(TOrbitStreamSink& Sink, int MaxLanes, int Length, TMapPoint TopLeft,
              TMapPoint BottomRight, const TAngle& Angle, const auto& Take) {
  TMapPoint batches[OrbitLanes::kLanes][TOrbitStream::BatchPoints];
  TLane lanes[OrbitLanes::kLanes];
  // The engine copies a lane whole to close a gap, so the batch pointer moves with its orbit; the
  // vacated lane is not fed again.
  for (int l = 0; l < OrbitLanes::kLanes; ++l) lanes[l].Batch = batches[l];
  auto flush = [&Sink](TLane& lane) {
    if (lane.Kept > 0) Sink.Points(lane.Orbit, lane.Batch, lane.Kept);
    lane.Kept = 0;
  };
  OrbitLanes::Run<Clipped>(
      lanes, MaxLanes, TopLeft, BottomRight, Angle,
      [&](TLane& lane) {
        for (;;) {
          const int orbit = Take();
          if (orbit < 0) return false;
          // The engine needs Left of at least 1, so an empty orbit is finished here and the next
          // one taken.
          if (Length <= 0) {
            Sink.OrbitDone(orbit);
            continue;
          }
          lane.P = TOrbitGrid::Start(orbit);
          lane.Left = Length;
          lane.Orbit = orbit;
          lane.Kept = 0;
          return true;
        }
      },
      [&](TLane& lane, TMapPoint q) {
        lane.Batch[lane.Kept++] = q;
        if (lane.Kept == TOrbitStream::BatchPoints) flush(lane);
      },
      [&](TLane& lane) {
        flush(lane);
        Sink.OrbitDone(lane.Orbit);
      },
      [&](std::uint64_t steps) { return Sink.KeepGoing(steps); });
}

}  // namespace

TOrbitStream::TOrbitStream(std::vector<int> Orbits, int Length, const TMapPoint* Clip,
                           std::optional<double> Angle)
    : FOrbits(std::move(Orbits)), FLength(Length), FClipped(Clip != nullptr), FAngle(Angle) {
  if (FClipped) {
    FClip[0] = Clip[0];
    FClip[1] = Clip[1];
  }
}

int TOrbitStream::Take() {
  // Relaxed order is enough: the increment alone makes k unique.
  const std::size_t k = FNext.fetch_add(1, std::memory_order_relaxed);
  return k < FOrbits.size() ? FOrbits[k] : -1;
}

void TOrbitStream::Run(TOrbitStreamSink& Sink, int Threads) {
  // With few orbits each thread takes its share only, not four lanes' worth at once.
  const std::size_t share = (FOrbits.size() + std::max(Threads, 1) - 1) / std::max(Threads, 1);
  // The share is rounded up: 10 orbits on 4 threads give 13 / 4 = 3 lanes.
  const int lanes = static_cast<int>(std::clamp<std::size_t>(share, 1, OrbitLanes::kLanes));
  auto take = [this] { return Take(); };
  auto run = [&](const auto& angle) {
    if (FClipped)
      RunLanes<true>(Sink, lanes, FLength, FClip[0], FClip[1], angle, take);
    else
      RunLanes<false>(Sink, lanes, FLength, TMapPoint{}, TMapPoint{}, angle, take);
  };
  if (FAngle)
    run(HenonKernel::TFixedAngle{HenonKernel::SinCosOf(*FAngle)});
  else
    run(HenonKernel::TSharedAngle{});
}
