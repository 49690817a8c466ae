// The engine of the orbit batches: one thread steps several independent orbits in turn, so that
// the long latency of the extended arithmetic of one step overlaps the next orbit's step. The
// stored orbits (OrbitBatch) and the streamed ones (OrbitStream) both run it, so that they see
// the same points, bit for bit.
#pragma once

#include <algorithm>
#include <cstdint>

#include "HenonKernel.h"

namespace OrbitLanes {

// Orbits under way at once in one thread. Four hide most of the latency of a step's chain of
// x87 operations. The lanes step in chunks of up to kChunk steps into a small buffer and hand
// the chunk on afterwards, so that the stepping loop does nothing but read the angle and step:
// before each round (one step of every lane) it reads sin α and cos α from its angle source
// (HenonKernel::TSharedAngle: afresh, so a change of the process-wide angle reaches the orbits
// under way at their next step; TFixedAngle: one pair for the run), and every lane of the round
// steps with the same pair.
constexpr int kLanes = 4;
constexpr int kChunk = 64;

// Steps lanes 0 … Busy − 1 Steps times, into Chunk. A function of its own, whatever inlines
// around it: its loop keeps sin α and cos α in registers across the lanes' steps.
template <typename TLane, typename TAngle>
[[gnu::noinline]] void StepChunk(TLane* Lanes, int Busy, int Steps,
                                 TMapPoint (&Chunk)[kLanes][kChunk], const TAngle& Angle) {
  for (int k = 0; k < Steps; ++k) {
    const HenonKernel::TSinCos sc = Angle.Read();
    for (int l = 0; l < Busy; ++l) {
      // After an escape the lane steps on from the marker; those steps are dropped later.
      Lanes[l].P = HenonKernel::Step(Lanes[l].P, sc.Sin, sc.Cos);
      Chunk[l][k] = Lanes[l].P;
    }
  }
}

// Steps orbits until Feed has none left. TLane holds `TMapPoint P` (the orbit's state) and
// `int Left` (steps still to take) beside whatever the caller keeps per orbit; a lane is copied
// whole when the busy lanes are moved together.
//   Feed(TLane&) -> bool: gives the lane its next orbit (P its start, Left ≥ 1 steps); false
//     when none is left.
//   Emit(TLane&, TMapPoint Q): one kept image of the lane's orbit, in step order: every image
//     of a whole-plane orbit up to its escape (the escape marker is no point of the orbit);
//     of a clipped one (Clipped) those inside [TopLeft, BottomRight] (all bounds inclusive, a
//     NaN fails).
//   Finish(TLane&): the lane's orbit has ended, after its last Emit: Left steps were taken or
//     the orbit escaped.
//   Chunk(std::uint64_t Steps) -> bool: after every chunk, with the map steps it took (escaped
//     orbits' steps beyond the marker not counted); false returns at once, orbits unfinished.
// Lanes: kLanes lanes with their caller's parts set up; MaxLanes (1 … kLanes) of them are used.
// Angle: HenonKernel::TSharedAngle or TFixedAngle.
template <bool Clipped, typename TLane, typename TAngle, typename TFeed, typename TEmit,
          typename TFinish, typename TChunk>
void Run(const TLane* Lanes, int MaxLanes, TMapPoint TopLeft, TMapPoint BottomRight,
         const TAngle& Angle, TFeed&& Feed, TEmit&& Emit, TFinish&& Finish, TChunk&& Chunk) {
  // The lanes are the engine's own (a local array the compiler can keep apart from the
  // caller's data); they start as the caller set them up.
  TLane lanes[kLanes];
  std::copy(Lanes, Lanes + kLanes, lanes);
  TMapPoint chunk[kLanes][kChunk];
  int busy = 0;  // lanes 0 … busy − 1 have an orbit
  while (busy < MaxLanes && Feed(lanes[busy])) ++busy;
  while (busy > 0) {
    int steps = kChunk;
    for (int l = 0; l < busy; ++l) steps = std::min(steps, lanes[l].Left);

    StepChunk(lanes, busy, steps, chunk, Angle);

    std::uint64_t taken = 0;
    for (int l = 0; l < busy;) {
      TLane& lane = lanes[l];
      bool escaped = false;
      int used = 0;
      while (used < steps && !escaped) {
        const TMapPoint q = chunk[l][used++];
        escaped = q.X == HenonEscapeMarker;
        if (!escaped && (!Clipped || HenonKernel::InsideClip(q, TopLeft, BottomRight)))
          Emit(lane, q);
      }
      lane.Left -= used;
      taken += static_cast<std::uint64_t>(used);
      if (!escaped && lane.Left > 0) {
        ++l;
        continue;
      }
      Finish(lane);
      if (Feed(lane)) {
        ++l;  // a new orbit starts with the next chunk
      } else {
        // Keep the busy lanes in front; the last one takes this place (and this chunk's
        // points, which it has not handed on yet).
        --busy;
        if (l < busy) {
          lanes[l] = lanes[busy];
          std::copy(chunk[busy], chunk[busy] + steps, chunk[l]);
        }
      }
    }
    if (!Chunk(taken)) return;
  }
}

}  // namespace OrbitLanes
