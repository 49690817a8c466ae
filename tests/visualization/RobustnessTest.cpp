// Bad input: missing request handlers, unanswered requests, extreme zoom, empty frames
// and sets. Nothing may crash or misbehave (the suite also runs under ASan and UBSan).
#include <gtest/gtest.h>

#include "ControlFixture.h"

// Drives the plot control with jobs, views and data that it cannot draw normally. Jobs get their
// data through OnPointSetRequest or OnPixelMatrixRequest: a missing handler raises
// EAccessViolation, while one that leaves its pointer untouched makes the job be skipped. A
// nonzero last argument of AddJob or RemoveJob redraws at once, so the exception comes out of that
// call; with 0 it waits for Redraw. The later tests send one job of every kind through extreme
// views and empty frames, and pass if they run to the end.
TEST(Robustness, MissingRequestHandlersRaiseTheirMessages) {
  struct Case {
    TDrawItemKind Kind;
    const char* Message;
  } Cases[] = {
      {diPointSet, "VisualizationControl2D.PaintJob (diPointSet): PointSetRequest callback function not defined."},
      {diColoredPlane, "VisualizationControl2D.PaintJob (diColoredPlane): PointSetRequest callback function not defined."},
      {diColoredPointSet, "VisualizationControl2D.PaintJob (diColoredPointSet): PointSetRequest callback function not defined."},
      {diVectorField, "VisualizationControl2D.PaintJob (diVectorField): PointSetRequest callback function not defined."},
      {diPixelSet, "VisualizationControl2D.PaintJob (diPixelSet): PixelMatrixRequest callback function not defined."},
      {diLines, "VisualizationControl2D.PaintJob (diLines): PointSetRequest callback function not defined."},
      {diColoredLines, "VisualizationControl2D.PaintJob (diColoredLines): PointSetRequest callback function not defined."},
      {diPolygon, "VisualizationControl2D.PaintJob (diPolygon): PointSetRequest callback function not defined."},
  };
  for (const Case& K : Cases) {
    auto C = MakeControl(20, 20);
    try {
      C->AddJob(MakeJob(K.Kind, "x"), 1);
      ADD_FAILURE() << "no exception for kind " << int(K.Kind);
    } catch (const EAccessViolation& E) {
      EXPECT_STREQ(E.what(), K.Message);
    }
    // Two, because a new control already holds one job.
    EXPECT_EQ(C->DrawJobs.size(), 2u);  // the job was added all the same
  }
}

TEST(Robustness, AFailingJobStopsThePassAndLaterJobsAreNotDrawn) {
  auto C = MakeControl(20, 20);
  // No handler is set, so this job throws in every pass. It comes before the pixel, which
  // therefore stays undrawn.
  C->AddJob(MakeJob(diLines, "x"), 0);
  TDrawJob2D Pixel = MakeJob(diPixel);
  Pixel.P1 = RealVector2(0, 0);
  C->AddJob(Pixel, 0);
  EXPECT_THROW(C->Redraw(), EAccessViolation);
  EXPECT_EQ(CountColour(C->Frame(), 0xFFFFFF), 0);
  // Nothing has that name, yet the redraw still runs and meets the failing job.
  EXPECT_THROW(C->RemoveJob("none", 1), EAccessViolation);
  EXPECT_TRUE(C->RemoveJob("x", 1));
  // With the failing job gone, the redraw inside RemoveJob reaches the pixel at the world origin.
  EXPECT_EQ(CountColour(C->Frame(), 0xFFFFFF), 1);
}

TEST(Robustness, UnansweredRequestsSkipTheJob) {
  auto C = MakeControl(20, 20);
  C->OnPointSetRequest = [](const QString&, PKvSet&) {};
  C->OnPixelMatrixRequest = [](const QString&, PKvPixmap&) {};
  for (TDrawItemKind Kind : {diPointSet, diColoredPlane, diPixelSet, diLines, diPolygon,
                             diVectorField, diColoredPointSet, diColoredLines})
    C->AddJob(MakeJob(Kind, "x"), 0);
  C->Redraw();
  // All 20 * 20 pixels keep the black background.
  EXPECT_EQ(CountColour(C->Frame(), 0), 400);
}

namespace {

// One job of every kind, fed by a set of points far apart in world units.
void AddEveryKind(TVisualizationControl2D& C) {
  // Relies on the kinds being numbered 1 to 16 without gaps; a new kind needs a higher limit here
  // and in the loops that call PaintJob.
  for (int K = 1; K <= 16; ++K) {
    TDrawJob2D Job = MakeJob(static_cast<TDrawItemKind>(K), K == diText ? "text" : "s");
    // In the closest view below, 64 pixels cover 2e-15 units, so x = -3e9 lies about 1e26 pixels
    // to the left, far beyond a 32-bit integer.
    Job.P1 = RealVector2(-3e9L, 2e9L);
    Job.P2 = RealVector2(5e9L, -7e9L);
    Job.Radius = 4e9L;
    // Cells of two million world units; pens of every width up to the largest.
    Job.Style.PenWidth = K == diColoredPlane ? 2000000000
                         : K % 3 == 0 || K == diLine || K == diPolygon ? INT_MAX
                                                                      : 3;
    Job.Style.SizeA = K == diColoredPlane ? 2000000000 : K == diVectorField ? INT_MAX : 2;
    Job.Style.SizeB = 0x00050005;
    Job.Style.Mode = 1;
    Job.Style.FontSize = 1e9L;
    Job.FontSizeInPixels = K % 2 == 0;
    C.AddJob(Job, 0);
  }
}

}  // namespace

TEST(Robustness, ExtremeZoomSkipsOrClipsPositionsBeyond32Bits) {
  auto C = MakeControl(64, 48);
  TKvSet Set = MakeSet({TKvRArray{0, 0, 0x0000FF, 1}, TKvRArray{1, -1, 0x00FF00, -1},
                        TKvRArray{-1e300L, 1e300L, 0xFF0000, 1e300L}, TKvRArray{1e-12L, 0, 1, 1},
                        TKvRArray{std::numeric_limits<TKvR>::infinity(), 0, 5, 5}});
  AnswerWith(*C, Set);
  TKvPM Matrix(3, std::vector<std::uint32_t>(3, 0x00FFFFFF));
  C->OnPixelMatrixRequest = [&](const QString&, PKvPixmap& P) { P = &Matrix; };
  AddEveryKind(*C);
  // 1e-4000 and 1e4000 exist only in extended precision: a step that passes through double turns
  // them into 0 and infinity.
  for (TKvR Half : {1e-15L, 1e-300L, 1e-4000L, 1e300L, 1e4000L}) {
    // 0.75 is 48 / 64, so the pixels of the control are square; the bitmap of 100 x 30 below has
    // another shape.
    C->SetView(-Half, Half, -Half * 0.75L, Half * 0.75L);
    C->Redraw();
    C->RenderToBitmap(QSize(100, 30));
  }
  // Views that are not valid paint nothing through Redraw but can still reach PaintJob.
  C->SetView(2, -2, 1, -1);
  // Starts at 1 because entry 0 is the job the control was created with; AddEveryKind filled 1 to
  // 16.
  for (int K = 1; K <= 16; ++K) C->PaintJob(C->DrawJobs[std::size_t(K)]);
  C->SetView(0, 0, 0, 0);
  for (int K = 1; K <= 16; ++K) C->PaintJob(C->DrawJobs[std::size_t(K)]);
}

TEST(Robustness, ZeroSizeFramesEmptySetsAndSinglePoints) {
  for (QSize Size : {QSize(0, 0), QSize(0, 30), QSize(30, 0), QSize(1, 1)}) {
    auto C = MakeControl(Size.width(), Size.height());
    TKvSet Empty;
    TKvSet One = MakeSet({TKvRArray{0, 0, 0x0000FF, 1}});
    // The handler captures this pointer by reference, so assigning to it later switches the set
    // without a new handler.
    TKvSet* Current = &Empty;
    C->OnPointSetRequest = [&](const QString&, PKvSet& P) { P = Current; };
    // An answer without rows, unlike no answer at all: the job gets a matrix but finds no first
    // row to take a width from.
    TKvPM NoRows;
    C->OnPixelMatrixRequest = [&](const QString&, PKvPixmap& P) { P = &NoRows; };
    AddEveryKind(*C);
    C->Redraw();
    // Stays in force for the second pass with the single point too.
    C->PostProcessing = {ppoGreyscale, ppoFlipH};
    C->Present();
    Current = &One;
    C->Redraw();
    C->Present();
    (void)C->CopyFrame();
    // A frame with a side of 0 has no usable aspect ratio, so both variants have to cope with
    // that.
    C->FitAspect(false);
    C->FitAspect(true);
  }
}
