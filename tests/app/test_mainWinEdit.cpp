// Edit → Undo and Redo: every change of the scene a command makes is a step, named after it;
// undoing gives the scene before back exactly, redoing the one after.
#include <QMenuBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "DeepView.h"
#include "MainWindowFixture.h"
#include "PeriodicSearch.h"
#include "SceneDocument.h"

namespace {

// Runs the whole window with its settings kept in a temporary folder. Click and plot are made
// public here because the edits below call them through a MainWindowEdit reference, which C++ does
// not allow for protected members, even from a test derived from this class.
class MainWindowEdit : public MainWindow {
 public:
  using MainWindow::Click;
  using MainWindow::plot;

 protected:
  void SetUp() override {
    MainWindow::SetUp();
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("settings"));
    // A fixed seed for the length of the test; TearDown takes it back so that it does not carry
    // over into later tests of the same process.
    SetOrbitColourSeed(99);
  }
  void TearDown() override {
    MainWindow::TearDown();
    SetOrbitColourSeed(std::nullopt);
  }
  // Waits until orbits, indicators, manifolds, periodic search, fades and jobs are all at rest, so
  // that two scenes can be compared without background work changing one in between. Events are
  // processed inside the condition, as results queued for the main thread arrive only that way.
  // The deep view counts only in deep mode. On a timeout the ASSERT leaves this helper alone: the
  // calling test is marked failed but runs on.
  void Settle() {
    ASSERT_TRUE(WaitUntil([&] {
      QCoreApplication::processEvents();
      TMainWindowProbe p = probe();
      const TManifoldState& a = p.FManifolds;
      const TIndicatorState& ind = p.FIndicators;
      return OrbitGenCount.load() == 0 && p.FHaveHighRes &&
             (!p.FDeepMode || !p.FDeepView->Running()) && !a.ManifoldWorker.Running() &&
             !ind.FieldWorker.Running() && !ind.ColourWorker.Running() &&
             !p.FPeriodicSearch->Running() && p.FPendingFades == 0 &&
             p.FJobBoard.Running() == 0;
    }));
    w().EndMoveTimer();
    QCoreApplication::processEvents();
  }
  QTemporaryDir dir;
};

struct TEdit {
  const char* Step;  // the step's name in the menu
  // Makes the edit through whichever argument suits it: the fixture for mouse clicks, the window
  // for direct calls, the probe for menu actions.
  std::function<void(MainWindowEdit&, TfrmMain&, TMainWindowProbe)> Make;
};

TEST_F(MainWindowEdit, EachEditIsUndoneAndRedoneExactly) {
  Create();
  SettleStartUp();
  // The edits build on one another: each round ends with a redo, so the next edit starts from the
  // scene this one left.
  const TEdit edits[] = {
      {"Fade", [](MainWindowEdit&, TfrmMain&, TMainWindowProbe p) { p.aFade->trigger(); }},
      {"Angle", [](MainWindowEdit&, TfrmMain& w, TMainWindowProbe) { w.CommitAngle(1.1); }},
      {"Line of symmetry",
       [](MainWindowEdit&, TfrmMain&, TMainWindowProbe p) { p.aSymmetry->trigger(); }},
      {"Symmetry curves",
       [](MainWindowEdit&, TfrmMain&, TMainWindowProbe p) { p.aSymmetryCurves->trigger(); }},
      {"Density shading",
       [](MainWindowEdit&, TfrmMain&, TMainWindowProbe p) { p.aDensityShading->trigger(); }},
      {"Zoom in", [](MainWindowEdit&, TfrmMain&, TMainWindowProbe p) { p.aZoomIn->trigger(); }},
      {"FLI",
       [](MainWindowEdit&, TfrmMain&, TMainWindowProbe p) {
         for (QAction* item : p.aColourBy)
           if (item->data().toInt() == int(Analysis::EIndicator::Fli)) item->trigger();
       }},
      {"Specific orbit",
       [](MainWindowEdit& t, TfrmMain&, TMainWindowProbe p) {
         // The command by itself picks nothing; the click that follows gives the orbit its start.
         p.aSpecificOrbit->trigger();
         t.Click(QPoint(t.plot().width() / 2 + 30, t.plot().height() / 2 + 10));
       }},
      {"Manifolds",
       [](MainWindowEdit&, TfrmMain& w, TMainWindowProbe) {
         w.Manifolds().ShowManifoldsOfH(3, true, true);
         // The manifolds are switched on by a direct call, not a command, so the step has to be
         // recorded and named here.
         w.SceneEdited(QStringLiteral("Manifolds"));
       }},
  };
  for (const TEdit& edit : edits) {
    SCOPED_TRACE(edit.Step);
    Settle();
    const TScene before = w().CurrentSession();
    edit.Make(*this, w(), probe());
    Settle();
    const TScene after = w().CurrentSession();
    // An edit that changed nothing would make the undo comparison below pass without proving
    // anything.
    ASSERT_FALSE(after == before);
    ASSERT_TRUE(w().Document().CanUndo());
    EXPECT_EQ(w().Document().UndoName(), QString::fromLatin1(edit.Step));
    EXPECT_EQ(VisibleCaption(probe().aUndo->text()),
              QStringLiteral("Undo %1").arg(QString::fromLatin1(edit.Step)));

    probe().aUndo->trigger();
    Settle();
    EXPECT_TRUE(w().CurrentSession() == before);
    EXPECT_EQ(w().Document().RedoName(), QString::fromLatin1(edit.Step));
    probe().aRedo->trigger();
    Settle();
    EXPECT_TRUE(w().CurrentSession() == after);
  }
}

TEST_F(MainWindowEdit, UndoAcrossAnAngleChangeRestoresPicksAndOverlays) {
  Create();
  SettleStartUp();
  probe().aSpecificOrbit->trigger();
  Click(QPoint(plot().width() / 2 + 30, plot().height() / 2 + 10));
  w().Manifolds().ShowManifoldsOfH(2, true, false);
  w().SceneEdited(QStringLiteral("Manifolds"));
  Analysis::TOrbitSearch search;
  search.PeriodMin = 1;
  search.PeriodMax = 4;
  w().Periodic().StartPeriodicSearch(search);
  // Recorded right after the search is started; Settle then waits for the search to end before the
  // scene is taken.
  w().SceneEdited(QStringLiteral("Periodic orbits"));
  Settle();
  const TScene before = w().CurrentSession();
  ASSERT_EQ(before.Orbits.size(), 1u);

  w().CommitAngle(0.7);
  Settle();
  EXPECT_TRUE(probe().FPickedStarts.empty());  // a new angle clears the picks

  probe().aUndo->trigger();
  Settle();
  EXPECT_TRUE(w().CurrentSession() == before);
  // Equal scenes do not show that the window follows them, so its own picks, orbits and manifolds
  // are checked too.
  EXPECT_EQ(probe().FPickedStarts.size(), 1u);
  EXPECT_FALSE(probe().FOrbits.RealVectors.empty());
  EXPECT_TRUE(probe().FManifolds.ManifoldsOn);
  EXPECT_TRUE(probe().FManifolds.HaveManifolds);

  // A new edit after an undo leaves nothing to redo.
  probe().aFade->trigger();
  // Until the fade, the undone angle change was still there to redo.
  EXPECT_FALSE(w().Document().CanRedo());
  // The Edit menu sits before Help and takes Ctrl+Z and Ctrl+Shift+Z.
  const QList<QAction*> menus = w().menuBar()->actions();
  ASSERT_GE(menus.size(), 2);
  EXPECT_EQ(menus[menus.size() - 2]->text(), QStringLiteral("&Edit"));
  EXPECT_EQ(probe().aUndo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
  EXPECT_EQ(probe().aRedo->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
}

TEST(SceneDocument, StepsAreKeptInOrderAndANewStepDropsTheRedos) {
  TSceneDocument document;
  TScene a, b, c;
  b.Fades = 1;
  c.Fades = 2;
  document.Reset(a);
  EXPECT_FALSE(document.Record(a, QStringLiteral("Nothing")));  // no change, no step
  EXPECT_TRUE(document.Record(b, QStringLiteral("Fade")));
  EXPECT_TRUE(document.Record(c, QStringLiteral("Fade again")));
  // Undo returns the scene it goes back to: with a, b, c recorded, first b, then a. The redo on
  // offer is then "Fade", the step from a to b, not "Fade again".
  EXPECT_TRUE(document.Undo() == b);
  EXPECT_TRUE(document.Undo() == a);
  EXPECT_FALSE(document.CanUndo());
  EXPECT_EQ(document.RedoName(), QStringLiteral("Fade"));
  EXPECT_TRUE(document.Redo() == b);
  TScene d;
  d.SymmetryLine = true;
  // Recorded while at b, with "Fade again" still waiting to be redone; the new step drops it.
  EXPECT_TRUE(document.Record(d, QStringLiteral("Line")));
  EXPECT_FALSE(document.CanRedo());
  for (std::size_t k = 0; k < TSceneDocument::MaxSteps + 10; ++k) {
    TScene e;
    // A different seed each time, since a scene equal to the last one would make no step.
    e.Seed = std::uint32_t(k + 1);
    document.Record(e, QStringLiteral("Seed"));
  }
  std::size_t steps = 0;
  while (document.CanUndo()) {
    document.Undo();
    ++steps;
  }
  // More steps than MaxSteps were recorded, yet exactly MaxSteps can be undone.
  EXPECT_EQ(steps, TSceneDocument::MaxSteps);
}

}  // namespace
