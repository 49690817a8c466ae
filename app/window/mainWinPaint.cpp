// The main window's painting: one paint for any number of requests, the plot fitted to a new
// size, the point sets lent to the plot while it paints, and the moves of the view that switch
// between the quick and the detailed set.
#include "DeepPart.h"
#include "DeepView.h"
#include "MainPicture.h"
#include "VisualizationControl2D.h"
#include "mainWin.h"

// ---- Painting, sizes, navigation -----------------------------------------------------------

void TfrmMain::PostOnce(bool& pending, void (TfrmMain::*handler)()) {
  if (pending) return;
  pending = true;
  QMetaObject::invokeMethod(
      this,
      [this, &pending, handler] {
        pending = false;
        RunGuarded([this, handler] { (this->*handler)(); });
      },
      Qt::QueuedConnection);
}

void TfrmMain::Invalidate() { PostOnce(FPaintPending, &TfrmMain::FormPaint); }

void TfrmMain::FormPaint() {
  VisualizationControl2D1->Redraw();
  VisualizationControl2D1->Present();
}

void TfrmMain::resizeEvent(QResizeEvent* Event) {
  QMainWindow::resizeEvent(Event);
  // Handled once the layout has given the plot its new size (the control fits the view to
  // its frame).
  PostOnce(FResizePending, &TfrmMain::FormResize);
}

void TfrmMain::FormResize() {
  FDockToggled = false;
  // Until the view first changes, the view fitted to the new size is the history's start.
  if (FViewHistory.Size() == 1) FViewHistory.Clear();
  VisualizationControl2D1StartMove();
  VisualizationControl2D1->FitAspect(false);
  EndMove.start();
  Invalidate();
}

void TfrmMain::VisualizationControl2D1PointSetRequest(const QString& SetName, PKvSet& PointSet) {
  switch (MainPicture::SetOfJob(SetName)) {
    case MainPicture::TPictureSet::Detailed: {
      // The quick set while the view moves or the detailed one is not there.
      const bool lowRes = ShowsQuickSet();
      PointSet = lowRes ? &FLowRes : &FHighRes;
      SetLowResIndicator(lowRes);
      break;
    }
    case MainPicture::TPictureSet::Orbits:
      PointSet = &FOrbits;
      break;
    case MainPicture::TPictureSet::None:
      break;
  }
}

void TfrmMain::VisualizationControl2D1StartMove() {
  EndMove.stop();
  FMoving = true;
}

void TfrmMain::VisualizationControl2D1EndMove() {
  EndMove.start();
  AnalysisViewSettled();
}

void TfrmMain::EndMoveTimer() {
  EndMove.stop();
  FMoving = false;
  // A deep picture of another view or size is computed again (meanwhile the quick set shows).
  if (FDeepMode && FDeepPart) {
    const TDeepParams& p = FDeepPart->Params;
    const TVisualizationControl2D& v = *VisualizationControl2D1;
    if (p.Width != v.FrameWidth() || p.Height != v.FrameHeight() || p.View[0] != v.XMin ||
        p.View[1] != v.XMax || p.View[2] != v.YMin || p.View[3] != v.YMax)
      RequestDeep();
  } else if (FDeepMode && !FDeepView->Running()) {
    RequestDeep();
  }
  AnalysisViewSettled();
  // Told here too: a map over the whole picture means no paint asks for the set.
  SetLowResIndicator(ShowsQuickSet());
  VisualizationControl2D1->Redraw();
  VisualizationControl2D1->Present();
}

void TfrmMain::VisualizationControl2D1CoordUpdate(TKvR X, TKvR Y) {
  StatusBar1->SetCoordinates(X, Y, VisualizationControl2D1->PixelSizeX);
}

bool TfrmMain::ShowsQuickSet() const { return FMoving || !FHaveHighRes || FDeepMode; }

void TfrmMain::SetLowResIndicator(bool LowRes) {
  // At once, unless the request comes from inside the plot's own paint event (then with the
  // next paint of the window).
  StatusBar1->SetLowResIndicator(
      LowRes, !VisualizationControl2D1->testAttribute(Qt::WA_WState_InPaintEvent));
}
