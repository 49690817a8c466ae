// The window and `render` draw a scene alike: for a table of scenes (each layer alone and all
// together, stored and streamed pictures), the frame the window saves after opening the scene's
// session is, pixel for pixel, what `render --session` writes for it.
#include <QDir>
#include <QImage>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>

#include "MainWindowFixture.h"
#include "PeriodicSearch.h"
#include "DeepView.h"
#include "RunProgram.h"
#include "SessionFile.h"

namespace {

// A point of the hyperbolic period-5 orbit at cos α = 0.24.
constexpr double kAngle5 = 1.3284304;
// The point belongs to kAngle5 alone, so a case that uses it must set the angle too, in place of
// the common 1.3.
constexpr double kPeriod5X = -0.34438135257066631, kPeriod5Y = -0.26960972105321466;

// Make changes a scene that already has its common values, and being a plain function pointer it
// takes only lambdas that capture nothing. Name becomes part of the test's name, so it must be
// unique and consist of letters, digits and underscores.
struct TSceneCase {
  const char* Name;
  void (*Make)(TScene&);
};

const TSceneCase kCases[] = {
    {"Stored", [](TScene&) {}},
    {"Streamed", [](TScene& s) { s.Deep = TSceneDeep{3000, false}; }},
    {"Clipped", [](TScene& s) { s.Deep = TSceneDeep{3000, true}; }},
    // Shading and colour-by stream the picture: the window holds them as streamed at the
    // orbit length.
    {"ShadedDensity",
     [](TScene& s) {
       s.DensityShading = true;
       // Reads the length the test set before calling Make, so the streamed picture gets the same
       // 300 points per orbit.
       s.Deep = TSceneDeep{s.Length, false};
     }},
    {"FadedStored", [](TScene& s) { s.Fades = 2; }},
    {"FadedStreamed",
     [](TScene& s) {
       s.Deep = TSceneDeep{3000, false};
       s.Fades = 1;
     }},
    {"ColourBy",
     [](TScene& s) {
       s.ColourBy = Analysis::EIndicator::Fli;
       s.Deep = TSceneDeep{s.Length, false};
     }},
    {"IndicatorMap",
     [](TScene& s) { s.IndicatorMap = TSceneIndicatorMap{Analysis::EIndicator::Fli, 200}; }},
    {"PickedOrbit", [](TScene& s) { s.Orbits = {TSceneOrbit{0.31, 0.12, 3000, 0x00FF00}}; }},
    {"ManifoldsOfH",
     [](TScene& s) {
       s.Manifolds = TSceneManifolds{true, 0, 0, 1, 6, true, true};
       s.UnstableRgb = 0xFFA000;
       s.StableRgb = 0x00C0C0;
     }},
    {"ManifoldsOfPeriod5",
     [](TScene& s) {
       s.Angle = kAngle5;
       s.Manifolds = TSceneManifolds{false, kPeriod5X, kPeriod5Y, 5, 2, true, true};
       s.UnstableRgb = 0xFF00FF;
     }},
    {"PeriodicAndNewton",
     [](TScene& s) {
       s.Angle = kAngle5;
       s.Periodic = TScenePeriodic{1, 5, {-1, 1, -1, 1}};
       s.NewtonOrbits = {TSceneNewtonOrbit{-0.5, 0.5, 9}};
     }},
    {"SymmetryLines",
     [](TScene& s) {
       s.SymmetryLine = true;
       s.SymmetryCurves = true;
     }},
    {"AllTogether",
     [](TScene& s) {
       s.Angle = kAngle5;
       s.Deep = TSceneDeep{3000, false};
       s.Fades = 1;
       s.Orbits = {TSceneOrbit{0.31, 0.12, 2000, 0x0000FF}, TSceneOrbit{-0.2, 0.4, 2000, 0xFF00}};
       s.Periodic = TScenePeriodic{1, 6, {-1.5, 1.5, -1.5, 1.5}};
       s.NewtonOrbits = {TSceneNewtonOrbit{kPeriod5X, kPeriod5Y, 5}};
       s.Manifolds = TSceneManifolds{false, kPeriod5X, kPeriod5Y, 5, 1.5, true, false};
       s.SymmetryLine = true;
       s.SymmetryCurves = true;
     }},
    {"MapWithEverythingOver",
     [](TScene& s) {
       s.Angle = kAngle5;
       s.IndicatorMap = TSceneIndicatorMap{Analysis::EIndicator::Megno, 150};
       s.Orbits = {TSceneOrbit{0.31, 0.12, 2000, 0x0000FF}};
       s.Periodic = TScenePeriodic{1, 5, {-1.5, 1.5, -1.5, 1.5}};
       s.Manifolds = TSceneManifolds{true, 0, 0, 1, 4, true, true};
       s.UnstableRgb = 0x20FF20;
     }},
};

class WindowEqualsRender : public MainWindow, public ::testing::WithParamInterface<TSceneCase> {
 protected:
  void SetUp() override {
    MainWindow::SetUp();
    // Both redirections come before the window exists, since Create runs in the test's body.
    // Settings then go to this test's own folder and not to the user's.
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("settings"));
  }
  void TearDown() override {
    MainWindow::TearDown();
    // The seed outlives the window, so without this the colours of a later test in the same
    // process would depend on the scene shown here.
    SetOrbitColourSeed(std::nullopt);
  }
  // Everything the scene asks for has arrived: workers gone, the detailed picture there (the
  // streamed one complete), the overlays computed.
  void Settle() {
    // Results reach the window through its event loop, so each poll handles events first and then
    // looks at the state afresh. Conditions of the form "not asked for, or complete" keep a layer
    // that the scene lacks from holding up the wait.
    ASSERT_TRUE(WaitUntil(
        [&] {
          QCoreApplication::processEvents();
          TMainWindowProbe p = probe();
          const TManifoldState& a = p.FManifolds;
          const TIndicatorState& ind = p.FIndicators;
          const bool deepDone = !p.FDeepMode || (p.FDeepPart && !p.FDeepView->Running());
          return OrbitGenCount.load() == 0 && p.FHaveHighRes && deepDone &&
                 !a.ManifoldWorker.Running() && !ind.FieldWorker.Running() &&
                 !ind.ColourWorker.Running() && (!ind.ColourBy || ind.HaveColours) &&
                 (!ind.FieldOn || ind.FieldComplete) && !p.FPeriodicSearch->Running() &&
                 p.FPendingFades == 0 && p.FJobBoard.Running() == 0;
        },
        std::chrono::milliseconds(120000)));
    // Ends the moving state at once instead of waiting for its timer. It has to precede the second
    // wait, which is for the manifolds' picture of the settled frame.
    w().EndMoveTimer();
    QCoreApplication::processEvents();
    // The manifolds' picture of the settled frame, drawn on its worker, laid over it.
    ASSERT_TRUE(WaitUntil([&] {
      QCoreApplication::processEvents();
      const TManifoldState& a = probe().FManifolds;
      return !a.ManifoldImageWorker.Running();
    }));
    // Painted only after the image worker has stopped, so that its finished picture is the one
    // laid over the frame.
    w().FormPaint();
  }
  QTemporaryDir dir;
};

TEST_P(WindowEqualsRender, TheSavedFrameIsTheRenderedPicture) {
  Create();
  SettleStartUp();
  TScene scene;
  scene.Angle = 1.3;
  scene.Length = 300;
  scene.Seed = 4711;
  // The scene takes the plot's present size, known once start-up has settled, so that opening the
  // session need not resize the plot and both pictures have the same dimensions.
  scene.PlotWidth = plot().FrameWidth();
  scene.PlotHeight = plot().FrameHeight();
  // A zoomed view of the plot's shape, so that the window keeps it as it is.
  scene.View = MainPicture::FitView({-0.8L, 0.9L, -0.5L, 0.7L},
                                    QSize(scene.PlotWidth, scene.PlotHeight));
  // Comes after the common values, which a case may read or replace, and before the file is
  // written.
  GetParam().Make(scene);
  const QString session = dir.filePath(QStringLiteral("scene.quadrelle"));
  ASSERT_EQ(WriteSessionFile(session, scene), QString());

  ASSERT_EQ(w().Sessions().OpenSessionFile(session), QString());
  Settle();
  ASSERT_EQ(plot().FrameWidth(), scene.PlotWidth);
  ASSERT_EQ(plot().FrameHeight(), scene.PlotHeight);
  // Compares the state before the pixels: a field lost on opening shows here, and a failure
  // further down then points to the drawing.
  EXPECT_EQ(w().CurrentSession(), scene);
  plot().Redraw();
  const QImage window = plot().CopyFrame().convertToFormat(QImage::Format_RGB32);

  const QString picture = dir.filePath(QStringLiteral("render.png"));
  // The program reads the same file the window opened, so both pictures start from identical
  // input.
  const TProgramRun run = RunProgram(
      {QStringLiteral("render"), QStringLiteral("--session"), session, QStringLiteral("-o"),
       picture});
  ASSERT_EQ(run.Status, 0) << run.Err.toStdString();
  const QImage rendered = QImage(picture).convertToFormat(QImage::Format_RGB32);
  // Must hold before the loop, which uses the window's coordinates to read pixels of the rendered
  // picture.
  ASSERT_EQ(rendered.size(), window.size());
  int differing = 0;
  QPoint first(-1, -1);
  for (int y = 0; y < window.height(); ++y)
    for (int x = 0; x < window.width(); ++x)
      if ((window.pixel(x, y) & 0xFFFFFF) != (rendered.pixel(x, y) & 0xFFFFFF)) {
        // The increment returns the old count, so only the first difference, counted row by row
        // from the top, is kept for the message.
        if (differing++ == 0) first = QPoint(x, y);
      }
  EXPECT_EQ(differing, 0) << "first at (" << first.x() << ", " << first.y() << ")";
  if (differing > 0) {
    // Saved in the system's temporary folder, because the test's own folder is deleted with the
    // fixture and the pictures are needed afterwards.
    window.save(QDir::temp().filePath(QStringLiteral("window-%1.png").arg(GetParam().Name)));
    rendered.save(QDir::temp().filePath(QStringLiteral("render-%1.png").arg(GetParam().Name)));
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, WindowEqualsRender, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TSceneCase>& info) {
                           // Names the instances after their scenes, as in
                           // TheSavedFrameIsTheRenderedPicture/Clipped, where the default would be
                           // a bare index.
                           return std::string(info.param.Name);
                         });

}  // namespace
