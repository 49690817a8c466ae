// Analysis → Parameter chart: the chart's window, which follows the window's angle, sets it on a
// click and picks the orbit from the line of symmetry on a Shift+click; its runners are on the
// window's board.
#include "HenonMap.h"
#include "ParameterChartWindow.h"
#include "mainWin.h"

void TfrmMain::aParameterChartExecute() {
  EndPendingClose();
  if (!FChartWindow) {
    FChartWindow = new TParameterChartWindow(this);
    FChartWindow->SetBoard(&FJobBoard);  // Abort stops the chart's computations too
    FChartWindow->OnAngle = [this](double Alpha) {
      CommitAngle(Alpha);
      if (FAngleWindow && FAngleWindow->isVisible()) FAngleWindow->FormShow();
    };
    FChartWindow->OnPickOrbit = [this](double Alpha, double X, double Y) {
      if (Alpha != GetAngle()) {
        CommitAngle(Alpha);
        if (FAngleWindow && FAngleWindow->isVisible()) FAngleWindow->FormShow();
      }
      AddPickedOrbit(X, Y);
    };
  }
  FChartWindow->SetCurrentAngle(GetAngle());
  FChartWindow->show();
  FChartWindow->raise();
  FChartWindow->activateWindow();
}
