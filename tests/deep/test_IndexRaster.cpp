// Index buffers: the highest number per pixel whatever the order, hit counts, exact merging.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "IndexRaster.h"

namespace {

struct TPoint {
  double X, Y;
};

// [0, 4] x [−1, 1] over 4 x 2 pixels: pixel (c, r) is centred on (c, 1 − r).
TPointPixelMap Map() { return TPointPixelMap(MakeViewState2D(0, 4, -1, 1), 4, 2); }

TEST(IndexRaster, KeepsTheHighestNumberAndCountsEveryPoint) {
  const TPointPixelMap map = Map();
  TIndexBuffers buffers = MakeIndexBuffers(4, 2, true);
  TIndexRaster raster(map, buffers);
  const TPoint a[] = {{0, 1}, {1, 0}, {1, 0}, {9, 9}, {-0.6, 1}};  // the last two miss
  const TPoint b[] = {{1, 0}, {3, 1}};
  raster.Put(7, a, 5);
  raster.Put(9, b, 1);
  raster.Put(2, b, 2);  // a lower number later loses
  EXPECT_EQ(buffers.Index, (std::vector<std::int32_t>{7, -1, -1, 2, -1, 9, -1, -1}));
  EXPECT_EQ(buffers.Hits, (std::vector<std::uint32_t>{1, 0, 0, 1, 0, 4, 0, 0}));

  TIndexBuffers plain = MakeIndexBuffers(4, 2, false);
  TIndexRaster(map, plain).Put(7, a, 5);
  EXPECT_EQ(plain.Index, (std::vector<std::int32_t>{7, -1, -1, -1, -1, 7, -1, -1}));
  EXPECT_TRUE(plain.Hits.empty());
}

TEST(IndexRaster, MergeTakesTheMaximumAndSaturatingSums) {
  TIndexBuffers a = MakeIndexBuffers(2, 1, true), b = MakeIndexBuffers(2, 1, true);
  a.Index = {5, -1};
  a.Hits = {UINT32_MAX - 1, 0};
  b.Index = {3, 8};
  b.Hits = {2, 1};
  MergeIndexBuffers(a, b);
  EXPECT_EQ(a.Index, (std::vector<std::int32_t>{5, 8}));
  EXPECT_EQ(a.Hits, (std::vector<std::uint32_t>{UINT32_MAX, 1}));

  TIndexBuffers other = MakeIndexBuffers(1, 2, true), uncounted = MakeIndexBuffers(2, 1, false);
  EXPECT_THROW(MergeIndexBuffers(a, other), std::invalid_argument);
  EXPECT_THROW(MergeIndexBuffers(a, uncounted), std::invalid_argument);
}

}  // namespace
