#include "PointRasterizer.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "Workers.h"

namespace {

constexpr std::size_t kPointsPerThread = 250000;

std::atomic<int> ThreadLimit{0};

inline std::uint32_t PixelOfRealColor(double C) {
  // Whole colours in range, the common case, without a library call.
  if (C >= 0.0 && C < 4294967296.0) {
    const auto I = static_cast<std::uint32_t>(C);
    if (static_cast<double>(I) == C) return FramePixelOf(I);
  }
  return FramePixelOf(ColorOfReal(static_cast<TKvR>(C)));
}

// The points [First, Last) whose row lies in [RowLo, RowHi), into the pixel rows at Bits.
// A written pixel always has 0xFF in its top byte, so a zeroed buffer shows which pixels
// a chunk wrote.
template <bool Banded, bool Colored>
void RasterizeRangeOf(const TKvRealVectorList& Points, std::size_t First, std::size_t Last,
                      uchar* Bits, qsizetype Stride, const TPixelAxisMap& XMap,
                      const TPixelAxisMap& YMap, std::uint32_t FixedPixel, int RowLo, int RowHi) {
  const double BandLo = YMap.Threshold(RowLo), BandHi = YMap.Threshold(RowHi);
  const int W = XMap.Size(), H = YMap.Size();
  const __m128d Scale = _mm_set_pd(YMap.EstimateScale(), XMap.EstimateScale());
  const __m128d Offset = _mm_set_pd(YMap.EstimateOffset(), XMap.EstimateOffset());
  const __m128d Limit = _mm_set_pd(YMap.EstimateLimit(), XMap.EstimateLimit());
  const __m128d Zero = _mm_setzero_pd();
  const __m128d NegateY = _mm_set_pd(-0.0, 0.0);
  const TKvRealVectorList::Record* Records = Points.Records();
  for (std::size_t I = First; I < Last; ++I) {
    const TKvRealVectorList::Record& R = Records[I];
    int Col, Row;
    std::uint32_t Pixel = FixedPixel;
    if (TKvRealVectorList::IsCompactRecord(R)) {
      // Both estimates at once: lane 0 is x, lane 1 is -y (the same IEEE operations as the
      // scalar estimate, so the same starting points for the exact walks).
      const __m128d V = _mm_xor_pd(_mm_loadu_pd(R.v), NegateY);
      const __m128d E = _mm_add_pd(_mm_mul_pd(V, Scale), Offset);
      const int Inside = _mm_movemask_pd(_mm_and_pd(_mm_cmpge_pd(E, Zero), _mm_cmplt_pd(E, Limit)));
      const double NegY = -R.v[1];
      if (Banded && !(NegY >= BandLo && NegY < BandHi)) continue;
      if (Inside == 3) {
        const __m128i K = _mm_cvttpd_epi32(E);
        Col = XMap.Walk(R.v[0], _mm_cvtsi128_si32(K));
        Row = YMap.Walk(NegY, _mm_cvtsi128_si32(_mm_srli_si128(K, 4)));
        if (static_cast<unsigned>(Col) >= static_cast<unsigned>(W) ||
            static_cast<unsigned>(Row) >= static_cast<unsigned>(H))
          continue;
      } else {
        Col = XMap.Map(R.v[0]);
        if (Col < 0) continue;
        Row = YMap.Map(NegY);
        if (Row < 0) continue;
      }
      if (Colored) Pixel = PixelOfRealColor(R.v[2]);
    } else {
      const std::size_t Length = Points.Length(I);
      if (Length < 2) continue;
      Row = YMap.LiteralIndex(-Points.Element(I, 1));
      if (Row < RowLo || Row >= RowHi) continue;
      Col = XMap.LiteralIndex(Points.Element(I, 0));
      if (Col < 0) continue;
      if (Colored) Pixel = FramePixelOf(Length >= 3 ? ColorOfReal(Points.Element(I, 2)) : 0);
    }
    reinterpret_cast<std::uint32_t*>(Bits + Row * Stride)[Col] = Pixel;
  }
}

void RasterizeRange(const TKvRealVectorList& Points, std::size_t First, std::size_t Last,
                    uchar* Bits, qsizetype Stride, const TPixelAxisMap& XMap,
                    const TPixelAxisMap& YMap, bool Colored, std::uint32_t FixedPixel, int RowLo,
                    int RowHi) {
  const bool Banded = RowLo > 0 || RowHi < YMap.Size();
  auto* Run = Banded ? (Colored ? RasterizeRangeOf<true, true> : RasterizeRangeOf<true, false>)
                     : (Colored ? RasterizeRangeOf<false, true> : RasterizeRangeOf<false, false>);
  Run(Points, First, Last, Bits, Stride, XMap, YMap, FixedPixel, RowLo, RowHi);
}

// Extra memory the split by points may take for its buffers.
std::atomic<std::size_t> MaxBufferBytes{std::size_t(2) << 20};

}  // namespace

void RasterizePoints(const TKvRealVectorList& Points, QImage& Frame, const TPixelAxisMap& XMap,
                     const TPixelAxisMap& YMap, bool Colored, std::uint32_t FixedPixel) {
  const int W = Frame.width(), H = Frame.height();
  if (Frame.isNull() || Points.empty() || H <= 0 || W <= 0) return;
  const std::size_t Count = Points.size();
  const int Limit = ThreadLimit.load(std::memory_order_relaxed);
  const int Cores = Limit > 0 ? Limit : CoreCount();
  const std::size_t Wanted = std::max<std::size_t>(1, Count / kPointsPerThread);
  const int Parts = int(std::min<std::size_t>({Wanted, std::size_t(Cores), 16}));
  uchar* const Bits = Frame.bits();
  const qsizetype Stride = Frame.bytesPerLine();
  if (Parts == 1) {
    RasterizeRange(Points, 0, Count, Bits, Stride, XMap, YMap, Colored, FixedPixel, 0, H);
    return;
  }
  const std::size_t FramePixels = std::size_t(W) * std::size_t(H);
  if (FramePixels * 4 * std::size_t(Parts - 1) <= MaxBufferBytes.load(std::memory_order_relaxed)) {
    // Split by points: each thread reads only its chunk. The first chunk writes into the
    // frame; each later chunk into a zeroed buffer of its own, laid over the frame in
    // chunk order afterwards, so a later point still wins.
    std::vector<std::vector<std::uint32_t>> Buffers(std::size_t(Parts - 1),
                                                    std::vector<std::uint32_t>(FramePixels, 0));
    RunOnThreads(Parts, [&](int P) {
      const std::size_t First = Count * std::size_t(P) / std::size_t(Parts);
      const std::size_t Last = Count * std::size_t(P + 1) / std::size_t(Parts);
      if (P == 0)
        RasterizeRange(Points, First, Last, Bits, Stride, XMap, YMap, Colored, FixedPixel, 0, H);
      else
        RasterizeRange(Points, First, Last, reinterpret_cast<uchar*>(Buffers[std::size_t(P - 1)].data()),
                       qsizetype(W) * 4, XMap, YMap, Colored, FixedPixel, 0, H);
    });
    for (const std::vector<std::uint32_t>& Buffer : Buffers) {
      const std::uint32_t* From = Buffer.data();
      for (int Row = 0; Row < H; ++Row, From += W) {
        auto* To = reinterpret_cast<std::uint32_t*>(Bits + Row * Stride);
        for (int Col = 0; Col < W; ++Col)
          if (From[Col] != 0) To[Col] = From[Col];
      }
    }
    return;
  }
  // A large frame: split by bands of rows instead. Bands are disjoint, so each thread
  // keeps the order of the points in its band; every thread reads all points.
  RunOnThreads(Parts, [&](int P) {
    RasterizeRange(Points, 0, Count, Bits, Stride, XMap, YMap, Colored, FixedPixel,
                   int(std::int64_t(H) * P / Parts), int(std::int64_t(H) * (P + 1) / Parts));
  });
}

void SetRasterizerThreads(int Count, std::size_t BufferBytes) {
  ThreadLimit.store(std::max(Count, 0), std::memory_order_relaxed);
  MaxBufferBytes.store(BufferBytes, std::memory_order_relaxed);
}
