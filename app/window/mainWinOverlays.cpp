// The main window's overlays over the grid's orbits (the indicators, the manifolds, the periodic
// orbits): the layers of the plot's frame, and the overlays following the view and the angle.
#include <cmath>

#include "IndicatorOverlays.h"
#include "PeriodicOrbitTable.h"
#include "SceneRender.h"
#include "WindowAnalysis.h"
#include "mainWin.h"

// ---- The frame's layers ----------------------------------------------------------------------

void TfrmMain::UpdateAnalysisJobs() { Invalidate(); }

TSceneFrame TfrmMain::WindowFrame() const {
  const TWindowAnalysis& a = *FAnalysis;
  TSceneFrame frame;
  FIndicators->AddToFrame(frame);
  frame.SymmetryCurves = FSymmetryCurves;
  if (a.ManifoldsOn && a.HaveManifolds && a.Manifolds->Ok) frame.Manifolds = a.Manifolds.get();
  frame.Unstable = a.UnstableColour;
  frame.Stable = a.StableColour;
  frame.Periodic = &FOrbitTable->Orbits();
  frame.SelectedPeriodic = FSelectedOrbit;
  return frame;
}

// ---- Colour orbits by ------------------------------------------------------------------------

void TfrmMain::ColourByChanged() {
  if (FIndicators->ColourBy()) {
    // The orbits are drawn from the deep picture, whose colours can be replaced.
    if (!FDeepMode)
      StartDeep(FHighResLen, false);
    else
      FIndicators->RequestColours();
  } else if (FDeepMode && !FDensityShading && !FDeepClipped && FHaveHighRes &&
             FDeepLength == FHighResLen && FDeepLength <= LargestFittingLength()) {
    LeaveDeep();  // the stored picture is held: today's picture again
  }
}

// ---- Following the view and the angle --------------------------------------------------------

void TfrmMain::AnalysisViewSettled() {
  if (FDetailedCleared && !FMoving && !FDeepMode && !FHaveHighRes) {
    if (FDensityShading || FIndicators->ColourBy())
      StartDeep(FHighResLen, false);
    else
      StartLargeSet(FHighResLen);
    FDetailedCleared = false;
  }
  FIndicators->ViewSettled();
  ManifoldsViewSettled();
}

void TfrmMain::AnalysisAngleChanged(bool WithLargeSet) {
  TWindowAnalysis& a = *FAnalysis;
  // The orbits of the new angle are coloured once their detailed picture is asked for.
  if (FIndicators->ColourBy() && WithLargeSet) StartDeep(FHighResLen, false);
  FIndicators->AngleChanged();
  if (a.ManifoldsOn) {
    RequestManifolds(a.ManifoldsRequested);
  }
}

void TfrmMain::AnalysisAbort() {
  TWindowAnalysis& a = *FAnalysis;
  FIndicators->Abort();
  a.ManifoldWorker.Stop();
  a.ManifoldsRequested.Angle = std::nan("");
}
