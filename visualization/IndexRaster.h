// Pictures drawn from numbered sets of points without keeping the points: per pixel the
// highest number of a set that reached it (and, optionally, how many points did). When the
// sets are drawn in number order, each set's points in one colour and later points over
// earlier ones, a pixel shows the colour of the highest number reaching it: the buffers hold
// that picture. Buffers of the same frame merge exactly (maximum of the numbers, sum of the
// counts), so the sets may be drawn in any order, on any number of threads or machines, into
// buffers of their own. Plain C++ (no Qt); IndexCompose.h paints the buffers into a frame.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "PointPixelMap.h"

struct TIndexBuffers {
  int Width = 0;
  int Height = 0;
  bool CountsHits = false;
  // Width x Height values, row by row from the top. −1 where no point fell.
  std::vector<std::int32_t> Index;
  // When CountsHits, the points that fell on each pixel (saturating at 2^32 − 1) in the same
  // layout; else empty.
  std::vector<std::uint32_t> Hits;

  bool operator==(const TIndexBuffers&) const = default;
};

// Empty buffers of Width x Height pixels (no point anywhere). They are filled in bands of 16 MiB:
// once Stop turns true the filling ends, and the buffers are left short (not to be used).
TIndexBuffers MakeIndexBuffers(int Width, int Height, bool CountHits,
                               const std::atomic<bool>* Stop = nullptr);

// Into := Into merged with From: per pixel the larger number and the sum of the counts
// (saturating). Both must have the same size and both count hits or neither; else
// std::invalid_argument.
void MergeIndexBuffers(TIndexBuffers& Into, const TIndexBuffers& From);

// Draws points into one set of buffers; one raster per thread.
class TIndexRaster {
 public:
  // Buffers has the map's size and lives as long as the raster.
  TIndexRaster(const TPointPixelMap& Map, TIndexBuffers& Buffers)
      : FMap(Map),
        FIndex(Buffers.Index.data()),
        FHits(Buffers.CountsHits ? Buffers.Hits.data() : nullptr),
        FWidth(Buffers.Width) {}

  // Points of the set numbered Number (≥ 0), each with members X and Y (doubles), onto the
  // pixels TPointPixelMap finds for them; points outside the frame are skipped.
  template <typename TPoint>
  void Put(std::int32_t Number, const TPoint* Points, std::size_t Count) {
    if (FHits != nullptr)
      PutPoints<true>(Number, Points, Count);
    else
      PutPoints<false>(Number, Points, Count);
  }

 private:
  // In blocks: first the pixels of a block's points (TPointPixelMap::PointPixels), then the
  // updates, with no branch that depends on a point (a point outside the frame updates a spare
  // pixel), so that mispredictions do not stall the updates' cache misses.
  template <bool CountHits, typename TPoint>
  void PutPoints(std::int32_t Number, const TPoint* Points, std::size_t Count) {
    if (!FMap.HasPixels32()) return PutPointsOfLargeFrame<CountHits>(Number, Points, Count);
    constexpr std::size_t kBlock = 256;
    std::uint32_t at[kBlock];
    for (std::size_t first = 0; first < Count; first += kBlock) {
      const std::size_t n = first + kBlock < Count ? kBlock : Count - first;
      FMap.PointPixels(Points + first, n, at);
      for (std::size_t j = 0; j < n; ++j) {
        const bool inside = at[j] != TPointPixelMap::NoPixel;
        std::int32_t* index = inside ? FIndex + at[j] : &FSpareIndex;
        const std::int32_t was = *index;
        *index = was < Number ? Number : was;
        if (CountHits) {
          std::uint32_t* hits = inside ? FHits + at[j] : &FSpareHits;
          *hits += *hits != UINT32_MAX;
        }
      }
    }
  }

  template <bool CountHits, typename TPoint>
  void PutPointsOfLargeFrame(std::int32_t Number, const TPoint* Points, std::size_t Count) {
    for (std::size_t k = 0; k < Count; ++k) {
      int col, row;
      if (!FMap.PixelOf(Points[k].X, Points[k].Y, col, row)) continue;
      const std::size_t at = std::size_t(row) * std::size_t(FWidth) + std::size_t(col);
      if (FIndex[at] < Number) FIndex[at] = Number;
      if (CountHits) FHits[at] += FHits[at] != UINT32_MAX;
    }
  }

  const TPointPixelMap& FMap;
  std::int32_t* FIndex;
  std::uint32_t* FHits;
  int FWidth;
  std::int32_t FSpareIndex = 0;  // what points outside the frame update
  std::uint32_t FSpareHits = 0;
};
