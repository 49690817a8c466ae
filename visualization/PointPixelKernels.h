// The loops behind TPointPixelMap::PointPixels: the frame pixels of many points at once from
// the axes' estimates alone (TPixelAxisMap::EstimateSlack tells when an estimate is the
// pixel), with no branch and no table read that depends on a point but for the rare point
// near a pixel's edge, which is left to the caller. One loop for every x86-64 processor (SSE2)
// and one for those with AVX2 (4 points at a time), chosen at run time; both give the same
// answers, bit for bit: the same products and sums of doubles, no fused multiply-add.
// Plain C++ (no Qt).
#pragma once

#include <cstddef>
#include <cstdint>

namespace PointPixelKernels {

// What a kernel answers besides a pixel.
inline constexpr std::uint32_t NoPixel = UINT32_MAX;         // outside the frame
inline constexpr std::uint32_t AskPixelOf = UINT32_MAX - 1;  // near an edge: PixelOf decides

// What the kernels need of a view: for x (index 0) and −y (index 1) the estimate
// E = V · Scale + Offset and its slack (TPixelAxisMap), and the frame's size in pixels, Width ×
// Height < 2^32 − 2; each Slack below 1/4.
struct TEstimates {
  double Scale[2], Offset[2], Slack[2];
  int Width, Height;
};

// Out[k] for k < Count: the pixel of point k, row × Width + column, or NoPixel, or AskPixelOf;
// returns how many points got AskPixelOf. Point k's x and y are the doubles at Points + k ×
// 16 bytes and 8 bytes further (a struct { double X, Y; }).
using TKernel = std::size_t (*)(const TEstimates& Estimates, const void* Points, std::size_t Count,
                                std::uint32_t* Out);

std::size_t Sse2(const TEstimates& Estimates, const void* Points, std::size_t Count,
                 std::uint32_t* Out);
// Only where the processor has AVX2.
std::size_t Avx2(const TEstimates& Estimates, const void* Points, std::size_t Count,
                 std::uint32_t* Out);

// Whether this processor has AVX2 (and the system keeps its registers).
bool HasAvx2();
// The widest kernel this processor runs: Avx2 where it can, else Sse2.
TKernel Widest();

}  // namespace PointPixelKernels
