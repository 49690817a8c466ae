// The main window's deep mode: the detailed picture computed for the current view and frame
// size into per-pixel buffers on a thread, without storing the orbits' points, and drawn into
// the plot's frame in place of the "henon" job. While the view moves the quick set is shown;
// when the move ends the picture is computed again.
#include "DeepPicture.h"
#include "DeepView.h"
#include "HenonMap.h"
#include "IndicatorOverlays.h"
#include "MainPicture.h"
#include "OrbitGen.h"
#include "Random.h"
#include "SceneLayers.h"
#include "VisualizationControl2D.h"
#include "mainWin.h"

void TfrmMain::StartDeep(int Length, bool Clipped) {
  FDeepMode = true;
  FDeepLength = Length;
  FDeepClipped = Clipped;
  // The picture shown stays until the new one is complete (its own length in the status bar).
  StatusBar1->SetMap(GetAngle(), Length);
  RequestDeep();
  FIndicators->RequestColours();
  Invalidate();
}

void TfrmMain::RequestDeep() {
  if (!FDeepMode) return;
  const TVisualizationControl2D& v = *VisualizationControl2D1;
  TDeepParams params;
  params.Angle = GetAngle();
  params.Length = FDeepLength;
  // One colour seed a computation, drawn like the workers' colours unless a seed is fixed.
  const std::optional<std::uint32_t> fixed = OrbitColourSeed();
  params.Seed = fixed ? *fixed
                      : (static_cast<std::uint32_t>(RandomInt(1 << 16)) << 16) |
                            static_cast<std::uint32_t>(RandomInt(1 << 16));
  if (FDeepClipped)
    params.Clip = TDeepClip{{static_cast<double>(v.XMin), static_cast<double>(v.YMax)},
                            {static_cast<double>(v.XMax), static_cast<double>(v.YMin)}};
  params.View = {v.XMin, v.XMax, v.YMin, v.YMax};
  params.Width = v.FrameWidth();
  params.Height = v.FrameHeight();
  params.Shading = FDensityShading;
  FDeepRequestedView = CurrentView();
  ShowProgress();
  TDeepView::TRequest request;
  request.Params = params;
  request.Progress = [this](int done, int orbits) { StatusBar1->SetProgress(done, orbits); };
  request.Done = [this](std::shared_ptr<TDeepPart> part, QImage overlay) {
    FDeepPart = std::move(part);
    FDeepOverlay = std::move(overlay);
    HideProgress();
    Invalidate();
  };
  request.Failed = [this](const QString& error) {
    StatusBar1->HideProgress(TStatusBar::TOutcome::OutOfMemory);
    ReportError(error);
  };
  FDeepView->Start(std::move(request));
}

void TfrmMain::AbortDeep() {
  FDeepView->Stop();
  // The request is withdrawn: the picture shown, if any, is the deep picture from now on.
  if (!FDeepMode || !FDeepPart) return;
  FDeepLength = FDeepPart->Params.Length;
  FDeepClipped = FDeepPart->Params.Clip.has_value();
  StatusBar1->SetMap(GetAngle(), FDeepLength);
}

bool TfrmMain::DeepAsked() const {
  return FDeepMode && (FDeepClipped || FDeepLength != FHighResLen ||
                       !(FDensityShading || FIndicators->ColourBy()));
}

void TfrmMain::LeaveDeep() {
  if (!FDeepMode) return;
  FDeepView->Stop();
  FDeepMode = false;
  FDeepPart.reset();
  FDeepOverlay = QImage();
  StatusBar1->SetMap(GetAngle(), FHighResLen);
  Invalidate();
}

bool TfrmMain::PaintDeepJob(const QString& JobName, QImage& Frame, const TPlotMap& Map) {
  if (!FDeepMode || FMoving || !FDeepPart || JobName != MainPicture::HenonJob) return false;
  const TDeepParams& p = FDeepPart->Params;
  const bool sameView = p.Width == Frame.width() && p.Height == Frame.height() &&
                        p.View[0] == Map.XMin && p.View[1] == Map.XMax && p.View[2] == Map.YMin &&
                        p.View[3] == Map.YMax;
  if (!sameView) return false;
  // Orbits coloured by an indicator are composed here from the index buffer; the usual colours
  // come ready from the computing thread.
  // Orbits coloured by an indicator, or faded, are composed here from the index buffer; the
  // usual colours come ready from the computing thread.
  const std::vector<TColor>* colours = FIndicators->Colours(p.Angle);
  std::vector<TColor> faded;
  if (!colours && !FIndicators->ColourBy() && SceneFades() > 0) {
    faded = FadedGridColours(p.Seed, SceneFades());
    colours = &faded;
  }
  if (colours && !FDeepPart->Buffers.Index.empty())
    ComposeDeepPart(*FDeepPart, Frame, colours);
  else
    DrawDeepOverlay(FDeepOverlay, Frame);
  StatusBar1->SetDeepIndicator(
      p.Length, !VisualizationControl2D1->testAttribute(Qt::WA_WState_InPaintEvent));
  return true;
}

void TfrmMain::aDensityShadingExecute() {
  FDensityShading = aDensityShading->isChecked();
  if (FDensityShading) {
    // The stored picture cannot be shaded: the detailed picture turns deep at its length.
    if (!FDeepMode)
      StartDeep(FHighResLen, false);
    else
      RequestDeep();
  } else if (FDeepMode) {
    if (!FIndicators->ColourBy() && FDeepLength <= LargestFittingLength() && !FDeepClipped &&
        FHaveHighRes && FDeepLength == FHighResLen)
      LeaveDeep();  // the stored picture is held
    else
      RequestDeep();
  }
}
