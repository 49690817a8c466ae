#include "PointRasterizer.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kPointsPerThread = 250000;

inline std::uint32_t PixelOfRealColor(double C) {
  // Whole colours in range, the common case, without a library call.
  if (C >= 0.0 && C < 4294967296.0) {
    const auto I = static_cast<std::uint32_t>(C);
    if (static_cast<double>(I) == C) return FramePixelOf(I);
  }
  return FramePixelOf(ColorOfReal(static_cast<TKvR>(C)));
}

// Index of V along an axis by the literal extended-precision conversion; -1 outside.
inline int LiteralIndex(const TPixelAxisMap& Map, TKvR V) {
  const TKvR R = std::nearbyint(Map.Position(V));
  if (!(R >= 0 && R < static_cast<TKvR>(Map.Size()))) return -1;
  return static_cast<int>(R);
}

// Points whose row lies in [RowLo, RowHi).
void RasterizeBand(const TKvRealVectorList& Points, uchar* Bits, qsizetype Stride,
                   const TPixelAxisMap& XMap, const TPixelAxisMap& YMap, bool Colored,
                   std::uint32_t FixedPixel, int RowLo, int RowHi) {
  const double BandLo = YMap.Threshold(RowLo), BandHi = YMap.Threshold(RowHi);
  const TKvRealVectorList::Record* Records = Points.Records();
  const std::size_t Count = Points.size();
  for (std::size_t I = 0; I < Count; ++I) {
    const TKvRealVectorList::Record& R = Records[I];
    int Col, Row;
    std::uint32_t Pixel = FixedPixel;
    if (TKvRealVectorList::IsCompactRecord(R)) {
      const double NegY = -R.v[1];
      if (!(NegY >= BandLo && NegY < BandHi)) continue;
      Col = XMap.Map(R.v[0]);
      if (Col < 0) continue;
      Row = YMap.Map(NegY);
      if (Colored) Pixel = PixelOfRealColor(R.v[2]);
    } else {
      const std::size_t Length = Points.Length(I);
      if (Length < 2) continue;
      Row = LiteralIndex(YMap, -Points.Element(I, 1));
      if (Row < RowLo || Row >= RowHi) continue;
      Col = LiteralIndex(XMap, Points.Element(I, 0));
      if (Col < 0) continue;
      if (Colored) Pixel = FramePixelOf(Length >= 3 ? ColorOfReal(Points.Element(I, 2)) : 0);
    }
    reinterpret_cast<std::uint32_t*>(Bits + Row * Stride)[Col] = Pixel;
  }
}

}  // namespace

void RasterizePoints(const TKvRealVectorList& Points, QImage& Frame, const TPixelAxisMap& XMap,
                     const TPixelAxisMap& YMap, bool Colored, std::uint32_t FixedPixel) {
  const int H = Frame.height();
  if (Frame.isNull() || Points.empty() || H <= 0) return;
  const unsigned Cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t Wanted = std::max<std::size_t>(1, Points.size() / kPointsPerThread);
  const int Bands = int(std::min<std::size_t>({Wanted, Cores, 16, std::size_t(H)}));
  uchar* const Bits = Frame.bits();
  const qsizetype Stride = Frame.bytesPerLine();
  if (Bands == 1) {
    RasterizeBand(Points, Bits, Stride, XMap, YMap, Colored, FixedPixel, 0, H);
    return;
  }
  // Bands of rows are disjoint, so each thread keeps the order of the points in its band.
  auto Band = [&](int B) {
    RasterizeBand(Points, Bits, Stride, XMap, YMap, Colored, FixedPixel,
                  int(std::int64_t(H) * B / Bands), int(std::int64_t(H) * (B + 1) / Bands));
  };
  std::vector<std::thread> Threads;
  Threads.reserve(std::size_t(Bands - 1));
  int Started = 1;
  try {
    for (; Started < Bands; ++Started) Threads.emplace_back(Band, Started);
  } catch (const std::system_error&) {
    // No more threads to be had: this thread paints the remaining bands.
  }
  Band(0);
  for (int B = Started; B < Bands; ++B) Band(B);
  for (std::thread& T : Threads) T.join();
}
