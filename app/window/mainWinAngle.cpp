// The main window's angle commands: the angle dialog, the angle selector window and its preview
// and commit, all through one change of the angle.
#include <QGuiApplication>

#include "GoToDialog.h"
#include "HenonMap.h"
#include "MainPicture.h"
#include "MultiInputBox.h"
#include "NumberText.h"
#include "OrbitInspectorDock.h"
#include "OrbitMessages.h"
#include "ParameterChartWindow.h"
#include "PeriodicOrbitTable.h"
#include "PeriodicOrbitsPanel.h"
#include "mainWin.h"

// ---- Angle ---------------------------------------------------------------------------------

void TfrmMain::aAngleSelExecute() {
  if (!FAngleWindow) return;
  FAngleWindow->setVisible(!FAngleWindow->isVisible());
  aAngleSelUpdate();
}

void TfrmMain::aAngleSelUpdate() {
  aAngleSel->setChecked(FAngleWindow && FAngleWindow->isVisible());
}

void TfrmMain::aAngleExecute() {
  QString text = RealToText15(GetAngle());
  if (!TMultiInputBox::InputText(this, QGuiApplication::applicationDisplayName(),
                                 QStringLiteral("Please enter the new angle:"), text,
                                 QStringLiteral("radians (or \"cos c\" for cos α = c)")))
    return;
  const double v = AngleOfText(text);
  if (v == GetAngle()) return;
  ChangeAngle(v, true);
  if (FAngleWindow && FAngleWindow->isVisible()) FAngleWindow->FormShow();
}

void TfrmMain::PreviewAngle(double Value) {
  EndPendingClose();
  ChangeAngle(Value, false);
}

void TfrmMain::CommitAngle(double Value) {
  ChangeAngle(Value, true);
  SceneEdited(QStringLiteral("Angle"));
}

void TfrmMain::ChangeAngle(double Value, bool WithLargeSet) {
  LeaveDeep();  // before the angle changes: its computation is told to stop
  // A scene's orbits computed for the old angle are not taken.
  FSceneOrbitsJob.Stop();
  FScenePickedPending = FSceneNewtonPending = false;
  FFadeJob.Stop();
  SetAngle(Value);
  // The old map's sets and orbits go; the small set is shown with "Low-res" until a large set
  // of the new map arrives.
  ClearSet(FLowRes);
  ClearSet(FHighRes);
  ClearSet(FOrbits);
  FPickedOrbits.clear();
  FPickedStarts.clear();
  FPendingFades = 0;
  FFades = 0;
  FHaveHighRes = false;
  StatusBar1->SetMap(Value, FHighResLen);
  FOrbitJobs.Start(MainPicture::LowResLength, MainPicture::SmallSet);
  if (WithLargeSet) StartLargeSet(FHighResLen);
  RefreshSymmetryLine();
  // The periodic orbits of the old map go; the search is made again for the new one.
  FPeriodic->AngleChanged();
  AnalysisAngleChanged(WithLargeSet);
  // The inspected orbit's facts at the new angle, from the same start.
  FInspector->AngleChanged(Value);
  if (FChartWindow) FChartWindow->SetCurrentAngle(Value);
}
