// The fast point path must give exactly the pixels of the literal extended-precision
// conversions: ties, points just outside the frame, special values, threads.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "ControlFixture.h"
#include "PixelAxisMap.h"
#include "PointRasterizer.h"

namespace {

// The literal conversion along one axis: the index in [0, N) or -1.
int LiteralIndex(TKvR V, TKvR Extent, TKvR Origin, int N) {
  // nearbyint rounds ties to even in the default rounding mode. For the view -8 to 8 on 16 pixels,
  // V = -7.5 gives 0.5 and index 0, V = -6.5 gives 1.5 and index 2, and V = 7.5 gives 15.5, which
  // rounds to 16 and is outside. A NaN fails both comparisons and yields -1.
  const TKvR R = std::nearbyint(static_cast<TKvR>(N) * (V / Extent + Origin));
  return R >= 0 && R < N ? static_cast<int>(R) : -1;
}

struct AxisCase {
  TKvR Min, Max;
  int N;
};

// The first view has pixels one unit wide, so its ties are exact in binary. The one at 1e6 is so
// narrow that a pixel spans only four or five doubles, which exposes a boundary that is off by a
// single double.
const AxisCase kAxes[] = {
    {-8, 8, 16},        {-1.5L, 1.5L, 1104},  {-10, 10, 400}, {-0.3L, 2.7L, 997},
    {1e6L, 1e6L + 3e-7L, 579}, {-1e-300L, 3e-300L, 7}, {0.1L, 0.7L, 1},
};

}  // namespace

TEST(FastPath, AxisMapEqualsTheLiteralConversion) {
  std::mt19937_64 Random(12345);
  for (const AxisCase& A : kAxes) {
    // With this origin V = Min lands on 0 and V = Max on N, so the upper edge itself is already
    // outside.
    const TKvR Extent = A.Max - A.Min, Origin = -A.Min / Extent;
    TPixelAxisMap Map;
    Map.Prepare(Extent, Origin, A.N);
    ASSERT_TRUE(Map.Usable());
    std::vector<double> Values = {0.0, -0.0, std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::denorm_min(), 1e308, -1e308};
    // Runs two pixels past both ends. The cast to double can move a value off its exact tie, hence
    // the neighbour on either side as well.
    for (int K = -2; K <= A.N + 2; ++K) {
      // Pixel edges and centres, ties included, and their neighbours.
      for (TKvR F : {TKvR(-0.5), TKvR(0), TKvR(0.5)}) {
        const double V = static_cast<double>(A.Min + (K + F) * Extent / A.N);
        Values.push_back(V);
        Values.push_back(std::nextafter(V, 1e308));
        Values.push_back(std::nextafter(V, -1e308));
      }
      // Thresholds are asked for 0 to N inclusive, one more than there are pixels.
      if (K >= 0 && K <= A.N) {
        const double T = Map.Threshold(K);
        Values.push_back(T);
        Values.push_back(std::nextafter(T, -1e308));
      }
    }
    // The range reaches one full extent beyond each edge, so about a third of the draws fall
    // inside the view.
    std::uniform_real_distribution<double> Near(static_cast<double>(A.Min - Extent),
                                                static_cast<double>(A.Max + Extent));
    for (int I = 0; I < 20000; ++I) Values.push_back(Near(Random));
    for (double V : Values)
      ASSERT_EQ(Map.Map(V), LiteralIndex(V, Extent, Origin, A.N))
          << "view [" << double(A.Min) << ", " << double(A.Max) << "] N " << A.N << " V " << V;
  }
}

TEST(FastPath, AxisMapRefusesViewsItCannotMap) {
  TPixelAxisMap Map;
  Map.Prepare(0, 0, 10);
  EXPECT_FALSE(Map.Usable());
  Map.Prepare(-1, 0, 10);
  EXPECT_FALSE(Map.Usable());
  Map.Prepare(1, std::numeric_limits<TKvR>::infinity(), 10);
  EXPECT_FALSE(Map.Usable());
  Map.Prepare(1, 0, 0);
  EXPECT_FALSE(Map.Usable());
}

// The whole path: a set with ties, points just outside, vectors that are not compact, and
// enough points to be split over threads, against the literal conversions point by point.
TEST(FastPath, ColoredPointSetIsPixelIdenticalToTheLiteralConversions) {
  auto C = MakeControl(221, 97);
  C->SetView(-1.3L, 1.7L, -0.9L, 0.4L);
  TKvSet Set;
  std::mt19937_64 Random(7);
  std::uniform_real_distribution<double> X(-1.4, 1.8), Y(-1.0, 0.5);
  const TKvR PW = C->ViewWidth / 221, PH = C->ViewHeight / 97;
  for (int I = 0; I < 600000; ++I) {
    double PX = X(Random), PY = Y(Random);
    // The column runs from -1 to 221 and the row below from -1 to 97, so there are ties on both
    // sides of each edge as well as inside the frame.
    if (I % 5 == 0) PX = static_cast<double>(C->XMin + (int(I % 223) - 1 + 0.5L) * PW);  // ties
    if (I % 7 == 0) PY = static_cast<double>(C->YMax - (int(I % 99) - 1 + 0.5L) * PH);
    // Later conditions overwrite earlier ones: I = 55 is divisible by 5 and by 11 and ends up
    // beyond the right edge, not on a tie.
    if (I % 11 == 0) PX = std::nextafter(static_cast<double>(C->XMax), 10.0);  // just outside
    if (I % 13 == 0) PY = std::nextafter(static_cast<double>(C->YMin), -10.0);
    // 600000 points fall on 21437 pixels, so most pixels are hit many times. The random colours
    // reveal a split over threads that lets a point other than the last one win.
    Set.RealVectors.PushPoint(PX, PY, double(Random() & 0xFFFFFF));
  }
  // Vectors the compact storage keeps aside: they take the literal path.
  Set.RealVectors.push_back(TKvRArray{0.1L + 1e-19L, 0.1L, 0x0000FF});
  Set.RealVectors.push_back(TKvRArray{0.2L, -0.3L, 0x00FF00, 7});
  // A single component gives no position; the expected picture skips such a vector too.
  Set.RealVectors.push_back(TKvRArray{0.5L});
  Set.RealVectors.push_back(TKvRArray{std::numeric_limits<TKvR>::quiet_NaN(), 0, 0});
  AnswerWith(*C, Set);
  C->AddJob(MakeJob(diColoredPointSet, "s"), 0);
  C->BgColor = 0x808080;

  QImage Expected(221, 97, QImage::Format_RGB32);
  Expected.fill(0xFF808080u);
  // Drawn in the order of the set, so the last point on a pixel decides its colour.
  for (std::size_t I = 0; I < Set.RealVectors.size(); ++I) {
    const TKvRArray P = Set.RealVectors.Get(I);
    if (P.size() < 2) continue;
    const int PX = C->WorldToPixelX(P[0]), PY = C->WorldToPixelY(P[1]);
    if (PX < 0 || PX >= 221 || PY < 0 || PY >= 97) continue;
    const TColor Colour = P.size() >= 3 ? ColorOfReal(P[2]) : 0;
    Expected.setPixel(PX, PY, 0xFF000000u | ColorToPixel(Colour & 0xFFFFFF));
  }
  // One thread; two split by points; two split by bands.
  struct Split {
    int Threads;
    std::size_t BufferBytes;
  } Splits[] = {{1, std::size_t(64) << 20}, {2, std::size_t(64) << 20}, {2, 0}};
  for (const Split& S : Splits) {
    SetRasterizerThreads(S.Threads, S.BufferBytes);
    C->Redraw();
    ASSERT_EQ(C->Frame().size(), Expected.size());
    for (int Row = 0; Row < 97; ++Row)
      for (int Col = 0; Col < 221; ++Col)
        ASSERT_EQ(C->Frame().pixel(Col, Row), Expected.pixel(Col, Row))
            << Col << "," << Row << " threads " << S.Threads << " buffers " << S.BufferBytes;
  }
  // The setting belongs to no control and would otherwise carry over into later tests.
  SetRasterizerThreads(0);
}

TEST(FastPath, ColourOfARealAndItsPixel) {
  EXPECT_EQ(ColorOfReal(255), 255u);
  // Ties go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Below, -1 wraps to all bits
  // set, while a value too large for a colour and a NaN both give 0.
  EXPECT_EQ(ColorOfReal(2.5L), 2u);
  EXPECT_EQ(ColorOfReal(3.5L), 4u);
  EXPECT_EQ(ColorOfReal(-1), 0xFFFFFFFFu);
  EXPECT_EQ(ColorOfReal(1e30L), 0u);
  EXPECT_EQ(ColorOfReal(std::numeric_limits<TKvR>::quiet_NaN()), 0u);
  for (TColor C : {0x000000u, 0x0000FFu, 0x123456u, 0xFFFFFFu})
    EXPECT_EQ(FramePixelOf(C), 0xFF000000u | ColorToPixel(C));
}
