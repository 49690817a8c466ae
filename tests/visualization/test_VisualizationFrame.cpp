// Paint, Present with post-processing, CopyFrame and RenderToBitmap.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "ControlFixture.h"
#include "ErrorReport.h"
#include "Wait.h"

namespace {

// A 4 x 2 control in view [0, 4] x [0, 2]: world (x + 0.25, 1.75 - y) is pixel (x, y).
struct FrameTest : ::testing::Test {
  std::unique_ptr<TVisualizationControl2D> FControl = MakeControl(4, 2);
  TKvSet FSet;
  void SetUp() override {
    FControl->SetView(0, 4, 0, 2);
    AnswerWith(*FControl, FSet);
    FControl->AddJob(MakeJob(diColoredPointSet, "s"), 0);
  }
  // Pixel (X, Y) := colour (TColor).
  void Put(int X, int Y, TColor Colour) {
    FSet.RealVectors.push_back(RealVector3(X + 0.25L, 1.75L - Y, Colour));
  }
};

}  // namespace

TEST_F(FrameTest, PostProcessingRunsInItsFixedOrder) {
  Put(0, 0, 0x0000FF);  // red
  FControl->Redraw();
  // Greyscale first (red -> white), then inversion (-> black), whatever the selection order.
  FControl->PostProcessing = {ppoInvert, ppoGreyscale};
  FControl->Present();
  EXPECT_EQ(RGBAt(FControl->PresentedImage(), 0, 0), 0u);
  EXPECT_EQ(RGBAt(FControl->PresentedImage(), 1, 0), 0xFFFFFFu);  // black background inverted
  EXPECT_EQ(RGBAt(FControl->Frame(), 0, 0), 0xFF0000u);
  EXPECT_EQ(RGBAt(FControl->CopyFrame(), 0, 0), 0xFF0000u);
  // Every presented pixel is opaque for Qt.
  EXPECT_EQ(FControl->PresentedImage().pixel(0, 0) >> 24, 0xFFu);
}

TEST_F(FrameTest, FlipsTurnThePicture) {
  Put(0, 0, 0x0000FF);
  Put(3, 0, 0x00FF00);
  FControl->Redraw();
  FControl->PostProcessing = {ppoFlipV, ppoFlipH};
  FControl->Present();
  EXPECT_EQ(RGBAt(FControl->PresentedImage(), 3, 1), 0xFF0000u);
  EXPECT_EQ(RGBAt(FControl->PresentedImage(), 0, 1), 0x00FF00u);
  FControl->PostProcessing = {ppoFlipV};
  FControl->Present();
  EXPECT_EQ(RGBAt(FControl->PresentedImage(), 0, 1), 0xFF0000u);
}

TEST_F(FrameTest, SwapBlackWhiteAndTheOtherColourOperations) {
  Put(0, 0, 0x010101);
  Put(1, 0, 0xFFFFFF);
  Put(2, 0, 0x0000FF);
  FControl->Redraw();
  FControl->PostProcessing = {ppoSwapBW};
  FControl->Present();
  EXPECT_EQ(RGBAt(FControl->PresentedImage(), 0, 0), 0x010101u);
  EXPECT_EQ(RGBAt(FControl->PresentedImage(), 1, 0), 0u);
  EXPECT_EQ(RGBAt(FControl->PresentedImage(), 3, 0), 0xFFFFFFu);
  FControl->PostProcessing = {ppoInvertValue};
  FControl->Present();
  EXPECT_EQ(RGBAt(FControl->PresentedImage(), 2, 0), 0u);  // pure red has value 1
  FControl->PostProcessing = {ppoInvertLightness};
  FControl->Present();
  EXPECT_EQ(RGBAt(FControl->PresentedImage(), 2, 0), 0xFF0000u);  // lightness 1/2 stays
  EXPECT_EQ(RGBAt(FControl->PresentedImage(), 1, 0), 0u);
}

TEST_F(FrameTest, InvalidViewLeavesTheFrameUntouched) {
  Put(0, 0, 0x0000FF);
  FControl->Redraw();
  const QImage Before = FControl->CopyFrame();
  FControl->BgColor = 0xFFFFFF;
  FControl->SetView(0, 0, 0, 1);
  FControl->Redraw();
  EXPECT_EQ(FControl->CopyFrame(), Before);
  FControl->Present();  // still copies the old frame
  EXPECT_EQ(RGBAt(FControl->PresentedImage(), 0, 0), 0xFF0000u);
  EXPECT_EQ(RGBAt(FControl->PresentedImage(), 1, 1), 0u);
}

TEST_F(FrameTest, RenderToBitmapWithAnInvalidViewKeepsTheFrame) {
  Put(0, 0, 0x0000FF);
  Put(3, 1, 0x00FF00);
  FControl->Redraw();
  const QImage Before = FControl->CopyFrame();
  FControl->SetView(0, 4, 1, 1);
  const QImage Bitmap = FControl->RenderToBitmap(QSize(6, 3));
  ASSERT_EQ(Bitmap.size(), QSize(6, 3));  // the frame as resizing leaves it
  EXPECT_EQ(RGBAt(Bitmap, 0, 0), 0xFF0000u);
  EXPECT_EQ(RGBAt(Bitmap, 3, 1), 0x00FF00u);
  EXPECT_EQ(RGBAt(Bitmap, 5, 2), 0u);
  EXPECT_EQ(FControl->CopyFrame(), Before);
  FControl->Present();  // shows the old frame
  EXPECT_EQ(RGBAt(FControl->PresentedImage(), 0, 0), 0xFF0000u);
  EXPECT_EQ(RGBAt(FControl->PresentedImage(), 3, 1), 0x00FF00u);
  EXPECT_TRUE(FControl->RenderToBitmap(QSize(0, 3)).isNull());
  EXPECT_EQ(FControl->CopyFrame(), Before);
}

TEST_F(FrameTest, BackgroundShowsOnlyAfterARedraw) {
  FControl->Redraw();
  FControl->Present();
  FControl->BgColor = 0xFFFFFF;
  FControl->Present();
  EXPECT_EQ(RGBAt(FControl->PresentedImage(), 1, 1), 0u);
  FControl->Redraw();
  FControl->Present();
  EXPECT_EQ(RGBAt(FControl->PresentedImage(), 1, 1), 0xFFFFFFu);
}

TEST_F(FrameTest, PresentShowsTheFrameInTheWindow) {
  Put(1, 1, 0x00FF00);
  FControl->Redraw();
  FControl->Present();
  const QImage Shown = FControl->grab().toImage();
  EXPECT_EQ(RGBAt(Shown, 1, 1), 0x00FF00u);
}

TEST(Render, AnotherSizeShowsTheSameWorldRectangle) {
  auto C = MakeControl(960, 540);
  C->SetView(-1.5L, 1.5L, -0.84375L, 0.84375L);
  TKvSet Set = MakeSet({RealVector3(0, 0, 0x0000FF)});
  AnswerWith(*C, Set);
  TDrawJob2D Line = MakeJob(diLine);  // pixel sizes stay: one pixel wide at any size
  Line.P1 = RealVector2(-1, -0.5L);
  Line.P2 = RealVector2(1, -0.5L);
  C->AddJob(Line, 0);
  TDrawJob2D Plane = MakeJob(diColoredPlane, "s");  // world sizes scale
  Plane.Style.PenWidth = Plane.Style.SizeA = 200;   // 0.2 world units
  C->AddJob(Plane, 0);
  C->Redraw();
  C->Present();
  const QImage Shown = C->PresentedImage();
  EXPECT_EQ(CountColour(C->Frame(), 0xFF0000), 66 * 66);  // hx = 64000 div 2000 = 32

  const QImage Big = C->RenderToBitmap(QSize(1920, 1080));
  ASSERT_EQ(Big.size(), QSize(1920, 1080));
  EXPECT_EQ(RGBAt(Big, 960, 540), 0xFF0000u);
  EXPECT_EQ(CountColour(Big, 0xFF0000), 130 * 130);  // hx = 128000 div 2000 = 64
  EXPECT_EQ(CountColour(Big, 0xFFFFFF, 0, 860, 1919, 860), 1280);
  EXPECT_EQ(CountColour(Big, 0xFFFFFF, 0, 859, 1919, 859), 0);
  EXPECT_EQ(C->FrameWidth(), 960);
  EXPECT_EQ(C->Frame().size(), QSize(960, 540));
  EXPECT_EQ(CountColour(C->Frame(), 0xFF0000), 66 * 66);  // re-rendered at the client size
  EXPECT_EQ(C->PresentedImage(), Shown);                  // nothing presented

  const QImage Empty = C->RenderToBitmap(QSize(0, 100));
  EXPECT_TRUE(Empty.isNull());
  EXPECT_EQ(C->Frame().size(), QSize(960, 540));
}

TEST(Render, AFailingJobStillRestoresTheClientSize) {
  auto C = MakeControl(50, 40);
  C->AddJob(MakeJob(diLines, "s"), 0);
  EXPECT_THROW(C->RenderToBitmap(QSize(200, 100)), EAccessViolation);
  EXPECT_EQ(C->Frame().size(), QSize(50, 40));
}

// A repaint the platform asks for has no caller to raise to: its error goes to the
// application's error report, once while the same error repeats.
TEST(Render, AnErrorOfAPlatformRepaintReachesTheErrorReportOnce) {
  QStringList reports;
  SetErrorReport([&reports](const QString& message) { reports << message; });
  auto control = MakeControl(50, 40);
  control->AddJob(MakeJob(diLines, "s"), 0);
  for (int repaint = 0; repaint < 3; ++repaint) control->repaint();
  WaitUntil([&] { return !reports.isEmpty(); }, std::chrono::seconds(10));
  control->repaint();
  QCoreApplication::processEvents();
  EXPECT_EQ(reports, QStringList{QStringLiteral(
                         "VisualizationControl2D.PaintJob (diLines): PointSetRequest callback "
                         "function not defined.")});
  // Another error is reported in its turn; a repaint that succeeds ends the repetition.
  control->DrawJobs[1].Kind = diPolygon;
  control->repaint();
  WaitUntil([&] { return reports.size() == 2; }, std::chrono::seconds(10));
  ASSERT_EQ(reports.size(), 2);
  EXPECT_TRUE(reports[1].contains("(diPolygon)"));
  control->DrawJobs.resize(1);
  control->repaint();
  control->DrawJobs.push_back(MakeJob(diPolygon, "s"));
  control->repaint();
  WaitUntil([&] { return reports.size() == 3; }, std::chrono::seconds(10));
  EXPECT_EQ(reports.size(), 3);
  SetErrorReport(nullptr);
}
