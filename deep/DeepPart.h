// A deep picture: the main window's detailed set ("henon", the 101 × 101 grid of orbits) drawn
// straight into per-pixel index buffers (IndexRaster.h) without storing its points, so that
// orbit lengths far beyond what memory holds can be drawn. TDeepParams says what is drawn;
// TDeepPart holds the buffers of the orbits of one shard (or of all of them).
//
// Shards split the grid's orbits by their index k (0 … 10200, grid order): shard K of N takes
// the orbits with k mod N = K. The buffers of the N shards of one picture merge exactly
// (MergeDeepParts), on one machine or many.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ColorModels.h"
#include "HenonMap.h"
#include "IndexRaster.h"
#include "KvStruct.h"

struct TDeepClip {
  TMapPoint TopLeft;      // (xmin, ymax)
  TMapPoint BottomRight;  // (xmax, ymin)
};

struct TDeepParams {
  double Angle = 0;               // α of the map
  int Length = 0;                 // map steps per orbit, ≥ 0
  std::uint32_t Seed = 0;         // the orbits' colours: TOrbitGrid::DrawColours(Seed)
  std::optional<TDeepClip> Clip;  // orbits clipped to a rectangle (ComputeOrbitClipped)
  std::array<TKvR, 4> View{};     // XMIN, XMAX, YMIN, YMAX of the picture
  int Width = 0;                  // frame size in pixels
  int Height = 0;
  bool Shading = false;  // count the points per pixel, for density shading
  int Shard = 0;         // this part's orbits: index mod Shards == Shard
  int Shards = 1;
};

// The names of the fields in which A and B differ, compared bit for bit ("angle", "length",
// "seed", "clip", "view", "size", "shading"), the shard fields left out.
std::vector<std::string> DifferingParams(const TDeepParams& A, const TDeepParams& B);

// The orbits' colours (TColor) in grid order.
std::vector<TColor> DeepColours(const TDeepParams& Params);

struct TDeepPart {
  TDeepParams Params;
  // Params.Width × Params.Height, counting hits when Params.Shading. The numbers are the
  // orbits' grid indices.
  TIndexBuffers Buffers;
  bool Complete = false;  // every orbit of the shard is in the buffers (the render was not stopped)
};
