// View state and conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ControlFixture.h"

TEST(View, ConstructionGivesTheDefaultViewBlock) {
  auto C = MakeControl(400, 400);
  EXPECT_EQ(C->XMin, -10);
  EXPECT_EQ(C->XMax, 10);
  EXPECT_EQ(C->YMin, -10);
  EXPECT_EQ(C->YMax, 10);
  EXPECT_EQ(C->ViewWidth, 20);
  EXPECT_EQ(C->ViewHeight, 20);
  // The fraction tells where world 0 falls between the lower and the upper bound: (0 - (-10)) / 20
  // = 0.5.
  EXPECT_EQ(C->OriginFracX, 0.5L);
  EXPECT_EQ(C->OriginFracY, 0.5L);
  EXPECT_EQ(C->OriginFracYFlipped, 0.5L);
  EXPECT_EQ(C->PixelSizeX, 20.0L / 400);
  EXPECT_EQ(C->FrameWidth(), 400);
  EXPECT_EQ(C->BgColor, 0u);
  EXPECT_TRUE(C->PostProcessing.Empty());
  EXPECT_EQ(C->PointSetRef, nullptr);
  EXPECT_EQ(C->PixmapRef, nullptr);
  ASSERT_EQ(C->DrawJobs.size(), 1u);
  EXPECT_EQ(C->DrawJobs[0].Kind, diNone);
  EXPECT_TRUE(C->DrawJobs[0].Name.isEmpty());
  EXPECT_TRUE(C->XAxis.Visible);
  EXPECT_EQ(C->XAxis.TickLength, 8);
  EXPECT_EQ(C->YAxis.HalfLength, 5);
  EXPECT_TRUE(std::isinf(C->YAxis.Reserved2));
}

TEST(View, SetViewDerivesTheRestAndThePixelSize) {
  auto C = MakeControl(300, 200);
  C->SetView(-1, 2, 4, 8);
  EXPECT_EQ(C->ViewWidth, 3);
  EXPECT_EQ(C->ViewHeight, 4);
  EXPECT_EQ(C->OriginFracX, 1.0L / 3);
  // World 0 lies outside [4, 8], so the fraction leaves the range 0 to 1: (0 - 4) / 4 = -1. The
  // flipped fraction is measured down from the top edge, 8 / 4 = 2, and the two add up to 1.
  EXPECT_EQ(C->OriginFracY, -1.0L);
  EXPECT_EQ(C->OriginFracYFlipped, 2.0L);
  EXPECT_EQ(C->PixelSizeX, 3.0L / 300);
  EXPECT_EQ(C->PixelSizeY, 4.0L / 200);
}

TEST(View, Validity) {
  auto C = MakeControl(10, 10);
  const TKvR NaN = std::numeric_limits<TKvR>::quiet_NaN();
  // Valid means both lower bounds lie strictly below the upper ones. A width of zero (1 to 1)
  // fails, and so does a NaN bound, because ordered comparisons with NaN are false.
  struct Case {
    TKvR X1, X2, Y1, Y2;
    bool Valid;
  } Cases[] = {
      {-1, 1, -1, 1, true}, {1, 1, 0, 1, false}, {0, 1, 2, 1, false},
      {NaN, 1, 0, 1, false}, {0, 1, 0, NaN, false},
  };
  for (const Case& K : Cases) {
    C->SetView(K.X1, K.X2, K.Y1, K.Y2);
    EXPECT_EQ(C->IsViewValid(), K.Valid) << double(K.X1) << " " << double(K.X2);
  }
}

TEST(View, ConversionsOfTheDefaultView) {
  auto C = MakeControl(400, 400);
  // A pixel is 20 / 400 = 0.05 units wide, so x = 0 lies (0 + 10) / 0.05 = 200 pixels from the
  // left. Rows count down from YMax, hence y = 10 at row 0.
  EXPECT_EQ(C->WorldToPixelX(0), 200);
  EXPECT_EQ(C->WorldToPixelY(10), 0);
  EXPECT_EQ(C->WorldToPixelY(-10), 400);
  // The third component, 255 here, has no effect on the position.
  EXPECT_EQ(C->WorldToPixel(RealVector3(10, 10, 255)), QPoint(400, 0));
  EXPECT_EQ(C->PixelToWorldX(0), -10);
  // The world y of the top row is 10; PixelToWorldY returns it negated.
  EXPECT_EQ(C->PixelToWorldY(0), -10);
  EXPECT_EQ(C->PixelToWorldY(100), -5);
  const TKvRArray P = C->PixelToWorld(QPoint(300, 100));
  ASSERT_EQ(P.size(), 2u);
  EXPECT_EQ(P[0], 5);
  EXPECT_EQ(P[1], -5);
  EXPECT_EQ(C->WorldDXToPixels(1), 20);
  EXPECT_EQ(C->WorldDYToPixels(0.5L), 10);
  EXPECT_EQ(C->WorldDXToPixelsRounded(0.025L), 0);  // 0.5 -> 0
  EXPECT_EQ(C->WorldDXToPixelsRounded(0.075L), 2);  // 1.5 -> 2
}

TEST(View, HalfwayPositionsRoundToEven) {
  auto C = MakeControl(16, 16);
  // One pixel per unit, so a world value ending in .5 lands exactly on a tie without rounding
  // error: 0.5 + 8 = 8.5, which goes to the even 8.
  C->SetView(-8, 8, -8, 8);
  EXPECT_EQ(C->WorldToPixelX(0.5L), 8);    // 8.5
  EXPECT_EQ(C->WorldToPixelX(1.5L), 10);   // 9.5
  EXPECT_EQ(C->WorldToPixelX(-0.5L), 8);   // 7.5
  EXPECT_EQ(C->WorldToPixelY(0.5L), 8);    // 7.5
  EXPECT_EQ(C->WorldToPixelY(-1.5L), 10);  // 9.5
}

TEST(View, PositionsBeyond32BitsSaturate) {
  auto C = MakeControl(100, 100);
  // A pixel is 2e-302 units wide, so world 1 lies about 5e301 pixels away, far beyond an int. The
  // y axis is flipped, so there the same value saturates at the other end.
  C->SetView(-1e-300L, 1e-300L, -1e-300L, 1e-300L);
  EXPECT_EQ(C->WorldToPixelX(1), INT_MAX);
  EXPECT_EQ(C->WorldToPixelX(-1), INT_MIN);
  EXPECT_EQ(C->WorldToPixelY(1), INT_MIN);
  EXPECT_EQ(C->WorldToPixelX(std::numeric_limits<TKvR>::quiet_NaN()), INT_MIN);
  C->SetView(0, 0, 0, 0);  // meaningless numbers, no failure
  (void)C->WorldToPixelX(1);
  (void)C->WorldDXToPixelsRounded(1);
}

TEST(View, FitAspect) {
  auto C = MakeControl(800, 400);
  C->SetView(-1.5L, 1.5L, -1.5L, 1.5L);
  // With false the x range stays and y is fitted about its centre: 3 units over 800 pixels give
  // 1.5 units over 400, hence -0.75 to 0.75. With true the y range stays and x widens to 6.
  C->FitAspect(false);
  EXPECT_EQ(C->XMin, -1.5L);
  EXPECT_EQ(C->XMax, 1.5L);
  EXPECT_EQ(C->YMin, -0.75L);
  EXPECT_EQ(C->YMax, 0.75L);
  // FitAspect overwrites the bounds, so the second case needs the square view set again.
  C->SetView(-1.5L, 1.5L, -1.5L, 1.5L);
  C->FitAspect(true);
  EXPECT_EQ(C->XMin, -3);
  EXPECT_EQ(C->XMax, 3);
  EXPECT_EQ(C->YMin, -1.5L);
  EXPECT_EQ(C->YMax, 1.5L);
}

TEST(View, FitAspectRedrawsButDoesNotPresent) {
  auto C = MakeControl(40, 20);
  // BgColor keeps red in its low byte while RGBAt returns it in the high one, so 0x0000FF is read
  // back as 0xFF0000.
  C->BgColor = 0x0000FF;
  C->FitAspect(false);
  EXPECT_EQ(RGBAt(C->Frame(), 5, 5), 0xFF0000u);
  EXPECT_TRUE(C->PresentedImage().isNull());
}
