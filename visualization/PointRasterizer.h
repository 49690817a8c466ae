// Writing the points of a set into a frame, one pixel per point (the pixel-matrix method
// of diPointSet and diColoredPointSet).
#pragma once

#include <QImage>

#include <cstdint>

#include "FramePixel.h"
#include "KvStruct.h"
#include "PixelAxisMap.h"

// Writes every point [x, y, ...] of Points whose pixel (XMap index of x, YMap index of -y)
// lies in Frame, in order, so later points overwrite earlier ones. The colour is
// round(P[2]) per point when Colored (0 for vectors shorter than 3), else FixedPixel.
// Vectors shorter than 2 are skipped. Both maps must be Usable() and sized like Frame.
// Large sets are split over threads, by points with a buffer per extra thread while the
// buffers stay small, else by bands of frame rows; the result is the same.
void RasterizePoints(const TKvRealVectorList& Points, QImage& Frame, const TPixelAxisMap& XMap,
                     const TPixelAxisMap& YMap, bool Colored, std::uint32_t FixedPixel);

// Threads RasterizePoints may use (0, the default, means all cores) and the memory its
// buffers may take (2 MiB by default; 0 forces the split by bands). For measurements and
// tests.
void SetRasterizerThreads(int Count, std::size_t MaxBufferBytes = std::size_t(2) << 20);
