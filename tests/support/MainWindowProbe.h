// The tests' view into the main window: references to its child controls, commands and state,
// named as the window names them. Built on the spot, e.g. TMainWindowProbe(window).FHighRes.
#pragma once

#include <QAction>
#include <QProgressBar>
#include <QTimer>

#include "IndicatorOverlays.h"
#include "ManifoldOverlay.h"
#include "PeriodicOrbitsPanel.h"
#include "PictureFiles.h"
#include "SessionFiles.h"
#include "StatusBar.h"
#include "mainWin.h"

// Binds named references straight to the variables of a TfrmMain and of its helper objects
// FPictures, FIndicators, FManifolds, FPeriodic and FSessions. No state is copied apart from one
// pointer, so a test that drives the window reads the new value through the same probe, and an
// assignment through the probe lands in the window. The probe owns nothing: it must not outlive
// the window, and after a helper is replaced a new probe is needed. Commands without an action are
// static calls that take the window itself and need no probe object.
class TMainWindowProbe {
 public:
  // The window's own commands that no action reaches.
  static void ShowOrbitDock(TfrmMain& Window) { Window.FPeriodic->ShowOrbitDock(); }

  // The helper pointers and StatusBar1 are dereferenced here, so the window must have created them
  // before a probe is built. The initialisers stand in the order of the declarations below;
  // members are initialised in declaration order whatever this list says, so a new entry belongs
  // at the same place in both.
  explicit TMainWindowProbe(TfrmMain& Window)
      : VisualizationControl2D1(Window.VisualizationControl2D1),
        StatusBar1(Window.StatusBar1),
        EndMove(Window.EndMove),
        MemUsage(Window.MemUsage),
        AnimTimer(Window.AnimTimer),
        TessvoldColorDialog1(Window.TessvoldColorDialog1),
        aSave(Window.FPictures->aSave),
        aExportBMP(Window.FPictures->aExportBMP),
        aCopyPicture(Window.FPictures->aCopyPicture),
        aExit(Window.aExit),
        aAngleSel(Window.aAngleSel),
        aSymmetry(Window.aSymmetry),
        aCentre(Window.aCentre),
        aZoomIn(Window.aZoomIn),
        aZoomOut(Window.aZoomOut),
        aDefView(Window.aDefView),
        aAspect(Window.aAspect),
        aBack(Window.aBack),
        aForward(Window.aForward),
        aSpecificOrbit(Window.aSpecificOrbit),
        aAnimOrbit(Window.aAnimOrbit),
        aAngle(Window.aAngle),
        aFramedAxes(Window.aFramedAxes),
        aGoTo(Window.aGoTo),
        aHighResLen(Window.aHighResLen),
        aClear(Window.aClear),
        aZoom(Window.aZoom),
        aUnzoom(Window.aUnzoom),
        aAbort(Window.aAbort),
        aColor(Window.aColor),
        aFade(Window.aFade),
        aShortcuts(Window.aShortcuts),
        aAbout(Window.aAbout),
        aCancel(Window.aCancel),
        aDensityShading(Window.aDensityShading),
        aIndicatorMap(Window.FIndicators->aIndicatorMap),
        aParameterChart(Window.aParameterChart),
        aExportField(Window.FIndicators->aExportField),
        aManifolds(Window.FManifolds->aManifolds),
        aUnstableColour(Window.FManifolds->aUnstableColour),
        aStableColour(Window.FManifolds->aStableColour),
        aColourBy(Window.FIndicators->aColourBy),
        FIndicators(Window.FIndicators->FState),
        FManifolds(Window.FManifolds->FState),
        aPeriodicOrbits(Window.FPeriodic->aPeriodicOrbits),
        aFindOrbit(Window.FPeriodic->aFindOrbit),
        aSymmetryCurves(Window.aSymmetryCurves),
        aUndo(Window.aUndo),
        aRedo(Window.aRedo),
        aSaveSession(Window.FSessions->aSaveSession),
        aOpenSession(Window.FSessions->aOpenSession),
        FRecentSessionsMenu(Window.FSessions->FRecentSessionsMenu),
        FPickedStarts(Window.FPickedStarts),
        FFades(Window.FFades),
        FPendingFades(Window.FPendingFades),
        FHighResLen(Window.FHighResLen),
        FMoving(Window.FMoving),
        FHighRes(Window.FHighRes),
        FHighResEnds(Window.FHighResEnds),
        FLowRes(Window.FLowRes),
        FOrbits(Window.FOrbits),
        FAnimOrbit(Window.FAnimOrbit),
        FAnimIndex(Window.FAnimIndex),
        FHaveHighRes(Window.FHaveHighRes),
        FOrbitColor(Window.FOrbitColor),
        FPickCentre(Window.FPickCentre),
        FPickOrbit(Window.FPickOrbit),
        FPickAnimOrbit(Window.FPickAnimOrbit),
        FDeepView(Window.FDeepView),
        FDeepMode(Window.FDeepMode),
        FDeepLength(Window.FDeepLength),
        FDeepPart(Window.FDeepPart),
        FFittingLengthLimit(Window.FFittingLengthLimit),
        FPeriodicSearch(Window.FPeriodic->FPeriodicSearch),
        FOrbitDock(Window.FPeriodic->FOrbitDock),
        FOrbitView(Window.FPeriodic->FOrbitView),
        FOrbitTable(Window.FPeriodic->FOrbitTable),
        FOrbitProxy(Window.FPeriodic->FOrbitProxy),
        FSelectedOrbit(Window.FPeriodic->FSelectedOrbit),
        FPickPeriodic(Window.FPickPeriodic),
        FOrbitJobs(Window.FOrbitJobs),
        FJobBoard(Window.FJobBoard),
        FSceneOrbitsJob(Window.FSceneOrbitsJob),
        ProgressBar1(Window.StatusBar1->ProgressBar()) {}

  // A reference to the window's pointer, not to the control: it is read afresh at each use and
  // follows the window if the pointer changes. It binds only to a variable of exactly this pointer
  // type, so a changed type in the window stops the build here.
  TVisualizationControl2D*& VisualizationControl2D1;
  TStatusBar*& StatusBar1;
  QTimer& EndMove;
  QTimer& MemUsage;
  QTimer& AnimTimer;
  TTessvoldColorDialog*& TessvoldColorDialog1;
  QAction*& aSave;
  QAction*& aExportBMP;
  QAction*& aCopyPicture;
  QAction*& aExit;
  QAction*& aAngleSel;
  QAction*& aSymmetry;
  QAction*& aCentre;
  QAction*& aZoomIn;
  QAction*& aZoomOut;
  QAction*& aDefView;
  QAction*& aAspect;
  QAction*& aBack;
  QAction*& aForward;
  QAction*& aSpecificOrbit;
  QAction*& aAnimOrbit;
  QAction*& aAngle;
  QAction*& aFramedAxes;
  QAction*& aGoTo;
  QAction*& aHighResLen;
  QAction*& aClear;
  QAction*& aZoom;
  QAction*& aUnzoom;
  QAction*& aAbort;
  QAction*& aColor;
  QAction*& aFade;
  QAction*& aShortcuts;
  QAction*& aAbout;
  QAction*& aCancel;
  QAction*& aDensityShading;
  QAction*& aIndicatorMap;
  QAction*& aParameterChart;
  QAction*& aExportField;
  QAction*& aManifolds;
  QAction*& aUnstableColour;
  QAction*& aStableColour;
  QList<QAction*>& aColourBy;
  // Not the window's member of the same name: Window.FIndicators points to the helper, and this is
  // the FState inside it. FManifolds below is bound in the same way.
  TIndicatorState& FIndicators;
  TManifoldState& FManifolds;
  QAction*& aPeriodicOrbits;
  QAction*& aFindOrbit;
  QAction*& aSymmetryCurves;
  QAction*& aUndo;
  QAction*& aRedo;
  QAction*& aSaveSession;
  QAction*& aOpenSession;
  QMenu*& FRecentSessionsMenu;
  std::vector<TSceneOrbit>& FPickedStarts;
  int& FFades;
  int& FPendingFades;
  // Assigning to this or another plain number or flag here changes the value alone. No code of the
  // window runs, so nothing that depends on it is brought up to date by the assignment.
  int& FHighResLen;
  bool& FMoving;
  // The window's live set, not a snapshot. A test that compares the points before and after a
  // command must copy the set first.
  TKvSet& FHighRes;
  std::vector<std::size_t>& FHighResEnds;
  TKvSet& FLowRes;
  TKvSet& FOrbits;
  TKvSet& FAnimOrbit;
  int& FAnimIndex;
  bool& FHaveHighRes;
  TColor& FOrbitColor;
  bool& FPickCentre;
  bool& FPickOrbit;
  bool& FPickAnimOrbit;
  TDeepView*& FDeepView;
  bool& FDeepMode;
  int& FDeepLength;
  // The reference adds no owner. A test that needs the part after the window resets or replaces
  // this pointer must copy the shared_ptr.
  std::shared_ptr<TDeepPart>& FDeepPart;
  int& FFittingLengthLimit;
  TPeriodicSearch*& FPeriodicSearch;
  QDockWidget*& FOrbitDock;
  QTableView*& FOrbitView;
  TPeriodicOrbitTable*& FOrbitTable;
  TPeriodicOrbitProxy*& FOrbitProxy;
  int& FSelectedOrbit;
  bool& FPickPeriodic;
  TOrbitGenJobs& FOrbitJobs;
  TJobBoard& FJobBoard;
  TJobRunner& FSceneOrbitsJob;
  // The one member that is not a reference: it keeps the pointer that ProgressBar() returned when
  // the probe was built. The pointer is fixed, the bar it points to can still be changed.
  QProgressBar* const ProgressBar1;  // the status bar's
};
