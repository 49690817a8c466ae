// The ranges of everything a scene holds, in one table: the session reader, the command-line
// options and the window's dialogs all check against these numbers, and their messages quote
// them.
#pragma once

#include <cstdint>
#include <numbers>

#include "Indicators.h"

namespace SceneLimits {

// The largest orbit length of a stored set (the window's detailed set, picked orbits): its
// points are kept, point by point.
inline constexpr int MaxOrbitLength = 100000;
// The largest orbit length of a streamed picture (`render`, the window's deep picture): its
// orbits are drawn as they are computed and never stored, so the length costs time, not memory.
inline constexpr int MaxStreamedLength = 100000000;
// The longest period the search for symmetric periodic orbits looks for: the scan along the
// symmetry curves resolves the roots of the half-period conditions up to about this period.
inline constexpr int MaxSearchPeriod = 24;
// The longest period Newton's method is asked for (an orbit found near a point, the manifolds of
// a periodic orbit).
inline constexpr int MaxNewtonPeriod = 100;
// Steps of an indicator (the indicator map, orbits coloured by an indicator).
inline constexpr int MaxIndicatorSteps = Analysis::MaxIndicatorSteps;
// The arc length of a manifold branch.
inline constexpr double MaxManifoldArc = 1000;
// The points of all manifold branches together (the growth of a branch stops at its share).
inline constexpr double MaxManifoldPoints = 4e6;
// Transform → Fade: after this many every colour is black.
inline constexpr int MaxFades = 8;
// Orbit starts and points beyond this escape at once; larger numbers are taken as mistakes.
inline constexpr double MaxStart = 1e6;
// The angle in radians (any angle is one of [0, 2π); larger numbers are taken as mistakes).
inline constexpr double MaxAngle = 1e6;
// The angle range periodic orbits are followed over (`continue`): one turn holds every map.
inline constexpr double MaxContinuationSpan = 6.283185307179586;
// The angles a parameter chart spans and the bounded area is computed at: above 0, at most π
// (the map at −α is the map at α mirrored, and O is elliptic for 0 < α < π).
inline constexpr double MaxChartAngle = std::numbers::pi;
// The angles one run of the bounded area is computed at.
inline constexpr int MaxAreaAngles = 100000;
// A side of the plot a scene is drawn for.
inline constexpr int MaxPlotSide = 16384;
// The largest picture the program makes: 1 GiB of 32-bit pixels.
inline constexpr std::uint64_t MaxPictureBytes = std::uint64_t(1) << 30;
// A side of a PNG file written: PNG's readers (libpng's default limit) refuse wider or taller
// pictures, so none is written.
inline constexpr int MaxPngSide = 1000000;
// The memory the per-thread pixel buffers of one render may take together; the threads drawing
// a picture are as many as the cores at most, and fewer where their buffers would pass this.
inline constexpr std::uint64_t MaxThreadBufferBytes = std::uint64_t(1) << 30;
// Picked orbits and orbits found by Newton's method a scene holds.
inline constexpr int MaxPickedOrbits = 1000;
// The points of all picked orbits together (their lengths summed): they are kept, 24 bytes
// each, so this is about 240 MB. The window picks orbits of 5000 points: its sessions stay
// far below.
inline constexpr std::int64_t MaxPickedPoints = 10000000;
inline constexpr std::int64_t PickedPointBytes = 24;
inline constexpr int MaxNewtonOrbits = 1000;
// A session file is a few KiB; larger files are refused before they are parsed.
inline constexpr std::int64_t MaxSessionFileBytes = 4 * 1024 * 1024;
// The parts of a split render.
inline constexpr int MaxShards = 1000000;

}  // namespace SceneLimits
