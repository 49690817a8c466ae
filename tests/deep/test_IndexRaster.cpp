// Index buffers: the highest number per pixel whatever the order, hit counts, exact merging.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

#include "HenonMap.h"
#include "IndexRaster.h"
#include "PointPixelKernels.h"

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

// The pixels of many points at once are PixelOf's, point by point: on pixel edges and
// centres, just outside the frame, far away, for special values, and in views far from the
// origin, deep, or mirrored (where the axis maps cannot be used).
TEST(IndexRaster, PixelsOfManyPointsAreThoseOfEachPoint) {
  struct TView {
    TKvR XMin, XMax, YMin, YMax;
    int Width, Height;
  };
  const TView views[] = {{-1.5L, 1.5L, -0.84375L, 0.84375L, 192, 108},
                         {0, 4, -1, 1, 4, 2},
                         {1e6L, 1e6L + 3e-7L, -2e-7L, 1e-7L, 57, 31},
                         {0.31L, 0.31L + 1e-12L, 0.2L, 0.2L + 1e-12L, 40, 40},
                         {1.5L, -1.5L, -1, 1, 30, 20}};
  const double inf = std::numeric_limits<double>::infinity();
  for (const TView& v : views) {
    const TPointPixelMap map(MakeViewState2D(v.XMin, v.XMax, v.YMin, v.YMax), v.Width, v.Height);
    std::vector<double> xs = {0, -0.0, inf, -inf, std::nan(""), 1e308, -1e308};
    std::vector<double> ys = xs;
    for (int k = -2; k <= 2 * std::max(v.Width, v.Height) + 4; ++k) {
      // Multiples of half a pixel (edges and centres) and their neighbouring doubles.
      const double x = static_cast<double>(v.XMin + (v.XMax - v.XMin) * k / (2 * v.Width));
      const double y = static_cast<double>(v.YMin + (v.YMax - v.YMin) * k / (2 * v.Height));
      xs.insert(xs.end(), {std::nextafter(x, -inf), x, std::nextafter(x, inf)});
      ys.insert(ys.end(), {std::nextafter(y, -inf), y, std::nextafter(y, inf)});
    }
    std::vector<TPoint> points;
    for (std::size_t k = 0; k < xs.size(); ++k)
      for (std::size_t j = 0; j < ys.size(); j += 1 + k % 5) points.push_back({xs[k], ys[j]});
    std::vector<std::size_t> expected, got(points.size());
    for (const TPoint& p : points) {
      int col, row;
      if (map.PixelOf(p.X, p.Y, col, row))
        expected.push_back(std::size_t(row) * std::size_t(v.Width) + std::size_t(col));
    }
    got.resize(map.PixelsOf(points.data(), points.size(), got.data()));
    EXPECT_GT(expected.size(), 100u);
    EXPECT_EQ(got, expected) << double(v.XMin) << " " << v.Width;
  }
}

// The pixel kernels (SSE2, and AVX2 where the processor has it) settle a point only with
// PixelOf's answer, and leave few points to PixelOf; PointPixels, which settles the rest, is
// PixelOf point by point. Views where the kernels apply (the default view, tiny, one pixel,
// deep, wide, far from the origin) and where they do not (farther still, mirrored); points on
// pixel edges and centres and the doubles beside them, at and beyond the frame's edges, special
// values and random points; every count of points modulo 4.
TEST(IndexRaster, PixelKernelsSettlePointsAsPixelOfDoes) {
  struct TView {
    const char* Name;
    TKvR XMin, XMax, YMin, YMax;
    int Width, Height;
    bool Kernels;  // whether the kernels apply
  };
  const TView views[] = {{"default", -1.5L, 1.5L, -0.84375L, 0.84375L, 1920, 1080, true},
                         {"tiny", 0, 4, -1, 1, 4, 2, true},
                         {"one pixel", 0.25L, 0.5L, -1, 1, 1, 1, true},
                         {"deep", 0.31L, 0.31L + 1e-12L, 0.2L, 0.2L + 1e-12L, 40, 40, true},
                         {"wide", -2, 2, 0.1L, 0.10001L, 3000, 3, true},
                         {"far", 1e6L, 1e6L + 3e-7L, -2e-7L, 1e-7L, 57, 31, true},
                         {"farther", 1e6L, 1e6L + 3e-9L, -2e-9L, 1e-9L, 57, 31, false},
                         {"mirrored", 1.5L, -1.5L, -1, 1, 30, 20, false}};
  const double inf = std::numeric_limits<double>::infinity();
  std::mt19937_64 random(7);
  for (const TView& v : views) {
    const TPointPixelMap map(MakeViewState2D(v.XMin, v.XMax, v.YMin, v.YMax), v.Width, v.Height);
    ASSERT_EQ(map.KernelEstimates() != nullptr, v.Kernels) << v.Name;
    std::vector<double> xs = {0, -0.0, inf, -inf, std::nan(""), 1e308, -1e308, 4.9e-324};
    std::vector<double> ys = xs;
    for (int k = -4; k <= 2 * std::max(v.Width, v.Height) + 4; ++k) {
      const double x = static_cast<double>(v.XMin + (v.XMax - v.XMin) * k / (2 * v.Width));
      const double y = static_cast<double>(v.YMin + (v.YMax - v.YMin) * k / (2 * v.Height));
      for (int ulps = -2; ulps <= 2; ++ulps) {
        double xe = x, ye = y;
        for (int u = 0; u < std::abs(ulps); ++u) {
          xe = std::nextafter(xe, ulps < 0 ? -inf : inf);
          ye = std::nextafter(ye, ulps < 0 ? -inf : inf);
        }
        xs.push_back(xe);
        ys.push_back(ye);
      }
    }
    std::vector<TMapPoint> points;
    for (std::size_t k = 0; k < xs.size(); ++k)
      for (std::size_t j = 0; j < 8; ++j)
        points.push_back({xs[k], ys[(k * 7919 + j * 131) % ys.size()]});
    const std::size_t edgePoints = points.size();
    std::uniform_real_distribution<double> across(-2, 2);
    const double x0 = double(v.XMin), y0 = double(v.YMin);
    const double dx = double(v.XMax - v.XMin), dy = double(v.YMax - v.YMin);
    for (int k = 0; k < 20000; ++k)
      points.push_back({x0 + dx * across(random), y0 + dy * across(random)});

    std::vector<std::uint32_t> expected;
    for (const TMapPoint& p : points) {
      int col, row;
      expected.push_back(map.PixelOf(p.X, p.Y, col, row)
                             ? std::uint32_t(row) * std::uint32_t(v.Width) + std::uint32_t(col)
                             : TPointPixelMap::NoPixel);
    }
    std::vector<std::uint32_t> got(points.size());
    map.PointPixels(points.data(), points.size(), got.data());
    EXPECT_EQ(got, expected) << v.Name;

    if (!map.KernelEstimates()) continue;
    std::vector<PointPixelKernels::TKernel> kernels = {PointPixelKernels::Sse2};
    if (PointPixelKernels::HasAvx2()) kernels.push_back(PointPixelKernels::Avx2);
    for (const PointPixelKernels::TKernel kernel : kernels) {
      for (std::size_t skip = 0; skip < 4; ++skip) {
        const std::size_t n = points.size() - skip;
        std::vector<std::uint32_t> out(n);
        const std::size_t asked =
            kernel(*map.KernelEstimates(), points.data() + skip, n, out.data());
        std::size_t asks = 0, randomAsks = 0;
        for (std::size_t k = 0; k < n; ++k) {
          if (out[k] == PointPixelKernels::AskPixelOf) {
            ++asks;
            randomAsks += k + skip >= edgePoints;
            continue;
          }
          ASSERT_EQ(out[k], expected[k + skip])
              << v.Name << ", kernel " << (kernel == PointPixelKernels::Sse2 ? "SSE2" : "AVX2")
              << ", point (" << points[k + skip].X << ", " << points[k + skip].Y << ")";
        }
        EXPECT_EQ(asked, asks);
        EXPECT_LT(randomAsks, 1000u) << v.Name;  // of 20000: few, even far from the origin
      }
    }
  }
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
