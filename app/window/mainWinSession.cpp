// The scene the main window shows: what it shows as a session, and a session (checked already)
// taken as the window's commands would set each part (angle, view, lengths, colours, overlays).
#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QScreen>

#include "DeepView.h"
#include "HenonMap.h"
#include "IndicatorOverlays.h"
#include "OrbitGen.h"
#include "OrbitInspectorDock.h"
#include "PeriodicOrbitsPanel.h"
#include "VisualizationControl2D.h"
#include "ManifoldOverlay.h"
#include "SceneLayers.h"
#include "mainWin.h"

// ---- The session of the window -------------------------------------------------------------

TScene TfrmMain::CurrentSession() const {
  const TVisualizationControl2D& plot = *VisualizationControl2D1;
  TScene s;
  s.Angle = GetAngle();
  s.Length = FHighResLen;
  if (FDeepMode) s.Deep = TSceneDeep{FDeepLength, FDeepClipped};
  s.View = {plot.XMin, plot.XMax, plot.YMin, plot.YMax};
  s.PlotWidth = plot.FrameWidth();
  s.PlotHeight = plot.FrameHeight();
  s.Seed = OrbitColourSeed().value_or(0);
  s.OrbitColour = FOrbitColor;
  s.Fades = SceneFades();
  s.SymmetryLine = HasSymmetryLine();
  s.DensityShading = FDensityShading;
  s.FramedAxes = VisualizationControl2D1->FramedAxes;
  s.Orbits = FPickedStarts;
  FIndicators->AddToScene(s);
  FPeriodic->AddToScene(s);
  s.SymmetryCurves = HasSymmetryParabola();
  FManifolds->AddToScene(s);
  return s;
}


void TfrmMain::ApplySession(const TScene& Session) {
  const TScene& s = Session;
  TVisualizationControl2D& plot = *VisualizationControl2D1;
  EndPickCentre();
  EndPickOrbit();
  EndPickAnimOrbit();
  EndPickPeriodic();
  StopAnimation(true);
  // The overlays of the old session go first.
  FIndicators->StopIndicatorMap();
  FManifolds->ClearManifolds();
  FPeriodic->ClearPeriodicOrbits();
  FIndicators->SetColourBy(std::nullopt);

  // The plot's size (the view's aspect), as Set aspect ratio resizes the window. Every resize
  // (one on its way since the window was shown, too) is handled before the view is set, so
  // that its fit leaves the session's view alone.
  auto resizeHandled = [&] {
    return !FResizePending && plot.FrameWidth() > 0 && plot.FrameHeight() > 0;
  };
  // No user input is taken while the session is being applied.
  const auto handleEvents = [] {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  for (int k = 0; k < 100 && !resizeHandled(); ++k) handleEvents();
  const double ratio = plot.width() > 0 ? double(plot.FrameWidth()) / plot.width() : 1;
  const int dw = int(std::lround((s.PlotWidth - plot.FrameWidth()) / ratio));
  const int dh = int(std::lround((s.PlotHeight - plot.FrameHeight()) / ratio));
  // A plot larger than the screen holds is not asked for: the window keeps its size.
  const QScreen* screen = this->screen();
  const QSize room = screen ? screen->availableGeometry().size() : QSize();
  const QSize wanted(width() + dw, height() + dh);
  const bool fits =
      !room.isValid() || (wanted.width() <= room.width() && wanted.height() <= room.height());
  if ((dw != 0 || dh != 0) && fits) {
    resize(wanted);
    for (int k = 0; k < 100 && (!resizeHandled() || plot.FrameWidth() != s.PlotWidth ||
                                plot.FrameHeight() != s.PlotHeight);
         ++k)
      handleEvents();
  }
  // The session's view is settled at once.
  EndMove.stop();
  FMoving = false;

  SetOrbitColourSeed(s.Seed);
  FOrbitColor = s.OrbitColour;
  FManifolds->SetColours(s);
  if (HasSymmetryLine() != s.SymmetryLine) aSymmetryExecute();
  SetFramedAxes(s.FramedAxes);
  if (HasSymmetryParabola() != s.SymmetryCurves) aSymmetryCurvesExecute();

  // The view, exactly; drawn while no move is under way, it is the history's next step.
  plot.SetView(s.View[0], s.View[1], s.View[2], s.View[3]);
  plot.Redraw();
  plot.Present();

  // The angle, with every set computed anew (the seed's colours).
  FHighResLen = s.Length;
  FDensityShading = s.DensityShading;
  aDensityShading->setChecked(s.DensityShading);
  ChangeAngle(s.Angle, true);
  if (FAngleWindow && FAngleWindow->isVisible()) FAngleWindow->FormShow();
  FPendingFades = s.Fades;
  if (s.Deep)
    StartDeep(s.Deep->Length, s.Deep->Clipped);
  else if (s.DensityShading)
    StartDeep(FHighResLen, false);
  FIndicators->SetColourBy(s.ColourBy);
  FIndicators->SetColourBySteps(s.ColourBySteps);

  // The picked orbits, in their colours, at the new angle, and the orbits found by Newton's
  // method, found again from their points: computed on a thread (StartSceneOrbits). The scene
  // holds them from now on; their points follow when they arrive.
  FPickedStarts = s.Orbits;
  FPeriodic->SetNewtonOrbits(s.NewtonOrbits);
  StartSceneOrbits(s);
  // The inspector shows the session's last picked orbit, or none.
  if (s.Orbits.empty())
    FInspector->Clear();
  else
    FInspector->Inspect(s.Orbits.back().X, s.Orbits.back().Y, s.Orbits.back().Length);

  if (s.Periodic) {
    Analysis::TOrbitSearch search;
    search.PeriodMin = s.Periodic->PeriodMin;
    search.PeriodMax = s.Periodic->PeriodMax;
    search.XMin = s.Periodic->Window[0];
    search.XMax = s.Periodic->Window[1];
    search.YMin = s.Periodic->Window[2];
    search.YMax = s.Periodic->Window[3];
    FPeriodic->StartPeriodicSearch(search);
  }

  if (s.IndicatorMap)
    FIndicators->StartIndicatorMap(s.IndicatorMap->Indicator, s.IndicatorMap->Steps);
  if (s.Manifolds) {
    const TSceneManifolds& m = *s.Manifolds;
    if (m.OfH)
      FManifolds->ShowManifoldsOfH(m.Arc, m.Unstable, m.Stable);
    else
      FManifolds->ShowManifoldsOfOrbit(m.X, m.Y, m.Period, m.Arc, m.Unstable, m.Stable);
  }
  Invalidate();
}

void TfrmMain::StartSceneOrbits(const TScene& Scene) {
  FSceneOrbitsJob.Stop();
  FScenePickedPending = !Scene.Orbits.empty();
  FSceneNewtonPending = !Scene.NewtonOrbits.empty();
  if (!FScenePickedPending && !FSceneNewtonPending) return;
  FSceneOrbitsJob.ErrorSubject = QStringLiteral("the session's orbits");
  FSceneOrbitsJob.OnProgress = [this](long Done, long All) {
    StatusBar1->SetProgress(int(Done), int(All));
  };
  FSceneOrbitsJob.OnError = [this](const QString& Error) {
    FScenePickedPending = FSceneNewtonPending = false;
    StatusBar1->HideProgress(TStatusBar::TOutcome::OutOfMemory);
    ReportError(Error);
  };
  ShowProgress();
  // The picked orbits step at the process-wide angle, the one the scene set; a new angle stops
  // this computation (ChangeAngle), so that nothing of another angle is taken.
  FSceneOrbitsJob.Start([this, orbits = Scene.Orbits, newton = Scene.NewtonOrbits,
                         angle = Scene.Angle](const TJobRunner::TContext& Context) {
    const long all = long(orbits.size() + newton.size());
    long done = 0;
    std::size_t total = 0;
    for (const TSceneOrbit& start : orbits) total += std::size_t(std::max(start.Length, 0));
    TKvSet set;
    set.RealVectors.reserve(total);
    std::vector<TPickedOrbit> picked;
    picked.reserve(orbits.size());
    for (const TSceneOrbit& start : orbits) {
      if (Context.Stop.load()) return;
      TKvSet orbit;
      ComputeOrbit(TMapPoint{start.X, start.Y}, start.Length, static_cast<int>(start.Colour),
                   orbit);
      AppendPickedOrbit(set, orbit);
      picked.push_back({TMapPoint{start.X, start.Y}, std::move(orbit)});
      Context.Progress(++done, all);
    }
    std::vector<Analysis::TPeriodicOrbit> found;
    const Analysis::TMap map(angle);
    for (const TSceneNewtonOrbit& orbit : newton) {
      if (Context.Stop.load()) return;
      const Analysis::TNewtonResult result =
          Analysis::FindOrbitNear(map, {orbit.X, orbit.Y}, orbit.Period);
      if (result.Ok) found.push_back(result.Orbit);
      Context.Progress(++done, all);
    }
    Context.Post([this, set = std::move(set), picked = std::move(picked),
                  found = std::move(found)]() mutable {
      SceneOrbitsArrived(std::move(set), std::move(picked), std::move(found));
    });
  });
}

void TfrmMain::SceneOrbitsArrived(TKvSet Set, std::vector<TPickedOrbit> Picked,
                                  std::vector<Analysis::TPeriodicOrbit> Found) {
  if (FScenePickedPending) {
    // Orbits picked since the scene was shown follow the scene's own, as their starts do.
    std::vector<TPickedOrbit> later = std::move(FPickedOrbits);
    FOrbits = std::move(Set);
    FPickedOrbits = std::move(Picked);
    for (TPickedOrbit& orbit : later) {
      AppendPickedOrbit(FOrbits, orbit.Orbit);
      FPickedOrbits.push_back(std::move(orbit));
    }
    VisualizationControl2D1->Redraw();
    VisualizationControl2D1->Present();
  }
  if (FSceneNewtonPending)
    for (const Analysis::TPeriodicOrbit& orbit : Found) FPeriodic->AddNewtonOrbit(orbit);
  FScenePickedPending = FSceneNewtonPending = false;
  HideProgress();
  Invalidate();
}

// ---- The one entry point of a new scene ---------------------------------------------------

void TfrmMain::OpenScene(const TScene& Scene, const QString& StepName) {
  ApplySession(Scene);
  SceneEdited(StepName);
}
