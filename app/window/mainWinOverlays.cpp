// The main window's overlays over the grid's orbits (the indicators, the manifolds, the periodic
// orbits): the layers of the plot's frame, and the overlays following the view and the angle.
#include "IndicatorOverlays.h"
#include "ManifoldOverlay.h"
#include "PeriodicOrbitsPanel.h"
#include "SceneRender.h"
#include "mainWin.h"

// ---- The frame's layers ----------------------------------------------------------------------

TSceneFrame TfrmMain::WindowFrame() const {
  TSceneFrame frame;
  FIndicators->AddToFrame(frame);
  frame.SymmetryCurves = FSymmetryCurves;
  FManifolds->AddToFrame(frame);
  FPeriodic->AddToFrame(frame);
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
  FManifolds->ViewSettled();
}

void TfrmMain::AnalysisAngleChanged(bool WithLargeSet) {
  // The orbits of the new angle are coloured once their detailed picture is asked for.
  if (FIndicators->ColourBy() && WithLargeSet) StartDeep(FHighResLen, false);
  FIndicators->AngleChanged();
  FManifolds->AngleChanged();
}

void TfrmMain::AnalysisAbort() {
  FIndicators->Abort();
  FManifolds->Abort();
}
