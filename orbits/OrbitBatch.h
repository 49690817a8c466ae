// Many orbits computed together: a thread steps several independent orbits in turn, so that
// the long latency of the extended arithmetic of one step overlaps the next orbit's step.
#pragma once

#include <cstddef>

#include "HenonMap.h"

struct TOrbitJob {
  TMapPoint Start;
  int Color = 0;
  TKvRealVectorList* Points = nullptr;  // receives the orbit; its old content is dropped
};

// Computes every job's orbit exactly as ComputeOrbit (Clip == nullptr) or ComputeOrbitClipped
// (with Clip[0] = TopLeft, Clip[1] = BottomRight) would into a set's RealVectors: the same
// points, bit for bit, each list holding no spare capacity. The angle state is read once per
// round, a round being one step of every orbit under way.
void ComputeOrbits(const TOrbitJob* Jobs, std::size_t Count, int Length, const TMapPoint* Clip);
