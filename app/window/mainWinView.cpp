// The main window's view and picture commands: centring, zooming, the default view, the
// aspect ratio, the line of symmetry, fading the detailed set and the orbit colour. None of
// them starts a computation.
#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "DrawJobs.h"
#include "GoToDialog.h"
#include "HenonMap.h"
#include "MainPicture.h"
#include "MultiInputBox.h"
#include "NumberText.h"
#include "TessvoldColorDialog.h"
#include "VisualizationControl2D.h"
#include "mainWin.h"

namespace {

const QString& kSymmetryJob = SymmetryLineJobName;
constexpr long double kMaxPlotHeight = SceneLimits::MaxPlotSide;

// A point colour faded Times times: colours are integers held as reals (read back by
// rounding, ties to even).

double FadedColor(double Color, int Times) {
  return static_cast<double>(
      FadedColorBits(static_cast<std::uint64_t>(std::llrint(Color)), Times));
}

double FadedColor(TKvR Color, int Times) {
  return static_cast<double>(
      FadedColorBits(static_cast<std::uint64_t>(std::llrint(Color)), Times));
}

}  // namespace

// ---- Centre and zoom -----------------------------------------------------------------------

// Half and twice the extents about the centre. Where the precision of the numbers ends, a
// zoom in leaves the view as it is instead of collapsing it; zoom out stops where the axes
// could no longer label their ticks. The picture follows with the next paint, so that a held
// key's presses that arrive while it is drawn make one picture, not a queue of them.
void TfrmMain::aZoomInExecute() {
  VisualizationControl2D1->ZoomAboutCentre(0.5L);
  Invalidate();
}

void TfrmMain::aZoomOutExecute() {
  VisualizationControl2D1->ZoomAboutCentre(2);
  Invalidate();
}

void TfrmMain::aDefViewExecute() {
  TVisualizationControl2D& plot = *VisualizationControl2D1;
  // Fitted to the frame's shape as the plot itself would fit it.
  const MainPicture::TView view =
      MainPicture::FitView(MainPicture::DefaultView, QSize(plot.FrameWidth(), plot.FrameHeight()));
  plot.SetView(view[0], view[1], view[2], view[3]);
  plot.Redraw();
  plot.Present();
}

// ---- History -------------------------------------------------------------------------------

namespace {

TViewHistory::TView ViewOf(const TVisualizationControl2D& Plot) {
  return {Plot.XMin, Plot.XMax, Plot.YMin, Plot.YMax};
}

}  // namespace

// A view drawn while no move is under way has settled: a zoom, a default view or a centring at
// once, a drag or a run of arrow-key steps when the end-of-move timer fires.
void TfrmMain::RecordView() {
  if (FMoving) return;
  FViewHistory.Record(ViewOf(*VisualizationControl2D1));
  UpdateHistoryActions();
}

TfrmMain::TSettledView TfrmMain::CurrentView() const {
  const TVisualizationControl2D& plot = *VisualizationControl2D1;
  return {ViewOf(plot), plot.FrameWidth(), plot.FrameHeight()};
}

void TfrmMain::ViewDrawn() {
  if (FMoving) return;
  const TSettledView view = CurrentView();
  if (view == FSettledView) return;
  FSettledView = view;
  RecordView();
  SceneEdited(QStringLiteral("View"));
  AnalysisViewSettled();
  // A deep picture of another view is asked for (an aborted one is not asked again here).
  if (FDeepMode && !(FDeepRequestedView == view)) RequestDeep();
}

void TfrmMain::UpdateHistoryActions() {
  aBack->setEnabled(FViewHistory.CanGoBack());
  aForward->setEnabled(FViewHistory.CanGoForward());
}

void TfrmMain::GoToView(const TViewHistory::TView& View) {
  TVisualizationControl2D& plot = *VisualizationControl2D1;
  VisualizationControl2D1StartMove();
  plot.SetView(View[0], View[1], View[2], View[3]);
  plot.Redraw();
  plot.Present();
  VisualizationControl2D1EndMove();
  UpdateHistoryActions();
}

void TfrmMain::aGoToExecute() {
  const TVisualizationControl2D& plot = *VisualizationControl2D1;
  TGoToDialog dialog(this, ViewOf(plot), QSize(plot.FrameWidth(), plot.FrameHeight()));
  if (dialog.exec() != QDialog::Accepted) return;
  GoToView(dialog.View());
}

void TfrmMain::SetFramedAxes(bool On) {
  aFramedAxes->setChecked(On);
  if (VisualizationControl2D1->FramedAxes == On) return;
  VisualizationControl2D1->FramedAxes = On;
  Invalidate();
}

void TfrmMain::aBackExecute() {
  // A move not yet settled is a step of its own first, so that Back returns to the view before it.
  FViewHistory.Record(ViewOf(*VisualizationControl2D1));
  if (const auto view = FViewHistory.Back()) GoToView(*view);
  UpdateHistoryActions();
}

void TfrmMain::aForwardExecute() {
  if (const auto view = FViewHistory.Forward()) GoToView(*view);
  UpdateHistoryActions();
}

// ---- Aspect ratio --------------------------------------------------------------------------

void TfrmMain::aAspectExecute() {
  const TVisualizationControl2D& plot = *VisualizationControl2D1;
  QString text = RealToText15(static_cast<double>(plot.ViewWidth / plot.ViewHeight));
  if (!TMultiInputBox::InputText(this, QGuiApplication::applicationDisplayName(),
                                 QStringLiteral("Please enter the aspect ratio of the view:"),
                                 text))
    return;
  const double ratio = static_cast<double>(TextToReal(text));
  if (!(ratio > 0) || !std::isfinite(ratio))
    throw std::runtime_error("The aspect ratio must be a number greater than 0.");
  const int width = plot.width(), height = plot.height();
  const long double newHeight = std::nearbyint(static_cast<long double>(width) / ratio);
  if (!(newHeight >= 1 && newHeight <= kMaxPlotHeight))
    throw std::runtime_error(
        QStringLiteral("An aspect ratio of %1 would make the plot %2 pixels high; it can be 1 to "
                       "16384 pixels high (the plot is %3 pixels wide).")
            .arg(RealToText15(ratio), RealToText15(static_cast<double>(newHeight)))
            .arg(width)
            .toStdString());
  // The window's resize handling fits the view's y range to the plot's new shape.
  resize(this->width(), this->height() + (static_cast<int>(newHeight) - height));
}

// ---- Line of symmetry ----------------------------------------------------------------------

bool TfrmMain::HasSymmetryLine() const {
  for (const TDrawJob2D& job : VisualizationControl2D1->DrawJobs)
    if (job.Name == kSymmetryJob) return true;
  return false;
}

void TfrmMain::AddSymmetryLine() {
  TVisualizationControl2D& plot = *VisualizationControl2D1;
  plot.RemoveJob(kSymmetryJob, 0);
  plot.AddJob(SymmetryLineJob(GetAngle()), 2);
}

void TfrmMain::RefreshSymmetryLine() {
  if (HasSymmetryLine()) AddSymmetryLine();
  aSymmetryUpdate();
}

void TfrmMain::aSymmetryExecute() {
  if (HasSymmetryLine())
    VisualizationControl2D1->RemoveJob(kSymmetryJob, 2);
  else
    AddSymmetryLine();
  aSymmetryUpdate();
}

void TfrmMain::aSymmetryUpdate() { aSymmetry->setChecked(HasSymmetryLine()); }

// ---- Picture -------------------------------------------------------------------------------

void TfrmMain::aFadeExecute() {
  if (!FHaveHighRes) {
    // The stored set on its way takes it when it arrives.
    FPendingFades = std::min(FPendingFades + 1, SceneLimits::MaxFades);
    Invalidate();
    return;
  }
  FadeHighRes(1);
  FFades = std::min(FFades + 1, SceneLimits::MaxFades);
  VisualizationControl2D1->Redraw();
  VisualizationControl2D1->Present();
}

void TfrmMain::FadeHighRes(int Times) { FadePoints(FHighRes.RealVectors, Times); }

bool TfrmMain::FadePoints(TKvRealVectorList& Points, int Times, const std::atomic<bool>* Stop) {
  // One walk of the tens of millions of points whatever the number of fades.
  const TKvRealVectorList::Record* records = Points.Records();
  for (std::size_t i = 0; i < Points.size(); ++i) {
    if ((i & 0xFFFFF) == 0 && Stop && Stop->load()) return false;
    if (TKvRealVectorList::IsCompactRecord(records[i])) {
      const TKvRealVectorList::Record r = records[i];
      Points.SetPoint(i, r.v[0], r.v[1], FadedColor(r.v[2], Times));
      records = Points.Records();
    } else if (Points.Length(i) >= 3) {
      TKvRArray v = Points.Get(i);
      v[2] = FadedColor(v[2], Times);
      Points.Set(i, v);
      records = Points.Records();
    }
  }
  return true;
}

void TfrmMain::aColorExecute() {
  // After Cancel the component's colour may differ; the orbit colour stays.
  TessvoldColorDialog1->Color = FOrbitColor;
  if (TessvoldColorDialog1->Execute()) FOrbitColor = TessvoldColorDialog1->Color;
}
