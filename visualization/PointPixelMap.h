// TPointPixelMap: the frame pixel a point [x, y, ...] of a set lands on, exactly as the
// pixel-matrix kinds find it (RasterizePoints through the two TPixelAxisMaps when the view
// allows them, else the literal conversions WorldToPixelX, WorldToPixelY), so that code
// drawing points by other means puts every point on the same pixel. Plain C++ (no Qt).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "PixelAxisMap.h"
#include "PointPixelKernels.h"
#include "ViewState2D.h"

class TPointPixelMap {
 public:
  // What PointPixels gives for a point outside the frame.
  static constexpr std::uint32_t NoPixel = PointPixelKernels::NoPixel;

  // The view over a frame of Width x Height pixels (TPlotMap's conversions).
  TPointPixelMap(const TViewState2D& View, int Width, int Height) {
    FX.Prepare(View.ViewWidth, View.OriginFracX, Width);
    FY.Prepare(View.ViewHeight, View.OriginFracYFlipped, Height);
    FFast = FX.Usable() && FY.Usable();
    // The kernels take the views whose estimates settle nearly every point (a view far from the
    // origin may stray by pixels) in frames whose pixels have 32-bit offsets.
    FKernel = FFast && FX.EstimateSlack() < 0.25 && FY.EstimateSlack() < 0.25 &&
              std::uint64_t(Width) * std::uint64_t(Height) < PointPixelKernels::AskPixelOf;
    if (FKernel)
      FEstimates = {{FX.EstimateScale(), FY.EstimateScale()},
                    {FX.EstimateOffset(), FY.EstimateOffset()},
                    {FX.EstimateSlack(), FY.EstimateSlack()},
                    Width,
                    Height};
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

  // The estimates PointPixels hands the kernels, or null when it does not use them.
  const PointPixelKernels::TEstimates* KernelEstimates() const {
    return FKernel ? &FEstimates : nullptr;
  }

  // Whether PointPixels can answer for this frame: fewer than 2^32 − 1 pixels.
  bool HasPixels32() const {
    return std::uint64_t(Width()) * std::uint64_t(Height()) < PointPixelKernels::NoPixel;
  }

  // For each of Count points (members X and Y, doubles) the offset row × Width() + column of
  // PixelOf's pixel, or NoPixel outside the frame, into Pixels (Count long). Only when
  // HasPixels32(). Points laid out as { double X, Y; } (TMapPoint) go through the widest pixel
  // kernel (PointPixelKernels) where the view allows it: no branch that depends on a point but
  // for the rare one near a pixel's edge, which goes PixelOf's way.
  template <typename TPoint>
  void PointPixels(const TPoint* Points, std::size_t Count, std::uint32_t* Pixels) const {
    if (FKernel) {
      if constexpr (kPairs<TPoint>) {
        if (PointPixelKernels::Widest()(FEstimates, Points, Count, Pixels) > 0) [[unlikely]]
          for (std::size_t k = 0; k < Count; ++k)
            if (Pixels[k] == PointPixelKernels::AskPixelOf) Pixels[k] = Pixel32Of(Points[k]);
        return;
      }
    }
    for (std::size_t k = 0; k < Count; ++k) Pixels[k] = Pixel32Of(Points[k]);
  }

  // The pixels of Count points (members X and Y, doubles) that fall inside the frame, in their
  // order, as offsets row × Width() + column into Pixels (Count long at least); returns how
  // many. The pixels are PixelOf's (by PointPixels where it answers).
  template <typename TPoint>
  std::size_t PixelsOf(const TPoint* Points, std::size_t Count, std::size_t* Pixels) const {
    std::size_t n = 0;
    if (!HasPixels32()) {
      const std::size_t width = static_cast<std::size_t>(Width());
      for (std::size_t k = 0; k < Count; ++k) {
        int col, row;
        if (PixelOf(Points[k].X, Points[k].Y, col, row))
          Pixels[n++] = static_cast<std::size_t>(row) * width + static_cast<std::size_t>(col);
      }
      return n;
    }
    constexpr std::size_t kBlock = 256;
    std::uint32_t block[kBlock];
    for (std::size_t first = 0; first < Count; first += kBlock) {
      const std::size_t m = Count - first < kBlock ? Count - first : kBlock;
      PointPixels(Points + first, m, block);
      for (std::size_t k = 0; k < m; ++k) {
        Pixels[n] = block[k];
        n += block[k] != NoPixel;
      }
    }
    return n;
  }

 private:
  // Points whose X and Y are the two doubles of a 16-byte record, as the kernels read them.
  template <typename TPoint>
  static constexpr bool kPairs = std::is_standard_layout_v<TPoint> && sizeof(TPoint) == 16 &&
                                 std::is_same_v<decltype(TPoint::X), double>&& std::is_same_v<
                                     decltype(TPoint::Y), double>&& offsetof(TPoint, X) == 0 &&
                                 offsetof(TPoint, Y) == 8;

  template <typename TPoint>
  std::uint32_t Pixel32Of(const TPoint& Point) const {
    int col, row;
    if (!PixelOf(Point.X, Point.Y, col, row)) return NoPixel;
    return static_cast<std::uint32_t>(row) * static_cast<std::uint32_t>(Width()) +
           static_cast<std::uint32_t>(col);
  }

  TPixelAxisMap FX;
  TPixelAxisMap FY;
  bool FFast = false;
  bool FKernel = false;  // PointPixels may use the kernels
  PointPixelKernels::TEstimates FEstimates{};
};
