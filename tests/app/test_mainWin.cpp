#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

#include "Dialogs.h"
#include "HenonMap.h"
#include "MainWindowFixture.h"
#include "OrbitMessages.h"
#include "PeriodicSearch.h"
#include "VisualizationControl2D.h"
#include "Wait.h"
#include "mainWin.h"

namespace {

TEST_F(MainWindow, HasTheDesignedLayoutJobsAndView) {
  Create();
  EXPECT_EQ(w().windowTitle(), QStringLiteral("Quadrelle"));
  EXPECT_EQ(probe().FHighResLen, kTestHighResLen);
  EXPECT_EQ(probe().FOrbitColor, 255u);
  EXPECT_FALSE(probe().FPickCentre || probe().FPickOrbit || probe().FPickAnimOrbit);
  QCoreApplication::processEvents();
  EXPECT_EQ(plot().size(), QSize(1104, 579));
  EXPECT_EQ(probe().StatusBar1->height(), 19);
  EXPECT_EQ(probe().StatusBar1->geometry().top(), plot().geometry().bottom() + 1);
  EXPECT_TRUE(probe().MemUsage.isActive());
  EXPECT_EQ(probe().MemUsage.interval(), 1000);
  EXPECT_EQ(probe().EndMove.interval(), 1000);
  EXPECT_EQ(probe().AnimTimer.interval(), 500);
  EXPECT_FALSE(probe().AnimTimer.isActive());
  EXPECT_TRUE(plot().focusPolicy() & Qt::TabFocus);

  // The control's own initial job, then the four jobs in order.
  ASSERT_EQ(plot().DrawJobs.size(), 5u);
  EXPECT_EQ(plot().DrawJobs[1].Name, QStringLiteral("Coordinate axes"));
  EXPECT_EQ(plot().DrawJobs[1].Kind, diAxes);
  EXPECT_EQ(plot().DrawJobs[2].Name, QStringLiteral("henon"));
  EXPECT_EQ(plot().DrawJobs[2].Kind, diColoredPointSet);
  EXPECT_EQ(plot().DrawJobs[3].Name, QStringLiteral("orbit"));
  EXPECT_EQ(plot().DrawJobs[3].Kind, diColoredPointSet);
  EXPECT_EQ(plot().DrawJobs[3].Style.Color, 0u);  // name and kind only
  EXPECT_EQ(plot().DrawJobs[4].Name, QStringLiteral("periodic orbits"));
  EXPECT_EQ(plot().DrawJobs[4].Kind, diNone);  // drawn by the window
  EXPECT_EQ(plot().XMin, -1.5L);
  EXPECT_EQ(plot().XMax, 1.5L);
  SettleStartUp();
  // The resize fitted the y range to the plot's shape about the old centre.
  EXPECT_NEAR(double(plot().ViewHeight), 3.0 * 579 / 1104, 1e-12);
  EXPECT_NEAR(double(plot().YMin + plot().YMax), 0.0, 1e-15);
}

TEST_F(MainWindow, CommandsHaveTheirCaptionsShortcutsAndMenuPlaces) {
  Create();
  struct TCommand {
    QAction* Action;
    const char* Caption;
    QList<QKeySequence> Keys;
  };
  const TCommand commands[] = {
      {probe().aSave, "Save...", {QKeySequence(Qt::CTRL | Qt::Key_S)}},
      {probe().aExportBMP, "Export as BMP...", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}},
      {probe().aCopyPicture, "Copy picture", {QKeySequence(Qt::CTRL | Qt::Key_C)}},
      {probe().aExit, "Exit", {QKeySequence(Qt::ALT | Qt::Key_F4)}},
      {probe().aAngleSel, "Angle selector", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)}},
      {probe().aSymmetry, "Line of symmetry", {QKeySequence(Qt::CTRL | Qt::Key_Y)}},
      {probe().aCentre, "Centre at...", {QKeySequence(Qt::Key_C)}},
      {probe().aZoomIn,
       "Zoom in",
       {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal),
        QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}},
      {probe().aZoomOut,
       "Zoom out",
       {QKeySequence(Qt::Key_Minus), QKeySequence(Qt::CTRL | Qt::Key_Minus)}},
      {probe().aDefView,
       "Default view",
       {QKeySequence(Qt::Key_0), QKeySequence(Qt::CTRL | Qt::Key_0)}},
      {probe().aAspect, "Set aspect ratio...", {QKeySequence(Qt::CTRL | Qt::Key_H)}},
      {probe().aBack, "Back", {QKeySequence(Qt::Key_Backspace)}},
      {probe().aForward, "Forward", {QKeySequence(Qt::SHIFT | Qt::Key_Backspace)}},
      {probe().aSpecificOrbit, "Specific orbit...", {QKeySequence(Qt::Key_O)}},
      {probe().aAnimOrbit, "Animated specific orbit...", {QKeySequence(Qt::Key_A)}},
      {probe().aAngle, "Set angle...", {QKeySequence(Qt::CTRL | Qt::Key_A)}},
      {probe().aHighResLen, "Set high-res orbit length...", {QKeySequence(Qt::CTRL | Qt::Key_R)}},
      {probe().aClear, "Clear computed data", {QKeySequence(Qt::CTRL | Qt::Key_Delete)}},
      {probe().aZoom, "Ultra high res at local view...", {QKeySequence(Qt::CTRL | Qt::Key_U)}},
      {probe().aUnzoom, "Reset global view", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U)}},
      {probe().aAbort, "Abort computation", {QKeySequence(Qt::CTRL | Qt::Key_Period)}},
      {probe().aColor, "Select colour...", {QKeySequence(Qt::CTRL | Qt::Key_L)}},
      {probe().aDensityShading, "Density shading", {}},
      {probe().aFramedAxes, "Framed axes", {}},
      {probe().aGoTo, "Go to...", {QKeySequence(Qt::CTRL | Qt::Key_G)}},
      {probe().aIndicatorMap, "Indicator map...", {}},
      {probe().aManifolds, "Manifolds...", {}},
      {probe().aUnstableColour, "Unstable manifold colour...", {}},
      {probe().aStableColour, "Stable manifold colour...", {}},
      {probe().aExportField, "Export field...", {}},
      {probe().aOpenSession, "Open session...", {QKeySequence(Qt::CTRL | Qt::Key_O)}},
      {probe().aSaveSession, "Save session...", {}},
      {probe().aFade, "Fade", {QKeySequence(Qt::CTRL | Qt::Key_F)}},
      {probe().aPeriodicOrbits, "Periodic orbits...", {QKeySequence(Qt::CTRL | Qt::Key_P)}},
      {probe().aFindOrbit, "Find orbit here", {QKeySequence(Qt::Key_P)}},
      {probe().aSymmetryCurves,
       "Symmetry curves",
       {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Y)}},
      {probe().aShortcuts, "Keyboard shortcuts", {}},
      {probe().aAbout, "About", {}},
      {probe().aCancel, "Cancel", {QKeySequence(Qt::Key_Escape)}},
  };
  for (const TCommand& c : commands) {
    EXPECT_EQ(VisibleCaption(c.Action->text()), QString::fromUtf8(c.Caption));
    EXPECT_EQ(c.Action->shortcuts(), c.Keys) << c.Caption;
    // A new window has no view to step back or forward to, and no indicator map to export.
    const bool off = c.Action == probe().aBack || c.Action == probe().aForward ||
                     c.Action == probe().aExportField;
    EXPECT_EQ(c.Action->isEnabled(), !off) << c.Caption;
  }
  EXPECT_TRUE(probe().aAngleSel->isCheckable());
  EXPECT_TRUE(probe().aSymmetry->isCheckable());
  EXPECT_TRUE(probe().aDensityShading->isCheckable());
  EXPECT_FALSE(probe().aDensityShading->isChecked());
  EXPECT_TRUE(probe().aSymmetryCurves->isCheckable());
  EXPECT_FALSE(probe().aSymmetryCurves->isChecked());

  // Menus in order; an empty name is a rule.
  const QStringList expected[] = {
      {"Image", "Save...", "Export as BMP...", "Copy picture", "Export field...",
       "Export orbits...", "", "Open session...", "Save session...", "Recent sessions", "",
       "Exit"},
      {"View", "Angle selector", "Line of symmetry", "Orbit inspector", "", "Centre at...",
       "Go to...", "",
       "Zoom in", "Zoom out", "Default view", "", "Back", "Forward", "", "Set aspect ratio..."},
      {"Compute", "Specific orbit...", "Animated specific orbit...", "", "Set angle...",
       "Set high-res orbit length...", "Clear computed data", "", "Ultra high res at local view...",
       "Reset global view", "", "Abort computation"},
      {"Format", "Select colour...", "Density shading", "Framed axes", "Colour orbits by"},
      {"Transform", "Fade"},
      {"Analysis", "Periodic orbits...", "Find orbit here", "", "Symmetry curves", "",
       "Indicator map...", "", "Manifolds...", "Unstable manifold colour...",
       "Stable manifold colour...", "", "Parameter chart..."},
      {"Edit", "Undo", "Redo"},
      {"Help", "Keyboard shortcuts", "About"},
  };
  const QList<QAction*> menus = w().menuBar()->actions();
  ASSERT_EQ(menus.size(), 8);
  for (int m = 0; m < 8; ++m) {
    QStringList seen{VisibleCaption(menus[m]->text())};
    for (QAction* a : menus[m]->menu()->actions())
      seen << (a->isSeparator() ? QString() : VisibleCaption(a->text()));
    EXPECT_EQ(seen, expected[m]);
  }
  SettleStartUp();
}

TEST_F(MainWindow, StartUpShowsTheSmallSetThenTheLargeOne) {
  Create();
  // Both workers are alive until their results have been handled.
  w().MemUsageTimer();
  EXPECT_TRUE(Panel(0).endsWith(QStringLiteral(" MB (2)"))) << Panel(0).toStdString();
  EXPECT_TRUE(probe().ProgressBar1->isVisibleTo(&w()));
  EXPECT_EQ(Panel(3), QStringLiteral("Low-res"));
  // The start-up resize counts as a move; its one-second timer is held here so that a slow
  // computation (a busy machine, the sanitizers) cannot end the move before the sets arrive.
  ASSERT_TRUE(WaitUntil([&] { return probe().FMoving; }));
  EXPECT_TRUE(probe().EndMove.isActive());
  probe().EndMove.stop();

  ASSERT_TRUE(WorkersGone());
  ASSERT_TRUE(
      WaitUntil([&] { return probe().FHaveHighRes && !probe().FLowRes.RealVectors.empty(); }));
  EXPECT_FALSE(probe().ProgressBar1->isVisibleTo(&w()));
  EXPECT_EQ(Panel(2), QStringLiteral("Done"));
  EXPECT_EQ(probe().FLowRes.Name, u"small");
  EXPECT_EQ(probe().FHighRes.Name, u"large");
  EXPECT_GT(probe().FHighRes.RealVectors.size(),
            probe().FLowRes.RealVectors.size() / 100 * kTestHighResLen / 2);
  // Still moving after the start-up resize: the small set is shown.
  QCoreApplication::processEvents();
  EXPECT_TRUE(probe().FMoving);
  EXPECT_EQ(Panel(3), QStringLiteral("Low-res"));

  w().EndMoveTimer();
  EXPECT_FALSE(probe().FMoving);
  EXPECT_FALSE(probe().EndMove.isActive());
  EXPECT_EQ(Panel(3), QString());
  QCoreApplication::processEvents();
  EXPECT_GT(NonBlackPixels(), 10000);
  w().MemUsageTimer();
  EXPECT_TRUE(Panel(0).endsWith(QStringLiteral(" MB (0)"))) << Panel(0).toStdString();
}

TEST_F(MainWindow, ADragShowsTheSmallSetUntilOneSecondAfterTheRelease) {
  Create();
  SettleStartUp();
  ASSERT_EQ(Panel(3), QString());
  const TKvR xMin = plot().XMin;
  SendMouse(QEvent::MouseButtonPress, QPoint(500, 300), Qt::LeftButton, Qt::LeftButton);
  SendMouse(QEvent::MouseMove, QPoint(510, 300), Qt::NoButton, Qt::LeftButton);
  EXPECT_TRUE(probe().FMoving);
  EXPECT_EQ(Panel(3), QStringLiteral("Low-res"));
  EXPECT_LT(plot().XMin, xMin);
  SendMouse(QEvent::MouseButtonRelease, QPoint(510, 300), Qt::LeftButton, Qt::NoButton);
  EXPECT_TRUE(probe().EndMove.isActive());
  EXPECT_EQ(Panel(3), QStringLiteral("Low-res"));
  w().EndMoveTimer();
  EXPECT_EQ(Panel(3), QString());
  // The world point under the mouse, with four decimals.
  SendMouse(QEvent::MouseMove, QPoint(552, 100), Qt::NoButton, Qt::NoButton);
  const QString expected = QStringLiteral("(%1, %2)")
                               .arg(double(plot().PixelToWorldX(552)), 0, 'f', 4)
                               .arg(double(-plot().PixelToWorldY(100)), 0, 'f', 4);
  EXPECT_EQ(Panel(1), expected);
}

TEST_F(MainWindow, AResultNamedSmallLeavesTheHighResStateAndAnOtherNameIsDropped) {
  Create();
  SettleStartUp();
  const std::size_t highRes = probe().FHighRes.RealVectors.size();
  w().ShowProgress();
  for (const char16_t* name : {u"small", u"other"}) {
    StartOrbitGen(&w(), 3, QString::fromUtf16(name));
    ASSERT_TRUE(WorkersGone());
  }
  EXPECT_TRUE(probe().FHaveHighRes);
  EXPECT_TRUE(probe().ProgressBar1->isVisibleTo(&w()));
  EXPECT_EQ(probe().FHighRes.RealVectors.size(), highRes);
  // From the 3-step "small" worker (escaping orbits are shorter), not from the dropped one.
  EXPECT_LE(probe().FLowRes.RealVectors.size(), 10201u * 3);
  EXPECT_GT(probe().FLowRes.RealVectors.size(), 10201u * 2);
}

TEST_F(MainWindow, SetAngleAcceptsANumberAndTheStartUpTextAndNotTheSameAngle) {
  Create();
  SettleStartUp();
  w().aSpecificOrbitExecute();
  Click(QPoint(plot().width() / 2 + 40, plot().height() / 2));
  ASSERT_FALSE(probe().FOrbits.RealVectors.empty());
  // Unedited start-up text: 1.5707963267949 is not the double π/2, so the angle changes.
  QString shown;
  AnswerModalIf(IsInputBox, [&](QWidget* d) {
    shown = d->findChild<QLineEdit*>(QStringLiteral("Edit"))->text();
    d->findChild<QPushButton*>(QStringLiteral("OK"))->click();
  });
  probe().aAngle->trigger();
  EXPECT_EQ(shown, QStringLiteral("1.5707963267949"));
  EXPECT_EQ(GetAngle(), 1.5707963267949);
  EXPECT_TRUE(probe().FLowRes.RealVectors.empty());
  // The old map's orbits go, and the small set is shown until the new large set comes.
  EXPECT_TRUE(probe().FOrbits.RealVectors.empty());
  EXPECT_FALSE(probe().FHaveHighRes);
  PKvSet henon = nullptr;
  w().VisualizationControl2D1PointSetRequest(QStringLiteral("henon"), henon);
  EXPECT_EQ(henon, &probe().FLowRes);
  EXPECT_EQ(Panel(3), QStringLiteral("Low-res"));
  EXPECT_TRUE(probe().ProgressBar1->isVisibleTo(&w()));
  SettleStartUp();

  AnswerInputBox(QStringLiteral("1"));
  w().aAngleExecute();
  EXPECT_EQ(GetAngle(), 1.0);
  SettleStartUp();
  EXPECT_FALSE(probe().FHighRes.RealVectors.empty());

  // The same angle again: nothing is computed.
  AnswerInputBox(QStringLiteral("1"));
  w().aAngleExecute();
  EXPECT_EQ(OrbitGenCount.load(), 0);
  EXPECT_FALSE(probe().ProgressBar1->isVisibleTo(&w()));
  EXPECT_FALSE(probe().FLowRes.RealVectors.empty());
}

TEST_F(MainWindow, SetAngleRefusesTextThatIsNotAFiniteNumber) {
  Create();
  SettleStartUp();
  const std::size_t low = probe().FLowRes.RealVectors.size(),
                    high = probe().FHighRes.RealVectors.size();
  for (const char* text : {"abc", "", "inf", "-Infinity", "NaN", "1e400", "1e5000", "1.5.5"}) {
    QString message;
    AnswerInputBox(QString::fromUtf8(text));
    AnswerMessageBox(&message);  // then the error report
    probe().aAngle->trigger();
    EXPECT_EQ(
        message,
        QStringLiteral("'%1' is not a valid floating point value").arg(QString::fromUtf8(text)));
    EXPECT_EQ(GetAngle(), std::numbers::pi / 2) << text;
    EXPECT_EQ(OrbitGenCount.load(), 0);
    EXPECT_EQ(probe().FLowRes.RealVectors.size(), low);
    EXPECT_EQ(probe().FHighRes.RealVectors.size(), high);
  }
  // Cancel changes nothing either.
  AnswerInputBox(QStringLiteral("2"), "Cancel");
  w().aAngleExecute();
  EXPECT_EQ(GetAngle(), std::numbers::pi / 2);
  EXPECT_EQ(OrbitGenCount.load(), 0);
}

TEST_F(MainWindow, ExtremeAnglesAndZeroLengthsComputeWithoutFault) {
  Create();
  SettleStartUp();
  for (const char* text : {"0", "3.14159265358979", "4", "-1e300", "1e-5000"}) {
    AnswerInputBox(QString::fromUtf8(text));
    w().aAngleExecute();
    SettleStartUp();
    EXPECT_FALSE(probe().FLowRes.RealVectors.empty()) << text;
  }
  // Orbit length 0: the large set arrives empty.
  AnswerInputBox(QStringLiteral("0"));
  w().aHighResLenExecute();
  EXPECT_EQ(probe().FHighResLen, 0);
  ASSERT_TRUE(WorkersGone());
  ASSERT_TRUE(WaitUntil([&] { return !probe().ProgressBar1->isVisibleTo(&w()); }));
  EXPECT_TRUE(probe().FHighRes.RealVectors.empty());
  EXPECT_TRUE(probe().FHaveHighRes);
  w().FormPaint();  // drawing an empty set
}

// The selector follows a typed angle to its nearest degree; the typed angle stays.
TEST_F(MainWindow, SetAngleWithTheSelectorVisibleMovesTheSliderAndKeepsTheTypedAngle) {
  Create();
  SettleStartUp();
  probe().aAngleSel->trigger();  // shows the selector: slider at 90, the angle unchanged
  TfrmAngle& selector = *w().AngleWindow();
  ASSERT_TRUE(selector.isVisible());
  EXPECT_TRUE(probe().aAngleSel->isChecked());
  EXPECT_EQ(selector.TrackBar1->value(), 90);
  SettleStartUp();
  AnswerInputBox(QStringLiteral("1"));
  w().aAngleExecute();
  EXPECT_EQ(selector.TrackBar1->value(), 57);
  EXPECT_EQ(GetAngle(), 1.0);
  EXPECT_FALSE(selector.ApplyAngle.isActive());
  EXPECT_EQ(selector.Panel1->text(), QStringLiteral("57\u00B0"));
  probe().aAngleSel->trigger();
  EXPECT_FALSE(selector.isVisible());
  EXPECT_FALSE(probe().aAngleSel->isChecked());
  selector.ApplyAngle.stop();
}

TEST_F(MainWindow, TheSliderPreviewsAtOnceAndCommitsLater) {
  Create();
  SettleStartUp();
  TfrmAngle& selector = *w().AngleWindow();
  selector.show();
  SettleStartUp();
  selector.TrackBar1->setValue(30);  // preview: all sets cleared, only the small set computed
  EXPECT_EQ(GetAngle(), TfrmAngle::DegreesToAngle(30));
  EXPECT_FALSE(probe().FHaveHighRes);
  EXPECT_TRUE(probe().FHighRes.RealVectors.empty());
  EXPECT_TRUE(probe().FOrbits.RealVectors.empty());
  EXPECT_EQ(OrbitGenCount.load(), 1);
  EXPECT_FALSE(probe().ProgressBar1->isVisibleTo(&w()));
  ASSERT_TRUE(WorkersGone());
  EXPECT_FALSE(probe().FHaveHighRes);

  selector.ApplyAngleTimer();  // commit: both sets
  EXPECT_TRUE(probe().ProgressBar1->isVisibleTo(&w()));
  EXPECT_EQ(OrbitGenCount.load(), 2);
  SettleStartUp();
  EXPECT_TRUE(probe().FHaveHighRes);
  EXPECT_EQ(GetAngle(), TfrmAngle::DegreesToAngle(30));
}

TEST_F(MainWindow, ASpecificOrbitAtTheOriginAddsOnePoint) {
  Create();
  w().resize(w().width(), w().height() + 1);  // an even plot height: the centre pixel is exact
  SettleStartUp();
  ASSERT_EQ(plot().height() % 2, 0);
  ASSERT_EQ(plot().width() % 2, 0);
  plot().SetView(-1.5L, 1.5L, -1.5L, 1.5L);
  probe().aSpecificOrbit->trigger();
  EXPECT_TRUE(probe().FPickOrbit);
  EXPECT_EQ(probe().StatusBar1->SimpleText(),
            QStringLiteral("Click the point to compute the orbit for or press Escape to cancel."));
  EXPECT_EQ(plot().cursor().shape(), Qt::CrossCursor);
  EXPECT_TRUE(probe().StatusBar1->IsSimple());

  Click(QPoint(plot().width() / 2, plot().height() / 2));
  EXPECT_FALSE(probe().FPickOrbit);
  ASSERT_EQ(probe().FOrbits.RealVectors.size(), 1u);
  const TKvRArray p = probe().FOrbits.RealVectors.Get(0);
  EXPECT_EQ(p[0], 0.0L);
  EXPECT_EQ(p[1], 0.0L);
  EXPECT_EQ(p[2], 255.0L);
  EXPECT_EQ(probe().StatusBar1->SimpleText(), QString());
  EXPECT_FALSE(probe().StatusBar1->IsSimple());
  EXPECT_EQ(plot().cursor().shape(), Qt::ArrowCursor);
  // The pixel is drawn in the orbit colour (pure red).
  EXPECT_EQ(plot().PresentedImage().pixel(plot().width() / 2, plot().height() / 2) & 0xFFFFFF,
            0xFF0000u);

  // A click with no mode armed adds nothing.
  Click(QPoint(10, 10));
  EXPECT_EQ(probe().FOrbits.RealVectors.size(), 1u);
}

// An escaping orbit ends with its last point inside the escape radius: the escape marker
// (−1000, −1000) is neither a picked point, nor a point of the animation, nor drawn for the
// detailed set's escaping orbits.
TEST_F(MainWindow, AnEscapingOrbitLeavesNoMarkerAndClearRemovesIt) {
  Create();
  SettleStartUp();
  plot().SetView(-1.5L, 1.5L, -1.5L, 1.5L);
  const QPoint escaping(plot().width() - 2, 1);  // about (1.5, 1.5): outside every bounded orbit
  w().aSpecificOrbitExecute();
  Click(escaping);
  w().aAnimOrbitExecute();
  Click(escaping);
  for (const TKvSet* orbit : {&probe().FOrbits, &probe().FAnimOrbit}) {
    ASSERT_GE(orbit->RealVectors.size(), 1u);
    ASSERT_LT(orbit->RealVectors.size(), 1000u);
    for (std::size_t k = 0; k < orbit->RealVectors.size(); ++k) {
      const TKvRArray p = orbit->RealVectors.Get(k);
      EXPECT_LE(std::hypot(p[0], p[1]), 100.0L) << "point " << k;
    }
  }
  w().aCancelExecute();

  // Zoomed out over the marker, with the picked orbit and the detailed set drawn.
  plot().SetView(-1100.0L, 1100.0L, -1100.0L, 1100.0L);
  w().FormPaint();
  const QImage& image = plot().PresentedImage();
  const int x = plot().WorldToPixelX(-1000);
  for (const int y : {plot().WorldToPixelY(-1000), plot().WorldToPixelY(1000)})
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        EXPECT_EQ(image.pixel(x + dx, y + dy) & 0xFFFFFF, 0u) << "at " << x + dx << ", " << y + dy;

  const std::size_t low = probe().FLowRes.RealVectors.size();
  probe().aClear->trigger();
  EXPECT_TRUE(probe().FOrbits.RealVectors.empty());
  EXPECT_TRUE(probe().FHighRes.RealVectors.empty());
  EXPECT_FALSE(probe().FHaveHighRes);
  EXPECT_EQ(probe().FLowRes.RealVectors.size(), low);
  QCoreApplication::processEvents();
  EXPECT_EQ(Panel(3), QStringLiteral("Low-res"));
  plot().SetView(-1.5L, 1.5L, -1.5L, 1.5L);
  w().FormPaint();
  EXPECT_GT(NonBlackPixels(), 1000);
}

TEST_F(MainWindow, EveryArmedModeIsServedByOneClickAndEscDisarmsAll) {
  Create();
  SettleStartUp();
  plot().SetView(-1.5L, 1.5L, -1.5L, 1.5L);
  w().BeginPickCentre();
  EXPECT_EQ(probe().StatusBar1->SimpleText(),
            QStringLiteral("Click the point to centre at or press Escape to cancel."));
  w().aSpecificOrbitExecute();
  w().aAnimOrbitExecute();
  const QPoint pixel(plot().width() / 4, plot().height() / 4);
  const TKvR x = plot().PixelToWorldX(pixel.x()), y = -plot().PixelToWorldY(pixel.y());
  Click(pixel);
  // Centred first; the orbit starts from the same pixel in the new view, the new centre.
  EXPECT_FALSE(probe().FPickCentre || probe().FPickOrbit || probe().FPickAnimOrbit);
  EXPECT_NEAR(double((plot().XMin + plot().XMax) / 2), double(x), 1e-15);
  EXPECT_NEAR(double((plot().YMin + plot().YMax) / 2), double(y), 1e-15);
  EXPECT_EQ(plot().ViewWidth, 3.0L);
  TKvSet expected;
  const TKvRArray start = plot().PixelToWorld(pixel);
  ComputeOrbit(TMapPoint{double(start[0]), double(-start[1])}, 5000, 255, expected);
  ASSERT_EQ(probe().FAnimOrbit.RealVectors.size(), expected.RealVectors.size());
  EXPECT_EQ(probe().FAnimOrbit.RealVectors.Get(0), expected.RealVectors.Get(0));
  EXPECT_TRUE(probe().AnimTimer.isActive());

  // Esc in every mode disarms them all; the animation stops at the next Esc.
  w().BeginPickCentre();
  w().aSpecificOrbitExecute();
  w().aAnimOrbitExecute();
  w().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
  QTest::keyClick(&plot(), Qt::Key_Escape);
  EXPECT_FALSE(probe().FPickCentre || probe().FPickOrbit || probe().FPickAnimOrbit);
  EXPECT_EQ(probe().StatusBar1->SimpleText(), QString());
  QTest::keyClick(&plot(), Qt::Key_Escape);
  EXPECT_FALSE(probe().AnimTimer.isActive());
  EXPECT_TRUE(probe().FAnimOrbit.RealVectors.empty());
  // The letter shortcuts arm the modes.
  QTest::keyClick(&plot(), Qt::Key_O);
  EXPECT_TRUE(probe().FPickOrbit);
  QTest::keyClick(&plot(), Qt::Key_A);
  EXPECT_TRUE(probe().FPickAnimOrbit);
  QTest::keyClick(&plot(), Qt::Key_Escape);
  EXPECT_FALSE(probe().FPickOrbit || probe().FPickAnimOrbit);
}

TEST_F(MainWindow, TheAnimationWalksADiskAlongTheOrbitUntilCancelled) {
  Create();
  SettleStartUp();
  const std::size_t jobs = plot().DrawJobs.size();
  w().AnimTimerTimer();  // no animated orbit: nothing happens
  EXPECT_EQ(plot().DrawJobs.size(), jobs);
  EXPECT_EQ(probe().FAnimIndex, 0);

  w().aAnimOrbitExecute();
  Click(QPoint(plot().width() / 2 + 40, plot().height() / 2));
  const std::size_t n = probe().FAnimOrbit.RealVectors.size();
  ASSERT_EQ(n, 5000u);
  for (int tick = 0; tick < 3; ++tick) w().AnimTimerTimer();
  EXPECT_EQ(probe().FAnimIndex, 3);
  // One live disk job (earlier ones were blanked), at point 2, white outline, orbit-coloured fill.
  int disks = 0;
  for (const TDrawJob2D& job : plot().DrawJobs) {
    if (job.Name != QStringLiteral("AnimDisk")) continue;
    ++disks;
    EXPECT_EQ(job.Kind, diCircle);
    EXPECT_EQ(job.Style.Color, 0xFFFFFFu);
    EXPECT_EQ(job.Style.FillColor, 255u);
    EXPECT_TRUE(job.Style.Filled);
    EXPECT_EQ(job.Style.Anchor, AnchorMiddleCenter);
    EXPECT_EQ(job.Radius, plot().ViewWidth / 160);
    EXPECT_EQ(job.P1, probe().FAnimOrbit.RealVectors.Get(2));
  }
  EXPECT_EQ(disks, 1);
  // Wraps to the first point after the last.
  probe().FAnimIndex = static_cast<int>(n) - 1;
  w().AnimTimerTimer();
  EXPECT_EQ(probe().FAnimIndex, 0);

  w().aCancelExecute();
  EXPECT_FALSE(probe().AnimTimer.isActive());
  EXPECT_TRUE(probe().FAnimOrbit.RealVectors.empty());
  int remaining = 0;
  for (const TDrawJob2D& job : plot().DrawJobs) remaining += job.Name == QStringLiteral("AnimDisk");
  EXPECT_EQ(remaining, 1);  // the last disk stays
}

// Escape first disarms a pick mode and leaves the animation running; the next one stops it.
// Clearing the computed data takes the disk away too.
TEST_F(MainWindow, EscapeStopsTheAnimationOnlyWithNoPickModeArmedAndClearRemovesTheDisk) {
  Create();
  SettleStartUp();
  auto disks = [&] {
    int n = 0;
    for (const TDrawJob2D& job : plot().DrawJobs) n += job.Name == QStringLiteral("AnimDisk");
    return n;
  };
  w().aAnimOrbitExecute();
  Click(QPoint(plot().width() / 2 + 40, plot().height() / 2));
  w().AnimTimerTimer();
  ASSERT_EQ(disks(), 1);
  w().aSpecificOrbitExecute();
  QTest::keyClick(&plot(), Qt::Key_Escape);
  EXPECT_FALSE(probe().FPickOrbit);
  EXPECT_TRUE(probe().AnimTimer.isActive());
  QTest::keyClick(&plot(), Qt::Key_Escape);
  EXPECT_FALSE(probe().AnimTimer.isActive());
  EXPECT_EQ(disks(), 1);

  w().aAnimOrbitExecute();
  Click(QPoint(plot().width() / 2 + 40, plot().height() / 2));
  w().AnimTimerTimer();
  w().aClearExecute();
  EXPECT_FALSE(probe().AnimTimer.isActive());
  EXPECT_TRUE(probe().FAnimOrbit.RealVectors.empty());
  EXPECT_EQ(disks(), 0);
}

// Ultra high res takes lengths far beyond the stored sets' limit (they are streamed), up to
// render's.
TEST_F(MainWindow, UltraHighResTakesLengthsUpToRendersLimit) {
  Create();
  SettleStartUp();
  bool okAtTooLong = true, okAtDeep = false, okAtMax = false;
  AnswerModalIf(IsInputBox, [&](QWidget* d) {
    auto* edit = d->findChild<QLineEdit*>(QStringLiteral("Edit"));
    auto* ok = d->findChild<QPushButton*>(QStringLiteral("OK"));
    edit->setText(QStringLiteral("200000"));
    okAtDeep = ok->isEnabled();
    edit->setText(QStringLiteral("100000001"));
    okAtTooLong = ok->isEnabled();
    edit->setText(QStringLiteral("100000000"));
    okAtMax = ok->isEnabled();
    d->findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
  });
  w().aZoomExecute();
  EXPECT_TRUE(okAtDeep);
  EXPECT_FALSE(okAtTooLong);
  EXPECT_TRUE(okAtMax);
  EXPECT_EQ(OrbitGenCount.load(), 0);
}

TEST_F(MainWindow, UltraHighResKeepsOnlyPointsInTheView) {
  Create();
  SettleStartUp();
  int shownLength = 0;
  AnswerModalIf(IsInputBox, [&](QWidget* d) {
    shownLength = d->findChild<QLineEdit*>(QStringLiteral("Edit"))->text().toInt();
    d->findChild<QLineEdit*>(QStringLiteral("Edit"))->setText(QStringLiteral("60"));
    d->findChild<QPushButton*>(QStringLiteral("OK"))->click();
  });
  plot().SetView(-0.5L, 0.25L, -0.25L, 0.5L);
  probe().aZoom->trigger();
  EXPECT_EQ(shownLength, 20000);
  EXPECT_TRUE(probe().ProgressBar1->isVisibleTo(&w()));
  ASSERT_TRUE(WorkersGone());
  ASSERT_TRUE(WaitUntil([&] { return !probe().ProgressBar1->isVisibleTo(&w()); }));
  EXPECT_EQ(probe().FHighResLen, kTestHighResLen);
  const TKvRealVectorList& points = probe().FHighRes.RealVectors;
  ASSERT_GT(points.size(), 1000u);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const TKvR x = points.Element(i, 0), y = points.Element(i, 1);
    ASSERT_TRUE(x >= -0.5L && x <= 0.25L && y >= -0.25L && y <= 0.5L) << i;
  }
  // Reset global view: the whole plane again, view unchanged.
  probe().aUnzoom->trigger();
  SettleStartUp();
  EXPECT_EQ(plot().XMin, -0.5L);
  bool outside = false;
  for (std::size_t i = 0; i < probe().FHighRes.RealVectors.size() && !outside; ++i)
    outside = probe().FHighRes.RealVectors.Element(i, 0) > 0.25L;
  EXPECT_TRUE(outside);
}

TEST_F(MainWindow, HighResLengthDialogKeepsItsBounds) {
  Create();
  SettleStartUp();
  bool okAtTooLong = true, okAtMax = false;
  AnswerModalIf(IsInputBox, [&](QWidget* d) {
    auto* edit = d->findChild<QLineEdit*>(QStringLiteral("Edit"));
    auto* ok = d->findChild<QPushButton*>(QStringLiteral("OK"));
    edit->setText(QStringLiteral("100001"));
    okAtTooLong = ok->isEnabled();
    edit->setText(QStringLiteral("100000"));
    okAtMax = ok->isEnabled();
    d->findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
  });
  w().aHighResLenExecute();
  EXPECT_FALSE(okAtTooLong);
  EXPECT_TRUE(okAtMax);
  EXPECT_EQ(probe().FHighResLen, kTestHighResLen);
  EXPECT_EQ(OrbitGenCount.load(), 0);

  AnswerInputBox(QStringLiteral("30"));
  w().aHighResLenExecute();
  EXPECT_EQ(probe().FHighResLen, 30);
  SettleStartUp();
  EXPECT_GT(probe().FHighRes.RealVectors.size(), 10201u * 20);
}

// A detailed set that cannot fit the memory the watchdog allows would trip it: its picture is
// streamed instead (deep mode, whole plane), no stored worker starts and the stored length
// stays.
TEST_F(MainWindow, AnOrbitLengthWhoseSetCannotFitIsStreamedInstead) {
  Create();
  SettleStartUp();
  const int largest = w().LargestFittingLength();
  EXPECT_GT(largest, 2000);
  EXPECT_LT(largest, 100000);
  AnswerInputBox(QStringLiteral("100000"));
  w().aHighResLenExecute();
  EXPECT_TRUE(probe().FDeepMode);
  EXPECT_EQ(probe().FDeepLength, 100000);
  EXPECT_EQ(probe().FHighResLen, kTestHighResLen);
  EXPECT_EQ(OrbitGenCount.load(), 0);
  EXPECT_TRUE(probe().ProgressBar1->isVisibleTo(&w()));
  w().aAbortExecute();
  EXPECT_EQ(Panel(2), QStringLiteral("Aborted"));
}

TEST_F(MainWindow, AbortStopsEveryRunningComputation) {
  Create();
  SettleStartUp();
  const std::size_t high = probe().FHighRes.RealVectors.size();
  probe().FHighResLen = 50000;
  w().aUnzoomExecute();
  w().aUnzoomExecute();
  // The second request supersedes the first, which stops on its thread and may be gone.
  EXPECT_GE(OrbitGenCount.load(), 1);
  probe().aAbort->trigger();
  EXPECT_FALSE(probe().ProgressBar1->isVisibleTo(&w()));
  EXPECT_EQ(Panel(2), QStringLiteral("Aborted"));
  ASSERT_TRUE(WorkersGone());
  QCoreApplication::processEvents();
  EXPECT_EQ(probe().FHighRes.RealVectors.size(), high);  // no result arrived
}

// A stopped computation's bar would stand still for good: it goes, and panel 2 says why.
TEST_F(MainWindow, ClearStopsEveryRunningComputationAndSaysSo) {
  Create();
  SettleStartUp();
  probe().FHighResLen = 50000;
  w().aUnzoomExecute();
  w().aUnzoomExecute();
  w().aClearExecute();
  EXPECT_FALSE(probe().ProgressBar1->isVisibleTo(&w()));
  EXPECT_EQ(Panel(2), QStringLiteral("Cleared"));
  ASSERT_TRUE(WorkersGone());
  QCoreApplication::processEvents();
  EXPECT_TRUE(probe().FHighRes.RealVectors.empty());
  EXPECT_FALSE(probe().FHaveHighRes);
}

// Clear discards the detailed picture until the view next changes: then it comes back at the
// stored length, without the length being asked again.
TEST_F(MainWindow, AfterClearTheDetailedPictureReturnsWithTheNextView) {
  Create();
  SettleStartUp();
  w().aClearExecute();
  ASSERT_TRUE(WorkersGone());
  QCoreApplication::processEvents();
  EXPECT_FALSE(probe().FHaveHighRes);
  EXPECT_EQ(OrbitGenCount.load(), 0);  // nothing is computed again by itself
  plot().SetView(-1.0L, 1.0L, -0.5L, 0.5L);
  w().EndMoveTimer();
  SettleStartUp();
  EXPECT_TRUE(probe().FHaveHighRes);
  EXPECT_EQ(probe().FHighResLen, kTestHighResLen);
  EXPECT_FALSE(probe().FHighRes.RealVectors.empty());
}

// The two length commands ask for different quantities, each in its own words.
TEST_F(MainWindow, TheLengthCommandsAskInTheirOwnWords) {
  Create();
  SettleStartUp();
  QStringList prompts;
  for (QAction* command : {probe().aHighResLen, probe().aZoom}) {
    AnswerModalIf(IsInputBox, [&](QWidget* d) {
      prompts << d->findChild<QLabel*>(QStringLiteral("Prompt"))->text();
      d->findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
    });
    command->trigger();
  }
  ASSERT_EQ(prompts.size(), 2);
  EXPECT_TRUE(prompts[0].contains(QStringLiteral("whole picture"))) << prompts[0].toStdString();
  EXPECT_TRUE(prompts[1].contains(QStringLiteral("outside the view"))) << prompts[1].toStdString();
}

TEST_F(MainWindow, MemoryWatchdogTriggersAbove1500MiB) {
  Create();
  SettleStartUp();
  w().MemUsageCheck(std::uint64_t{1500} << 20);  // exactly 1500: no alarm
  EXPECT_EQ(Panel(0), QStringLiteral("1500 MB (0)"));
  EXPECT_FALSE(probe().StatusBar1->ProgressError());
  // Above the limit with nothing computing (the sets held are that large): only the figure.
  w().MemUsageCheck(std::uint64_t{1501} << 20);
  EXPECT_EQ(Panel(0), QStringLiteral("1501 MB (0)"));
  EXPECT_FALSE(probe().StatusBar1->ProgressError());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  probe().FHighResLen = 50000;
  w().aUnzoomExecute();
  QString message;
  bool errorShownDuringBox = false;
  AnswerModalIf(IsMessageBox, [&](QWidget* d) {
    errorShownDuringBox =
        probe().StatusBar1->ProgressError() && probe().ProgressBar1->isVisibleTo(&w());
    auto* box = qobject_cast<QMessageBox*>(d);
    message = box->text();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Quadrelle"));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    box->buttons().first()->click();
  });
  w().MemUsageCheck(std::uint64_t{1501} << 20);  // while computing
  EXPECT_TRUE(errorShownDuringBox);
  EXPECT_EQ(
      message,
      QStringLiteral("The calculation was aborted because too much memory was being used for it."));
  EXPECT_FALSE(probe().ProgressBar1->isVisibleTo(&w()));
  EXPECT_EQ(Panel(2), QStringLiteral("Stopped: not enough memory"));
  ASSERT_TRUE(WorkersGone());
  EXPECT_TRUE(probe().FHaveHighRes);  // the sets already held stay
  // Beyond 4 GiB the figure stays right (a 32-bit count would wrap 5 GiB to 1024 MB).
  w().MemUsageCheck(std::uint64_t{5} << 30);
  EXPECT_EQ(Panel(0), QStringLiteral("5120 MB (0)"));
}

TEST_F(MainWindow, ClosingWhileComputingClosesAtOnce) {
  Create(2000);  // the program's own start-up computation
  EXPECT_GT(OrbitGenCount.load(), 0);
  // An aborted row of 101 orbits of 2000 steps ends within the 100 ms of the close query;
  // should the machine be too busy for that, the window closes by itself once it is gone.
  if (w().close()) {
    EXPECT_FALSE(w().isVisible());
    EXPECT_EQ(OrbitGenCount.load(), 0);
  }
  EXPECT_TRUE(WaitUntil([&] { return !w().isVisible(); }, std::chrono::seconds(10)));
}

// A worker of the window that cannot stop for 400 ms: its sink blocks on the first progress
// message.
class TBlockedWorker {
 public:
  explicit TBlockedWorker(QObject* Window) {
    StartOrbitGenMade(Window, QStringLiteral("large"),
                      [blocked = FBlocked](TOrbitSink Sink, TOrbitGenHooks Hooks) {
                        return std::make_unique<TOrbitGen>(
                            [blocked, Sink](int Msg, std::uintptr_t WParam, std::intptr_t LParam) {
                              if (!blocked->exchange(true))
                                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                              Sink(Msg, WParam, LParam);
                            },
                            100, u"large", std::move(Hooks));
                      });
  }
  bool Blocked() const { return FBlocked->load(); }

 private:
  std::shared_ptr<std::atomic<bool>> FBlocked = std::make_shared<std::atomic<bool>>(false);
};

// The window's computations end one by one: the progress bar, "Done" and the count of the
// status bar wait for the last of them, whichever kind it is.
TEST_F(MainWindow, TheStatusBarWaitsForTheLastComputationOfTheWindow) {
  Create();
  SettleStartUp();
  // A detailed set whose worker holds its first message until the gate opens.
  auto gate = std::make_shared<std::atomic<bool>>(false);
  probe().FOrbitJobs.StartMade(
      QStringLiteral("large"), [gate](TOrbitSink Sink, TOrbitGenHooks Hooks) {
        return std::make_unique<TOrbitGen>(
            [gate, Sink](int Msg, std::uintptr_t WParam, std::intptr_t LParam) {
              while (!gate->load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
              Sink(Msg, WParam, LParam);
            },
            100, u"large", std::move(Hooks));
      });
  w().ShowProgress();
  // A periodic search starts and ends meanwhile.
  Analysis::TOrbitSearch search;
  search.PeriodMin = 1;
  search.PeriodMax = 2;
  w().Periodic().StartPeriodicSearch(search);
  ASSERT_TRUE(WaitUntil([&] { return !probe().FPeriodicSearch->Running(); }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(probe().StatusBar1->ProgressShown());
  EXPECT_NE(Panel(2), QStringLiteral("Done"));
  w().MemUsageTimer();
  EXPECT_TRUE(Panel(0).endsWith(QStringLiteral(" MB (1)"))) << Panel(0).toStdString();

  gate->store(true);
  ASSERT_TRUE(WorkersGone());
  QCoreApplication::processEvents();
  EXPECT_FALSE(probe().StatusBar1->ProgressShown());
  EXPECT_EQ(Panel(2), QStringLiteral("Done"));
  EXPECT_TRUE(Panel(0).endsWith(QStringLiteral(" MB (0)"))) << Panel(0).toStdString();
}

TEST_F(MainWindow, AClosingThatMustWaitForAWorkerClosesWhenItIsGone) {
  Create();
  SettleStartUp();
  TBlockedWorker blocked(&w());
  ASSERT_TRUE(WaitUntil([&] { return blocked.Blocked(); }));
  EXPECT_FALSE(w().close());  // refused: the worker is still there after 100 ms
  EXPECT_TRUE(w().isVisible());
  EXPECT_TRUE(WaitUntil([&] { return !w().isVisible(); },
                        std::chrono::seconds(10)));  // then closed without a second try
  EXPECT_EQ(OrbitGenCount.load(), 0);
}

TEST_F(MainWindow, DestroyingTheWindowWhileComputingLeavesNoWorker) {
  Create(2000);
  probe().FHighResLen = 50000;
  w().aUnzoomExecute();
  QObject* const receiver = window.get();
  window.reset();
  EXPECT_EQ(OrbitGenRegistry().Alive(receiver), 0u);
  EXPECT_TRUE(WorkersGone());
  QCoreApplication::processEvents();  // nothing is posted to the destroyed window
}

// Qt sends empty status tips to the main window while menus are hovered; the pick hint stays
// as long as a pick mode is armed.
TEST_F(MainWindow, ThePickHintStaysWhileAModeIsArmedWhateverTheMenusSay) {
  Create();
  SettleStartUp();
  const QString hint =
      QStringLiteral("Click the point to compute the orbit for or press Escape to cancel.");
  probe().aSpecificOrbit->trigger();
  QMenu* compute = w().menuBar()->actions()[2]->menu();
  for (QObject* target : {static_cast<QObject*>(w().menuBar()), static_cast<QObject*>(compute),
                          static_cast<QObject*>(&w())}) {
    QStatusTipEvent tip{QString()};
    QApplication::sendEvent(target, &tip);
    EXPECT_EQ(probe().StatusBar1->SimpleText(), hint);
    EXPECT_TRUE(probe().StatusBar1->IsSimple());
  }
  // With two modes armed, serving one keeps the hint of the other.
  w().BeginPickCentre();
  w().EndPickCentre();
  EXPECT_EQ(probe().StatusBar1->SimpleText(), hint);
  EXPECT_EQ(plot().cursor().shape(), Qt::CrossCursor);
  w().aCancelExecute();
  EXPECT_FALSE(probe().StatusBar1->IsSimple());
}

// The numeric keypad's plus, minus, 0 and full stop are other keys than the main keyboard's.
TEST_F(MainWindow, ShortcutsFireForExactlyTheirKeys) {
  Create();
  SettleStartUp();
  struct TKeyCase {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    QAction* Expected;  // nullptr: no command
  };
  const TKeyCase cases[] = {
      {Qt::Key_Plus, Qt::NoModifier, probe().aZoomIn},
      {Qt::Key_Plus, Qt::KeypadModifier, nullptr},
      {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, nullptr},
      {Qt::Key_Minus, Qt::NoModifier, probe().aZoomOut},
      {Qt::Key_Minus, Qt::ControlModifier, probe().aZoomOut},
      {Qt::Key_Minus, Qt::KeypadModifier, nullptr},
      {Qt::Key_0, Qt::NoModifier, probe().aDefView},
      {Qt::Key_0, Qt::KeypadModifier, nullptr},
      {Qt::Key_0, Qt::ControlModifier | Qt::KeypadModifier, nullptr},
      {Qt::Key_Period, Qt::ControlModifier | Qt::KeypadModifier, nullptr},
  };
  std::vector<QAction*> fired;
  for (QAction* a : {probe().aZoomIn, probe().aZoomOut, probe().aDefView, probe().aAbort}) {
    QObject::connect(a, &QAction::triggered, &w(), [&fired, a] { fired.push_back(a); });
  }
  w().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
  plot().setFocus();
  for (const TKeyCase& c : cases) {
    fired.clear();
    QTest::keyClick(&plot(), c.Key, c.Modifiers);
    const std::vector<QAction*> expected =
        c.Expected ? std::vector<QAction*>{c.Expected} : std::vector<QAction*>{};
    EXPECT_EQ(fired, expected) << QKeySequence(c.Key | c.Modifiers).toString().toStdString();
  }
}

// A refused close waits for the workers; a command of the user ends it, and the computations
// started afterwards run to their end.
TEST_F(MainWindow, APendingCloseEndsWithTheUsersNextCommand) {
  Create();
  SettleStartUp();
  TBlockedWorker blocked(&w());
  ASSERT_TRUE(WaitUntil([&] { return blocked.Blocked(); }));
  ASSERT_FALSE(w().close());
  AnswerInputBox(QStringLiteral("30"));
  probe().aHighResLen->trigger();  // a command: the close is given up
  EXPECT_EQ(probe().FHighResLen, 30);
  ASSERT_TRUE(WorkersGone());
  ASSERT_TRUE(WaitUntil([&] { return !probe().ProgressBar1->isVisibleTo(&w()); }));
  QCoreApplication::processEvents();
  EXPECT_TRUE(w().isVisible());
  EXPECT_EQ(Panel(2), QStringLiteral("Done"));
  EXPECT_GT(probe().FHighRes.RealVectors.size(), 10201u * 20);  // the length-30 set arrived
  EXPECT_FALSE(WaitUntil([&] { return !w().isVisible(); }, std::chrono::milliseconds(200)));
}

TEST_F(MainWindow, APendingCloseNeverClosesUnderAModalDialog) {
  Create();
  SettleStartUp();
  TBlockedWorker blocked(&w());
  ASSERT_TRUE(WaitUntil([&] { return blocked.Blocked(); }));
  ASSERT_FALSE(w().close());
  bool visibleUnderTheBox = false;
  AnswerModalIf(IsMessageBox, [&](QWidget* d) {
    EXPECT_TRUE(WorkersGone());
    WaitUntil([&] { return !w().isVisible(); }, std::chrono::milliseconds(200));
    visibleUnderTheBox = w().isVisible();
    static_cast<QMessageBox*>(d)->buttons().first()->click();
  });
  QMessageBox box(QMessageBox::Information, QStringLiteral("Quadrelle"), QStringLiteral("box"),
                  QMessageBox::Ok, &w());
  box.exec();
  EXPECT_TRUE(visibleUnderTheBox);
  // With the dialog gone the close goes on.
  EXPECT_TRUE(WaitUntil([&] { return !w().isVisible(); }, std::chrono::seconds(10)));
}

}  // namespace

// At the device pixel ratio of the test's screen (1 in the plain run, 1.5 and 2 in runs of
// their own, which name the ratio in QUADRELLE_TEST_PIXEL_RATIO): a click picks the orbit of
// the point under the cursor, the read-out names that point, and the orbit's pixel is drawn
// where the cursor is, one device pixel.
TEST_F(MainWindow, AClickPicksTheOrbitUnderTheCursorAtThePixelRatioOfTheScreen) {
  Create();
  SettleStartUp();
  const double ratio = plot().devicePixelRatioF();
  if (const char* expected = std::getenv("QUADRELLE_TEST_PIXEL_RATIO")) {
    ASSERT_EQ(ratio, std::atof(expected)) << "the run did not get its device pixel ratio";
  }
  ASSERT_EQ(plot().FrameWidth(), qRound(plot().width() * ratio));
  plot().SetView(-1.5L, 1.5L, -1.5L, 1.5L);
  plot().FitAspect(false);
  // A point off the centre, at a fractional logical position where the ratio makes one.
  const QPointF cursor(plot().width() * 0.3 + 0.5, plot().height() * 0.6);
  const QPoint device = plot().DevicePixelAt(cursor);
  const TKvRArray world = plot().PixelToWorld(device);
  QMouseEvent move(QEvent::MouseMove, cursor, plot().mapToGlobal(cursor), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&plot(), &move);
  EXPECT_EQ(Panel(1), QStringLiteral("(%1, %2)")
                          .arg(static_cast<double>(world[0]), 0, 'f', 4)
                          .arg(static_cast<double>(-world[1]), 0, 'f', 4));

  probe().aSpecificOrbit->trigger();
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent click(type, cursor, plot().mapToGlobal(cursor), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&plot(), &click);
  }
  ASSERT_FALSE(probe().FPickOrbit);
  ASSERT_FALSE(probe().FOrbits.RealVectors.empty());
  // The orbit (kept as a sorted set) is the one of the point under the cursor: it holds that
  // point's first image, and not the one of the device pixel beside it.
  auto firstImage = [&](QPoint pixel) {
    const TKvRArray p = plot().PixelToWorld(pixel);
    TKvSet orbit;
    ComputeOrbit(TMapPoint{static_cast<double>(p[0]), static_cast<double>(-p[1])}, 1, 255, orbit);
    return orbit.RealVectors.Get(0);
  };
  auto picked = [&](const TKvRArray& point) {
    for (std::size_t i = 0; i < probe().FOrbits.RealVectors.size(); ++i) {
      const TKvRArray p = probe().FOrbits.RealVectors.Get(i);
      if (p[0] == point[0] && p[1] == point[1]) return true;
    }
    return false;
  };
  EXPECT_TRUE(picked(firstImage(device)));
  EXPECT_FALSE(picked(firstImage(device + QPoint(1, 0))));
  EXPECT_FALSE(picked(firstImage(device + QPoint(0, 1))));
}
