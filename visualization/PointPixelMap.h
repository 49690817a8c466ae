// TPointPixelMap: the frame pixel a point [x, y, ...] of a set lands on, exactly as the
// pixel-matrix kinds find it (RasterizePoints through the two TPixelAxisMaps when the view
// allows them, else the literal conversions WorldToPixelX, WorldToPixelY), so that code
// drawing points by other means puts every point on the same pixel. Plain C++ (no Qt).
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "PixelAxisMap.h"
#include "ViewState2D.h"

class TPointPixelMap {
 public:
  // The view over a frame of Width x Height pixels (TPlotMap's conversions).
  TPointPixelMap(const TViewState2D& View, int Width, int Height) {
    FX.Prepare(View.ViewWidth, View.OriginFracX, Width);
    FY.Prepare(View.ViewHeight, View.OriginFracYFlipped, Height);
    FFast = FX.Usable() && FY.Usable();
    if (FFast) {
      FScale = _mm_set_pd(FY.EstimateScale(), FX.EstimateScale());
      FOffset = _mm_set_pd(FY.EstimateOffset(), FX.EstimateOffset());
    }
  }

  int Width() const { return FX.Size(); }
  int Height() const { return FY.Size(); }

  // The column and row of the point (X, Y); false (Col, Row unspecified) when it falls
  // outside the frame.
  bool PixelOf(double X, double Y, int& Col, int& Row) const {
    if (FFast) {
      Col = FX.Map(X);
      if (Col < 0) return false;
      Row = FY.Map(-Y);
      return Row >= 0;
    }
    Col = FX.LiteralIndex(X);
    if (Col < 0) return false;
    Row = FY.LiteralIndex(-static_cast<TKvR>(Y));
    return Row >= 0;
  }

  // The pixels of Count points (members X and Y, doubles) that fall inside the frame, in their
  // order, as offsets row × Width() + column into Pixels (Count long at least); returns how
  // many. The pixels are PixelOf's.
  //
  // For the pixels of many points at once, with no branch that depends on a point but for
  // the rare one whose estimate is off by a pixel or more: both estimates at once (lane 0 x,
  // lane 1 −y; TPixelAxisMap's own), clamped into the frame, then the thresholds on either
  // side of the estimate tell whether it is the point's pixel, and the frame's outer
  // thresholds whether the point lies outside; any other point goes PixelOf's way.
  template <typename TPoint>
  std::size_t PixelsOf(const TPoint* Points, std::size_t Count, std::size_t* Pixels) const {
    if (!FFast) return PixelsOfSlowly(Points, Count, Pixels);
    const double* tx = FX.Thresholds();
    const double* ty = FY.Thresholds();
    const int nx = FX.Size(), ny = FY.Size();
    const double x0 = tx[0], x1 = tx[nx], y0 = ty[0], y1 = ty[ny];
    const std::size_t width = static_cast<std::size_t>(nx);
    std::size_t n = 0;
    for (std::size_t k = 0; k < Count; ++k) {
      const double x = Points[k].X, y = -Points[k].Y;
      const __m128d e = _mm_add_pd(_mm_mul_pd(_mm_set_pd(y, x), FScale), FOffset);
      const __m128i estimate = _mm_cvttpd_epi32(e);  // out of range: INT_MIN
      int col = _mm_cvtsi128_si32(estimate);
      int row = _mm_cvtsi128_si32(_mm_srli_si128(estimate, 4));
      col = col < 0 ? 0 : col >= nx ? nx - 1 : col;
      row = row < 0 ? 0 : row >= ny ? ny - 1 : row;
      const bool outside = !(x >= x0) | !(x < x1) | !(y >= y0) | !(y < y1);  // NaN too
      const bool exact = (x >= tx[col]) & (x < tx[col + 1]) & (y >= ty[row]) & (y < ty[row + 1]);
      if (!(outside | exact)) [[unlikely]] {
        n += PixelsOfSlowly(Points + k, 1, Pixels + n);
        continue;
      }
      Pixels[n] = static_cast<std::size_t>(row) * width + static_cast<std::size_t>(col);
      n += !outside;
    }
    return n;
  }

 private:
  template <typename TPoint>
  std::size_t PixelsOfSlowly(const TPoint* Points, std::size_t Count, std::size_t* Pixels) const {
    std::size_t n = 0;
    const std::size_t width = static_cast<std::size_t>(Width());
    for (std::size_t k = 0; k < Count; ++k) {
      int col, row;
      if (PixelOf(Points[k].X, Points[k].Y, col, row))
        Pixels[n++] = static_cast<std::size_t>(row) * width + static_cast<std::size_t>(col);
    }
    return n;
  }

  TPixelAxisMap FX;
  TPixelAxisMap FY;
  bool FFast = false;
  __m128d FScale{}, FOffset{};  // of the estimates: x in lane 0, −y in lane 1
};
