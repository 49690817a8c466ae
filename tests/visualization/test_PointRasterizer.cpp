// The fast point path must give exactly the pixels of the literal extended-precision
// conversions: ties, points just outside the frame, vectors kept aside, threads.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "ControlFixture.h"
#include "PointRasterizer.h"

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
    if (I % 5 == 0) PX = static_cast<double>(C->XMin + (int(I % 223) - 1 + 0.5L) * PW);  // ties
    if (I % 7 == 0) PY = static_cast<double>(C->YMax - (int(I % 99) - 1 + 0.5L) * PH);
    if (I % 11 == 0) PX = std::nextafter(static_cast<double>(C->XMax), 10.0);  // just outside
    if (I % 13 == 0) PY = std::nextafter(static_cast<double>(C->YMin), -10.0);
    Set.RealVectors.PushPoint(PX, PY, double(Random() & 0xFFFFFF));
  }
  // Vectors the compact storage keeps aside: they take the literal path.
  Set.RealVectors.push_back(TKvRArray{0.1L + 1e-19L, 0.1L, 0x0000FF});
  Set.RealVectors.push_back(TKvRArray{0.2L, -0.3L, 0x00FF00, 7});
  Set.RealVectors.push_back(TKvRArray{0.5L});
  Set.RealVectors.push_back(TKvRArray{std::numeric_limits<TKvR>::quiet_NaN(), 0, 0});
  AnswerWith(*C, Set);
  C->AddJob(MakeJob(diColoredPointSet, "s"), 0);
  C->BgColor = 0x808080;

  QImage Expected(221, 97, QImage::Format_RGB32);
  Expected.fill(0xFF808080u);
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
  SetRasterizerThreads(0);
}

TEST(FastPath, ColourOfARealAndItsPixel) {
  EXPECT_EQ(ColorOfReal(255), 255u);
  EXPECT_EQ(ColorOfReal(2.5L), 2u);
  EXPECT_EQ(ColorOfReal(3.5L), 4u);
  EXPECT_EQ(ColorOfReal(-1), 0xFFFFFFFFu);
  EXPECT_EQ(ColorOfReal(1e30L), 0u);
  EXPECT_EQ(ColorOfReal(std::numeric_limits<TKvR>::quiet_NaN()), 0u);
  for (TColor C : {0x000000u, 0x0000FFu, 0x123456u, 0xFFFFFFu})
    EXPECT_EQ(FramePixelOf(C), 0xFF000000u | ColorToPixel(C));
}
