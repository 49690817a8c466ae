// Computing a deep picture's buffers: the orbits of one shard streamed (TOrbitStream) over
// several threads into per-thread index buffers, merged at the end. The result does not depend
// on the number of threads or their timing; a thread holds a few batches of points, whatever
// the orbit length.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "DeepPart.h"

struct TDeepProgress {
  std::size_t OrbitsDone = 0;  // orbits of the shard finished
  std::size_t Orbits = 0;      // orbits of the shard
  std::uint64_t Steps = 0;     // map steps taken so far
  double Seconds = 0;          // since the render began
  double StepsPerSecond = 0;   // Steps / Seconds (0 at first)
};

struct TDeepRunOptions {
  // Threads computing, the calling one included; 0 means one per core. Each thread beyond
  // the first takes Width × Height × (4, or 8 with shading) bytes of buffers: more than
  // DeepThreads allows are not started.
  int Threads = 0;
  // Set from any thread (or a signal handler) to stop: every thread stops within one round of
  // at most 64 steps of its orbits, and RenderDeep returns Stopped with a partial picture.
  const std::atomic<bool>* Stop = nullptr;
  // Called on the calling thread about every ProgressSeconds while the render runs, and once
  // at the end (when it is Done, with every orbit done). It may set Stop; an exception it
  // throws stops the render and leaves RenderDeep.
  std::function<void(const TDeepProgress&)> Progress;
  double ProgressSeconds = 0.5;
  // The orbits step at Params.Angle whatever the process-wide angle is: pictures at several
  // angles may be computed at once. When false, Params.Angle must be the process-wide angle.
  bool OwnAngle = false;
};

enum class TDeepStatus { Done, Stopped };

// The memory the per-thread buffers of one render may take together (SceneLimits'
// MaxThreadBufferBytes).
inline constexpr std::uint64_t MaxDeepThreadBufferBytes = std::uint64_t(1) << 30;

// The threads a render of Width x Height (Shading: with a hit count) runs on: Requested (0: one
// per core), at most one per core (more only share the cores and each takes a picture's
// buffers) and at most as many as MaxDeepThreadBufferBytes holds buffers for; at least one.
int DeepThreads(int Requested, int Width, int Height, bool Shading);

// Computes the buffers of Params's shard into Part (Part.Params := Params; Part.Complete tells
// whether the result is Done). Unless Options.OwnAngle, Params.Angle must be the process-wide
// angle (GetAngle(), bit for bit); Length ≥ 0, Width and Height ≥ 0, 0 ≤ Shard < Shards: else
// std::invalid_argument. Part's buffers are reused when they have the picture's size and kind
// (frames of a sweep), else made anew. std::bad_alloc when the buffers cannot be had. A stop
// while new buffers are filled leaves Part without buffers.
TDeepStatus RenderDeep(const TDeepParams& Params, const TDeepRunOptions& Options, TDeepPart& Part);
