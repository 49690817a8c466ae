// The window's deep mode: the detailed picture streamed into per-pixel buffers on a thread when
// its stored set would not fit (the tests make a small length count as not fitting), drawn in
// place of the stored set with the same pixels, with progress, abort, supersede, the moves of
// the view, density shading, and the commands that leave it.
#include <QAction>
#include <QProgressBar>

#include "DeepPart.h"
#include "DeepView.h"
#include "Dialogs.h"
#include "MainWindowFixture.h"

namespace {

constexpr std::uint32_t kSeed = 4711;

class DeepMode : public MainWindow {
 protected:
  void SetUp() override {
    MainWindow::SetUp();
    SetOrbitColourSeed(kSeed);  // the stored and the deep pictures draw the same colours
  }
  void TearDown() override {
    MainWindow::TearDown();
    SetOrbitColourSeed(std::nullopt);
  }
  // A window with its start-up sets, in which lengths above Limit do not fit.
  void Start(int Limit) {
    Create();
    SettleStartUp();
    probe().FFittingLengthLimit = Limit;
  }
  // The deep computation has ended and its picture (if any) is presented.
  bool DeepSettled() {
    const bool ok = WaitUntil([&] { return probe().FDeepView->Threads() == 0; });
    QCoreApplication::processEvents();
    plot().Redraw();
    plot().Present();
    return ok;
  }
  QImage Shown() {
    plot().Redraw();
    plot().Present();
    return plot().PresentedImage().copy();
  }
  void Zoom(int Length) {
    AnswerInputBox(QString::number(Length));
    w().aZoomExecute();
  }
  void HighResLen(int Length) {
    AnswerInputBox(QString::number(Length));
    w().aHighResLenExecute();
  }
};

// The deep picture has the stored picture's pixels, clipped to the view (Ultra high res) and of
// the whole plane (high-res length), in a view away from the default one.
TEST_F(DeepMode, TheDeepPictureHasTheStoredPicturesPixels) {
  Start(-1);
  plot().SetView(-0.6L, 0.4L, -0.3L, 0.5L);
  w().EndMoveTimer();
  for (bool clipped : {true, false}) {
    SCOPED_TRACE(clipped ? "clipped" : "whole plane");
    probe().FFittingLengthLimit = -1;
    if (clipped)
      Zoom(60);
    else
      HighResLen(60);
    ASSERT_TRUE(WorkersGone());
    QCoreApplication::processEvents();
    ASSERT_FALSE(probe().FDeepMode);
    const QImage stored = Shown();
    EXPECT_EQ(Panel(3), QString());

    probe().FFittingLengthLimit = 10;
    if (clipped)
      Zoom(60);
    else
      HighResLen(60);
    EXPECT_TRUE(probe().FDeepMode);
    EXPECT_EQ(OrbitGenCount.load(), 0);
    ASSERT_TRUE(DeepSettled());
    ASSERT_TRUE(probe().FDeepPart);
    EXPECT_EQ(probe().FDeepPart->Params.Clip.has_value(), clipped);
    EXPECT_EQ(probe().FDeepPart->Params.Width, plot().FrameWidth());
    const QImage deep = plot().PresentedImage().copy();
    EXPECT_EQ(Panel(3), QStringLiteral("Deep 60"));
    EXPECT_EQ(Panel(2), QStringLiteral("Done"));
    EXPECT_EQ(deep, stored);
    EXPECT_GT(NonBlackPixels(), 1000);
  }
}

// Progress runs in the status bar; Abort stops the computation, says so, and no picture comes.
TEST_F(DeepMode, ProgressAndAbort) {
  Start(10);
  Zoom(100000);
  EXPECT_TRUE(probe().ProgressBar1->isVisibleTo(&w()));
  ASSERT_TRUE(WaitUntil([&] { return probe().ProgressBar1->value() > 0; }));
  EXPECT_EQ(probe().ProgressBar1->maximum(), 101 * 101);
  w().aAbortExecute();
  EXPECT_EQ(Panel(2), QStringLiteral("Aborted"));
  EXPECT_FALSE(probe().ProgressBar1->isVisibleTo(&w()));
  ASSERT_TRUE(DeepSettled());  // draws the view again: the aborted picture is not asked again
  EXPECT_FALSE(probe().FDeepView->Running());
  EXPECT_FALSE(probe().FDeepPart);
  EXPECT_EQ(Panel(3), QStringLiteral("Low-res"));  // the quick set stands in
}

// Abort while a longer picture of the same view computes keeps the picture shown, and the
// status bar names its length; the counter of computations counts the deep one meanwhile.
TEST_F(DeepMode, AbortKeepsThePictureShownAndNamesItsLength) {
  Start(10);
  Zoom(40);
  ASSERT_TRUE(DeepSettled());
  const QImage before = Shown();
  Zoom(100000);
  EXPECT_TRUE(probe().FDeepView->Running());
  w().MemUsageTimer();
  EXPECT_TRUE(Panel(0).endsWith(QStringLiteral(" MB (1)"))) << Panel(0).toStdString();
  EXPECT_EQ(Shown(), before);  // the picture stays while the new one computes
  EXPECT_EQ(Panel(3), QStringLiteral("Deep 40"));
  w().aAbortExecute();
  ASSERT_TRUE(DeepSettled());
  ASSERT_TRUE(probe().FDeepPart);
  EXPECT_EQ(probe().FDeepPart->Params.Length, 40);
  EXPECT_EQ(Shown(), before);
  EXPECT_EQ(Panel(3), QStringLiteral("Deep 40"));
  EXPECT_TRUE(Panel(5).endsWith(QStringLiteral("orbit length 40"))) << Panel(5).toStdString();
  EXPECT_EQ(probe().FDeepLength, 40);  // a move recomputes at the length shown
  w().MemUsageTimer();
  EXPECT_TRUE(Panel(0).endsWith(QStringLiteral(" MB (0)"))) << Panel(0).toStdString();
}

// Escape leaves a deep picture that was asked for, once no pick mode and no animation are
// there to cancel; a deep picture only implied by density shading stays.
TEST_F(DeepMode, EscapeLeavesTheDeepPictureAskedFor) {
  Start(10);
  Zoom(40);
  ASSERT_TRUE(DeepSettled());
  probe().aSpecificOrbit->trigger();
  probe().aCancel->trigger();  // disarms the pick first
  EXPECT_TRUE(probe().FDeepMode);
  probe().aCancel->trigger();
  EXPECT_FALSE(probe().FDeepMode);
  ASSERT_TRUE(WorkersGone());
  probe().FFittingLengthLimit = -1;
  probe().aDensityShading->trigger();
  ASSERT_TRUE(probe().FDeepMode);
  probe().aCancel->trigger();
  EXPECT_TRUE(probe().FDeepMode);
  ASSERT_TRUE(DeepSettled());
}

// A new request supersedes the running one: only the latest picture is ever shown.
TEST_F(DeepMode, TheLatestRequestWins) {
  Start(10);
  Zoom(100000);
  Zoom(40);
  ASSERT_TRUE(DeepSettled());
  ASSERT_TRUE(probe().FDeepPart);
  EXPECT_EQ(probe().FDeepPart->Params.Length, 40);
  EXPECT_TRUE(probe().FDeepPart->Complete);
  EXPECT_FALSE(probe().ProgressBar1->isVisibleTo(&w()));
}

// While the view moves the quick set is shown ("Low-res"); when the move ends the deep picture
// of the new view is computed.
TEST_F(DeepMode, AMoveShowsTheQuickSetThenComputesTheNewView) {
  Start(10);
  Zoom(40);
  ASSERT_TRUE(DeepSettled());
  ASSERT_EQ(Panel(3), QStringLiteral("Deep 40"));
  w().VisualizationControl2D1StartMove();
  plot().SetView(-0.5L, 0.5L, -0.4L, 0.4L);
  plot().Redraw();
  EXPECT_EQ(Panel(3), QStringLiteral("Low-res"));
  w().EndMoveTimer();
  EXPECT_TRUE(probe().FDeepView->Running());
  ASSERT_TRUE(DeepSettled());
  ASSERT_TRUE(probe().FDeepPart);
  EXPECT_EQ(probe().FDeepPart->Params.View[0], plot().XMin);
  EXPECT_EQ(probe().FDeepPart->Params.View[3], plot().YMax);
  EXPECT_EQ(Panel(3), QStringLiteral("Deep 40"));
}

// The view commands (zoom in and out, the default view) are changes of view like a drag: the
// deep picture of the new view follows at once.
TEST_F(DeepMode, TheViewCommandsComputeTheNewView) {
  Start(10);
  Zoom(40);
  ASSERT_TRUE(DeepSettled());
  const std::vector<std::pair<const char*, void (TfrmMain::*)()>> commands = {
      {"zoom in", &TfrmMain::aZoomInExecute},
      {"zoom out", &TfrmMain::aZoomOutExecute},
      {"zoom in", &TfrmMain::aZoomInExecute},
      {"default view", &TfrmMain::aDefViewExecute}};
  for (const auto& [name, command] : commands) {
    SCOPED_TRACE(name);
    (w().*command)();
    QCoreApplication::processEvents();  // the picture of the new view is drawn
    ASSERT_TRUE(DeepSettled());
    ASSERT_TRUE(probe().FDeepPart);
    EXPECT_EQ(probe().FDeepPart->Params.View[0], plot().XMin);
    EXPECT_EQ(probe().FDeepPart->Params.View[2], plot().YMin);
    EXPECT_EQ(Panel(3), QStringLiteral("Deep 40"));
  }
}

// Density shading turns the stored picture into a deep one at its length, shaded; off, the
// stored picture is back.
TEST_F(DeepMode, DensityShadingTogglesTheShadedDeepPicture) {
  Start(-1);
  const QImage stored = Shown();
  probe().aDensityShading->trigger();
  EXPECT_TRUE(probe().FDeepMode);
  ASSERT_TRUE(DeepSettled());
  ASSERT_TRUE(probe().FDeepPart);
  EXPECT_TRUE(probe().FDeepPart->Params.Shading);
  EXPECT_EQ(probe().FDeepPart->Params.Length, kTestHighResLen);
  EXPECT_NE(Shown(), stored);
  probe().aDensityShading->trigger();
  EXPECT_FALSE(probe().FDeepMode);
  EXPECT_EQ(Shown(), stored);
  EXPECT_EQ(Panel(3), QString());
}

// Clear and an angle change leave deep mode, stopping its computation.
TEST_F(DeepMode, ClearAndAngleChangeLeaveDeepMode) {
  Start(10);
  Zoom(100000);
  ASSERT_TRUE(probe().FDeepView->Running());
  w().aClearExecute();
  EXPECT_FALSE(probe().FDeepMode);
  EXPECT_FALSE(probe().FDeepView->Running());
  EXPECT_EQ(Panel(2), QStringLiteral("Cleared"));
  ASSERT_TRUE(DeepSettled());

  Zoom(40);
  ASSERT_TRUE(DeepSettled());
  ASSERT_TRUE(probe().FDeepPart);
  w().CommitAngle(1.0);
  EXPECT_FALSE(probe().FDeepMode);
  EXPECT_FALSE(probe().FDeepPart);
  EXPECT_GE(OrbitGenCount.load(), 1);  // the stored computations restart
  ASSERT_TRUE(WorkersGone());
}

}  // namespace
