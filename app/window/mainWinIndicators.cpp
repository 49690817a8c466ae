// The main window's chaos indicators: the grid's orbits coloured by an indicator of their starts
// (Format → Colour orbits by), and the indicator map of the view (Analysis → Indicator map),
// computed coarse to fine on a worker, restarted when the view or the angle changes, drawn in
// place of the orbits with its colour bar, and exported as a .npy or .npz file.
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "AnalysisDialogs.h"
#include "ColourBar.h"
#include "DeepPart.h"
#include "DeepView.h"
#include "FieldFile.h"
#include "HenonMap.h"
#include "MainPicture.h"
#include "PeriodicOrbitTable.h"
#include "PictureFiles.h"
#include "PlotMap.h"
#include "SceneLayers.h"
#include "SceneRender.h"
#include "VisualizationControl2D.h"
#include "WindowAnalysis.h"
#include "mainWin.h"

namespace {


}  // namespace

// ---- The frame's layers ----------------------------------------------------------------------

void TfrmMain::UpdateAnalysisJobs() {
  // Only a complete indicator map on show can be exported.
  aExportField->setEnabled(FAnalysis->FieldOn && FAnalysis->FieldComplete);
  Invalidate();
}

// Gathers what the window draws over or in place of the orbits. The frame borrows pointers to the
// field image, the manifolds, the periodic orbits and the colour scale, so it must be used before
// any of them is replaced.
TSceneFrame TfrmMain::WindowFrame() const {
  const TWindowAnalysis& a = *FAnalysis;
  TSceneFrame frame;
  if (a.FieldOn) {
    frame.Field = &a.FieldImage;
    // The view the image was computed for, not the one last requested: while a new map is computed
    // the old image is still on show and has to be placed by its own view.
    frame.FieldView = a.FieldShown.View;
  }
  frame.SymmetryCurves = FSymmetryCurves;
  // Manifolds are drawn only when switched on, already delivered and computed with success.
  if (a.ManifoldsOn && a.HaveManifolds && a.Manifolds->Ok) frame.Manifolds = a.Manifolds.get();
  frame.Unstable = a.UnstableColour;
  frame.Stable = a.StableColour;
  frame.Periodic = &FOrbitTable->Orbits();
  frame.SelectedPeriodic = FSelectedOrbit;
  frame.ColourBar = ShownColourScale();
  return frame;
}

// The indicator map goes before the orbit colours, since it is drawn in their place. While it is
// on but has no pass yet (stride 0) there is no bar at all, even if orbit colours are held.
const ColourMaps::TColourScale* TfrmMain::ShownColourScale() const {
  const TWindowAnalysis& a = *FAnalysis;
  return a.FieldOn ? (a.FieldStride ? &a.FieldScale : nullptr)
                   : (a.ColourBy && a.HaveColours ? &a.ColourScale : nullptr);
}

// Returns null unless the colours held were computed for the angle of the picture being drawn, so
// a picture is not painted with the colours of another angle. The number of steps is not compared.
const std::vector<TColor>* TfrmMain::IndicatorColours(const TDeepParams& Params) const {
  const TWindowAnalysis& a = *FAnalysis;
  if (!a.ColourBy || !a.HaveColours || a.ColoursAngle != Params.Angle) return nullptr;
  return &a.Colours;
}

// ---- Colour orbits by ------------------------------------------------------------------------

void TfrmMain::SetColourBy(std::optional<Analysis::EIndicator> Indicator) {
  TWindowAnalysis& a = *FAnalysis;
  // The marks are set before the early return below, because choosing the current item again may
  // already have toggled its mark. An item with data -1 stands for no indicator.
  for (QAction* item : aColourBy)
    item->setChecked(item->data().toInt() == (Indicator ? int(*Indicator) : -1));
  if (a.ColourBy == Indicator) return;
  a.ColourBy = Indicator;
  // Zero means that the steps follow the orbit length; a number set for the former indicator does
  // not carry over.
  a.ColourBySteps = 0;
  a.ColourWorker.Stop();
  // RequestColours does not compare the indicator, so the former one's colours must be dropped
  // here or they would pass as the new one's.
  a.HaveColours = false;
  if (Indicator) {
    // The orbits are drawn from the deep picture, whose colours can be replaced.
    if (!FDeepMode)
      StartDeep(FHighResLen, false);
    else
      RequestColours();
  } else if (FDeepMode && !FDensityShading && !FDeepClipped && FHaveHighRes &&
             FDeepLength == FHighResLen && FDeepLength <= LargestFittingLength()) {
    LeaveDeep();  // the stored picture is held: today's picture again
  }
  UpdateAnalysisJobs();
}

void TfrmMain::RequestColours() {
  TWindowAnalysis& a = *FAnalysis;
  if (!a.ColourBy || !FDeepMode) return;
  const Analysis::EIndicator indicator = *a.ColourBy;
  const double angle = GetAngle();
  // The orbits' own length unless the scene gives the steps, as render colours them.
  const int steps = a.ColourBySteps > 0 ? a.ColourBySteps : std::max(1, FDeepLength);
  // Colours of the same angle and steps are kept. With ColourBySteps 0 and a deep length of 5000
  // the orbits are coloured by 5000 steps, so a later request at length 8000 computes them anew.
  if (a.HaveColours && a.ColoursAngle == angle && a.ColoursSteps == steps) return;
  a.HaveColours = false;
  // Indicator, angle and steps are captured by value: the job works with the request as it was
  // made, whatever the window changes meanwhile.
  a.ColourWorker.Start([this, indicator, angle, steps](const std::atomic<bool>& stop,
                                                       const TAnalysisWorker::TPost& post) {
    std::optional<TIndicatorColours> colours =
        GridIndicatorColours(indicator, angle, steps, 0, &stop);
    if (!colours) return;
    // The job leaves the window's members alone; they are set together in the posted call, with
    // HaveColours last. The lambda is mutable so that the colours can be moved out of it.
    post([this, angle, steps, colours = std::move(*colours)]() mutable {
      TWindowAnalysis& a = *FAnalysis;
      a.Colours = std::move(colours.Colours);
      a.ColourScale = std::move(colours.Scale);
      a.ColoursAngle = angle;
      a.ColoursSteps = steps;
      a.HaveColours = true;
      Invalidate();
    });
  });
}

// ---- Indicator map ---------------------------------------------------------------------------

void TfrmMain::aIndicatorMapExecute() {
  TWindowAnalysis& a = *FAnalysis;
  if (a.FieldOn) {
    StopIndicatorMap();
    return;
  }
  // Triggering a checkable action has already set its mark. It is taken back so that a cancelled
  // dialog leaves it off; StartIndicatorMap sets it again.
  aIndicatorMap->setChecked(false);
  // The dialog starts with the last values used: StopIndicatorMap leaves FieldRequested as it is.
  Analysis::EIndicator indicator = a.FieldRequested.Indicator;
  int steps = a.FieldRequested.Steps;
  if (!InputIndicatorMap(this, indicator, steps)) return;
  StartIndicatorMap(indicator, steps);
}

// FieldOn has to be set before RequestField, which otherwise returns at once. The width of 0 makes
// the stored key differ from that of a real frame, say one 800 wide, so the same indicator and
// view are computed again after a stop.
void TfrmMain::StartIndicatorMap(Analysis::EIndicator Indicator, int Steps) {
  TWindowAnalysis& a = *FAnalysis;
  a.FieldOn = true;
  a.FieldRequested.Indicator = Indicator;
  a.FieldRequested.Steps = Steps;
  a.FieldRequested.Width = 0;  // whatever the view, it is computed
  aIndicatorMap->setChecked(true);
  UpdateAnalysisJobs();
  RequestField();
}

void TfrmMain::StopIndicatorMap() {
  TWindowAnalysis& a = *FAnalysis;
  // Read before Stop, since afterwards it could no longer tell whether this map had a computation
  // to end the progress display for.
  const bool running = a.FieldWorker.Running();
  a.FieldWorker.Stop();
  a.FieldOn = false;
  a.Field = {};
  a.FieldImage = QImage();
  a.FieldStride = 0;
  a.FieldComplete = false;
  aIndicatorMap->setChecked(false);
  if (running) HideProgress();
  UpdateAnalysisJobs();
}

// Called whenever the view, the size or the angle may have changed; it does nothing when the map
// is off or the request is the same as before.
void TfrmMain::RequestField() {
  TWindowAnalysis& a = *FAnalysis;
  if (!a.FieldOn) return;
  const TVisualizationControl2D& v = *VisualizationControl2D1;
  // Indicator and steps come from the last request; angle, view and frame size are taken from the
  // window as it is now.
  TWindowAnalysis::TFieldKey key = a.FieldRequested;
  key.Angle = GetAngle();
  key.View = {v.XMin, v.XMax, v.YMin, v.YMax};
  key.Width = v.FrameWidth();
  key.Height = v.FrameHeight();
  // An equal key starts nothing while it is being computed, when it is complete, or when the user
  // aborted it. FieldStopped keeps an aborted map from starting again by itself until the key
  // changes.
  if (key == a.FieldRequested && (a.FieldWorker.Running() || a.FieldComplete || a.FieldStopped))
    return;
  a.FieldRequested = key;
  a.FieldStopped = false;
  a.FieldPasses.clear();
  a.FieldComplete = false;  // the picture shown meanwhile is of another request
  aExportField->setEnabled(false);
  // A frame without area is recorded but not computed; once it has a size the key differs and the
  // map is requested.
  if (key.Width <= 0 || key.Height <= 0) return;
  Analysis::TFieldRequest request;
  request.Indicator = key.Indicator;
  request.Alpha = key.Angle;
  request.Steps = key.Steps;
  request.Width = key.Width;
  request.Height = key.Height;
  request.XMin = key.View[0];
  request.XMax = key.View[1];
  request.YMin = key.View[2];
  request.YMax = key.View[3];
  ShowProgress();
  a.FieldWorker.Start([this, request, key](const std::atomic<bool>& stop,
                                           const TAnalysisWorker::TPost& post) {
    Analysis::TField field;
    int pass = 0;
    // One pass per stride, so the pass whose number equals this count is the last and marks the
    // map complete.
    const int passes = int(std::size(Analysis::FieldStrides));
    const auto lastProgress = std::make_shared<std::atomic<long>>(-1);
    Analysis::ComputeField(
        request, field, &stop,
        [&](int stride) {
          ++pass;
          // Each pass posts its own copy of the field, because the computation goes on writing to
          // the original for the next pass.
          post([this, key, stride, complete = pass == passes, copy = field]() mutable {
            FieldPassArrived(key, stride, complete, std::move(copy));
          });
        },
        [&post, lastProgress, this](long done, long all) {
          // A few hundred updates at most.
          const long step = std::max(1L, all / 200);
          // For 100000 units the step is 500: 1250 and 1400 done both fall in bucket 2 and post
          // once, 1500 opens bucket 3. The exchange reads and sets in one step, so two calls with
          // the same bucket cannot both post.
          const long bucket = done / step;
          if (lastProgress->exchange(bucket) == bucket) return;
          // Sent in thousandths: 50000 of 200000 gives 250 of 1000. The lower bound of 1 avoids a
          // division by zero.
          post([this, done, all] {
            StatusBar1->SetProgress(int(1000.0 * double(done) / double(std::max(1L, all))), 1000);
          });
        });
  });
}

// Takes one finished pass and makes it the picture on show. Coarse passes are shown too, but only
// the last ends the progress display and allows the export.
void TfrmMain::FieldPassArrived(const TWindowAnalysis::TFieldKey& Key, int Stride, bool Complete,
                                Analysis::TField Field) {
  TWindowAnalysis& a = *FAnalysis;
  a.Field = std::move(Field);
  a.FieldStride = Stride;
  a.FieldComplete = Complete;
  // Kept apart from FieldRequested, which may move on while this picture is still shown.
  a.FieldShown = Key;
  a.FieldPasses.push_back(Stride);
  // The scale is derived from this pass's values and must come before the image, which is coloured
  // with it.
  a.FieldScale = FieldScale(Key.Indicator, Key.Steps, a.Field);
  a.FieldImage = FieldImage(a.Field, a.FieldScale);
  if (Complete) HideProgress();
  UpdateAnalysisJobs();
}

void TfrmMain::aExportFieldExecute() {
  const TWindowAnalysis& a = *FAnalysis;
  if (!a.FieldOn || !a.FieldComplete)
    throw std::runtime_error("There is no complete indicator map to export.");
  QFileDialog dialog(this, QStringLiteral("Export field"));
  dialog.setObjectName(QStringLiteral("ExportFieldDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // The bare values, or the values with their view, angle, steps and indicator.
  const QString npy = QStringLiteral("NumPy array (*.npy)");
  const QString npz =
      QStringLiteral("NumPy archive with the view, angle, steps and indicator (*.npz)");
  dialog.setNameFilters({npy, npz});
  dialog.setDefaultSuffix(QStringLiteral("npy"));
  // The default suffix follows the chosen filter and is added to a name typed without one: "map"
  // becomes "map.npz" under the archive filter.
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, npz](const QString& filter) {
    dialog.setDefaultSuffix(filter == npz ? QStringLiteral("npz") : QStringLiteral("npy"));
  });
  if (!FPictures->Folder().isEmpty()) dialog.setDirectory(FPictures->Folder());
  dialog.selectFile(QStringLiteral("%1.npy").arg(
      QString::fromLatin1(Analysis::IndicatorName(a.FieldShown.Indicator))));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString fileName = dialog.selectedFiles().first();
  // The folder is remembered before the name is checked, so it is kept even when the ending is
  // refused below.
  FPictures->SetFolder(QFileInfo(fileName).absolutePath());
  if (!IsFieldFileName(fileName))
    throw std::runtime_error(QStringLiteral("\"%1\" ends in neither .npy nor .npz.")
                                 .arg(QDir::toNativeSeparators(fileName))
                                 .toStdString());
  // The field of the latest pass: the dialog may have been open while it changed.
  const TWindowAnalysis& b = *FAnalysis;
  // Tested again because the dialog runs an event loop: a map switched off or requested anew
  // meanwhile is no longer complete.
  if (!b.FieldOn || !b.FieldComplete)
    throw std::runtime_error("There is no complete indicator map to export.");
  // The facts come from FieldShown, the key of the values being written.
  TFieldFacts facts;
  facts.Indicator = b.FieldShown.Indicator;
  facts.Steps = b.FieldShown.Steps;
  facts.Angle = b.FieldShown.Angle;
  facts.View = b.FieldShown.View;
  WriteFieldFile(fileName, b.Field, facts);
  ShowTimedMessage(QStringLiteral("Saved %1").arg(QFileInfo(fileName).fileName()));
}

// ---- Following the view and the angle --------------------------------------------------------

void TfrmMain::AnalysisViewSettled() {
  // After a clear, the detailed picture is computed again once the view has settled: deep if
  // shading or indicator colours need it, stored otherwise.
  if (FDetailedCleared && !FMoving && !FDeepMode && !FHaveHighRes) {
    if (FDensityShading || FAnalysis->ColourBy)
      StartDeep(FHighResLen, false);
    else
      StartLargeSet(FHighResLen);
    // StartLargeSet resets this flag itself, StartDeep does not.
    FDetailedCleared = false;
  }
  RequestField();
  ManifoldsViewSettled();
}

void TfrmMain::AnalysisAngleChanged(bool WithLargeSet) {
  TWindowAnalysis& a = *FAnalysis;
  // The orbits of the new angle are coloured once their detailed picture is asked for.
  if (a.ColourBy && WithLargeSet) StartDeep(FHighResLen, false);
  RequestField();
  if (a.ManifoldsOn) {
    // The same manifolds are requested again, now for the new angle.
    RequestManifolds(a.ManifoldsRequested);
  }
}

void TfrmMain::AnalysisAbort() {
  TWindowAnalysis& a = *FAnalysis;
  // A stopped request is asked again by the next move or angle.
  if (a.FieldWorker.Running()) a.FieldStopped = true;
  a.ColourWorker.Stop();
  a.FieldWorker.Stop();
  a.ManifoldWorker.Stop();
  // NaN equals no number, not even itself, so a later request cannot match the aborted one by its
  // angle.
  a.ManifoldsRequested.Angle = std::nan("");
  // Colours already held keep their step count and can still be drawn; with none held the count
  // returns to 0.
  a.ColoursSteps = a.HaveColours ? a.ColoursSteps : 0;
}
