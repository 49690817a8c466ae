// Pictures drawn from numbered sets of points without keeping the points: per pixel the
// highest number of a set that reached it (and, optionally, how many points did). When the
// sets are drawn in number order, each set's points in one colour and later points over
// earlier ones, a pixel shows the colour of the highest number reaching it: the buffers hold
// that picture. Buffers of the same frame merge exactly (maximum of the numbers, sum of the
// counts), so the sets may be drawn in any order, on any number of threads or machines, into
// buffers of their own. Plain C++ (no Qt); IndexCompose.h paints the buffers into a frame.
#pragma once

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

// Empty buffers of Width x Height pixels (no point anywhere).
TIndexBuffers MakeIndexBuffers(int Width, int Height, bool CountHits);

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
  // In blocks: first the pixels of a block's points (TPointPixelMap::PixelsOf), then the
  // updates, each pixel's buffer line fetched some points ahead, so that the memory accesses
  // overlap instead of waiting one by one.
  template <bool CountHits, typename TPoint>
  void PutPoints(std::int32_t Number, const TPoint* Points, std::size_t Count) {
    constexpr std::size_t kBlock = 128, kAhead = 16;
    std::size_t at[kBlock];
    for (std::size_t first = 0; first < Count; first += kBlock) {
      const std::size_t n =
          FMap.PixelsOf(Points + first, first + kBlock < Count ? kBlock : Count - first, at);
      for (std::size_t j = 0; j < n && j < kAhead; ++j) Fetch<CountHits>(at[j]);
      for (std::size_t j = 0; j < n; ++j) {
        if (j + kAhead < n) Fetch<CountHits>(at[j + kAhead]);
        if (FIndex[at[j]] < Number) FIndex[at[j]] = Number;
        if (CountHits) FHits[at[j]] += FHits[at[j]] != UINT32_MAX;
      }
    }
  }
  template <bool CountHits>
  void Fetch(std::size_t Pixel) const {
    __builtin_prefetch(FIndex + Pixel, 1);
    if (CountHits) __builtin_prefetch(FHits + Pixel, 1);
  }

  const TPointPixelMap& FMap;
  std::int32_t* FIndex;
  std::uint32_t* FHits;
  int FWidth;
};
