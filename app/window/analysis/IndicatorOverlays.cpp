/*
 * Computes indicator pictures of the plot's view and indicator colours for the orbits, each on its
 * own background worker, and offers them to the frame, the scene and the export. Requests are
 * compared with what is held or running, and work starts only when something differs. The workers
 * take their inputs by value and hand results back through posted functions, which alone write
 * them into FState. Changed ties the export command to that state and has the plot drawn again.
 * CreateActions has to run before the operations that touch the menu commands.
 */
#include "IndicatorOverlays.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "AnalysisDialogs.h"
#include "FieldFile.h"
#include "HenonMap.h"
#include "SceneLayers.h"
#include "SceneRender.h"
#include "StatusBar.h"
#include "VisualizationControl2D.h"
#include "WindowServices.h"

namespace {

// Shared by the two checks in aExportFieldExecute, before the file dialog and after it.
const char* const kNoCompleteMap = "There is no complete indicator map to export.";

}  // namespace

TIndicatorOverlays::TIndicatorOverlays(IWindowServices& Window, TIndicatorOverlaysSource Source)
    : FWindow(Window), FSource(std::move(Source)) {
  // Both workers are enlisted before either can start, so an exception in a computation finds the
  // error report already connected.
  FWindow.Enlist(FState.ColourWorker);
  FWindow.Enlist(FState.FieldWorker);
}

TIndicatorOverlays::~TIndicatorOverlays() = default;

void TIndicatorOverlays::CreateActions(QMenu* Image, QAction* After, QMenu* Format,
                                       QMenu* Analysis) {
  const QString analysis = QStringLiteral("Analysis");
  aIndicatorMap =
      FWindow.MakeAction("aIndicatorMap", analysis, QStringLiteral("&Indicator map..."));
  aIndicatorMap->setCheckable(true);
  aExportField = FWindow.MakeAction("aExportField", QStringLiteral("Image"),
                                    QStringLiteral("Export &field..."));
  aExportField->setEnabled(false);  // until an indicator map is complete
  // Format → Colour orbits by: Random, then each indicator.
  auto* colourBy = new QActionGroup(&FWindow.Window());
  colourBy->setExclusive(true);
  // The number travels as the action's data: -1 stands for Random, others are the enum's value.
  // SetColourBy compares against the same numbers to set the check marks.
  auto addColourBy = [&](const char* name, const QString& caption, int indicator) {
    QAction* item = FWindow.MakeAction(name, QStringLiteral("Format"), caption);
    item->setCheckable(true);
    item->setData(indicator);
    colourBy->addAction(item);
    aColourBy.append(item);
    connect(item, &QAction::triggered, this, [this, indicator] {
      FWindow.RunCommand([this, indicator] {
        SetColourBy(indicator < 0 ? std::nullopt
                                  : std::optional(static_cast<Analysis::EIndicator>(indicator)));
      });
    });
  };
  addColourBy("aColourByRandom", QStringLiteral("&Random"), -1);
  // The menu parameter named Analysis does not hide the namespace here, since a name before :: is
  // looked up among namespaces and types only.
  addColourBy("aColourByFli", QStringLiteral("&FLI"), int(Analysis::EIndicator::Fli));
  addColourBy("aColourByMegno", QStringLiteral("&MEGNO"), int(Analysis::EIndicator::Megno));
  addColourBy("aColourByDigits", QStringLiteral("&Birkhoff digits"),
              int(Analysis::EIndicator::Digits));
  addColourBy("aColourByRotation", QStringLiteral("R&otation number"),
              int(Analysis::EIndicator::Rotation));
  addColourBy("aColourByEscape", QStringLiteral("&Escape time"), int(Analysis::EIndicator::Escape));
  aColourBy.first()->setChecked(true);
  connect(aIndicatorMap, &QAction::triggered, this,
          [this] { FWindow.RunCommand([this] { aIndicatorMapExecute(); }); });
  connect(aExportField, &QAction::triggered, this,
          [this] { FWindow.RunCommand([this] { aExportFieldExecute(); }); });

  const QList<QAction*> items = Image->actions();
  // Puts the export right after After. If After is not in the menu, indexOf gives -1 and the
  // command goes first; if After is last, the null action makes insertAction append.
  const qsizetype at = items.indexOf(After) + 1;
  Image->insertAction(at < items.size() ? items[at] : nullptr, aExportField);
  QMenu* colourByMenu = Format->addMenu(QStringLiteral("Colour &orbits by"));
  colourByMenu->setObjectName(QStringLiteral("ColourOrbitsBy"));
  colourByMenu->addActions(aColourBy);
  Analysis->addAction(aIndicatorMap);
}

// ---- The frame's layers ----------------------------------------------------------------------

void TIndicatorOverlays::Changed() {
  // Only a complete indicator map on show can be exported.
  aExportField->setEnabled(FState.FieldOn && FState.FieldComplete);
  FWindow.Invalidate();
}

void TIndicatorOverlays::AddToFrame(TSceneFrame& Frame) const {
  const TIndicatorState& a = FState;
  // The frame receives pointers into FState, not copies, so they describe the state only until it
  // next changes. The view is FieldShown's, the one the image was computed for, which may differ
  // from the plot's present view.
  if (a.FieldOn) {
    Frame.Field = &a.FieldImage;
    Frame.FieldView = a.FieldShown.View;
  }
  // The map's colour bar takes precedence over the orbits'. A stride of 0 means that no pass has
  // arrived yet, so there is no scale to show, and the orbits' bar is not shown in its place.
  Frame.ColourBar = a.FieldOn ? (a.FieldStride ? &a.FieldScale : nullptr)
                              : (a.ColourBy && a.HaveColours ? &a.ColourScale : nullptr);
}

void TIndicatorOverlays::AddToScene(TScene& Scene) const {
  const TIndicatorState& a = FState;
  Scene.ColourBy = a.ColourBy;
  if (a.ColourBy) Scene.ColourBySteps = a.ColourBySteps;
  // The scene records what was asked for, so a map whose first pass is still being computed is
  // saved too.
  if (a.FieldOn)
    Scene.IndicatorMap = TSceneIndicatorMap{a.FieldRequested.Indicator, a.FieldRequested.Steps};
}

// ---- Colour orbits by ------------------------------------------------------------------------

const std::vector<TColor>* TIndicatorOverlays::Colours(double Angle) const {
  const TIndicatorState& a = FState;
  // Colours belong to one exact angle. For another angle the caller gets null instead of colours
  // computed for different orbits.
  if (!a.ColourBy || !a.HaveColours || a.ColoursAngle != Angle) return nullptr;
  return &a.Colours;
}

void TIndicatorOverlays::SetColourBy(std::optional<Analysis::EIndicator> Indicator) {
  TIndicatorState& a = FState;
  // The check marks are set before the early return, so they agree with the state even when the
  // indicator is unchanged. setChecked does not emit triggered, so this does not call back into
  // SetColourBy.
  for (QAction* item : aColourBy)
    item->setChecked(item->data().toInt() == (Indicator ? int(*Indicator) : -1));
  if (a.ColourBy == Indicator) return;
  a.ColourBy = Indicator;
  // Steps of 0 mean the orbits' own length. Because a new indicator resets them here, a scene's
  // steps have to be set after its indicator.
  a.ColourBySteps = 0;
  a.ColourWorker.Stop();
  a.HaveColours = false;
  FSource.ColourByChanged();
  Changed();
}

void TIndicatorOverlays::SetColourBySteps(int Steps) {
  // Without an indicator or a streamed picture, RequestColours returns at once and the steps are
  // merely kept for later.
  if (Steps == FState.ColourBySteps) return;
  FState.ColourBySteps = Steps;
  RequestColours();
}

void TIndicatorOverlays::RequestColours() {
  TIndicatorState& a = FState;
  const std::optional<int> length = FSource.StreamedLength();
  if (!a.ColourBy || !length) return;
  const Analysis::EIndicator indicator = *a.ColourBy;
  const double angle = GetAngle();
  // The orbits' own length unless the scene gives the steps, as render colours them.
  const int steps = a.ColourBySteps > 0 ? a.ColourBySteps : std::max(1, *length);
  // Colours already held for this angle and step count are reused. The indicator needs no
  // comparison, because SetColourBy drops the colours when it changes.
  if (a.HaveColours && a.ColoursAngle == angle && a.ColoursSteps == steps) return;
  a.HaveColours = false;
  a.ColourWorker.Start([this, indicator, angle, steps](const std::atomic<bool>& stop,
                                                       const TAnalysisWorker::TPost& post) {
    // An empty result posts nothing, so HaveColours stays false and Colours keeps returning null.
    std::optional<TIndicatorColours> colours =
        GridIndicatorColours(indicator, angle, steps, 0, &stop);
    if (!colours) return;
    post([this, angle, steps, colours = std::move(*colours)]() mutable {
      TIndicatorState& a = FState;
      a.Colours = std::move(colours.Colours);
      a.ColourScale = std::move(colours.Scale);
      a.ColoursAngle = angle;
      a.ColoursSteps = steps;
      a.HaveColours = true;
      FWindow.Invalidate();
    });
  });
}

// ---- Indicator map ---------------------------------------------------------------------------

void TIndicatorOverlays::aIndicatorMapExecute() {
  TIndicatorState& a = FState;
  // The command is a toggle: chosen while the map is on, it turns the map off without a dialog.
  if (a.FieldOn) {
    StopIndicatorMap();
    return;
  }
  // The click has already checked the action. It is unchecked until the dialog is accepted, so
  // Cancel leaves no mark for a map that is not there.
  aIndicatorMap->setChecked(false);
  // StopIndicatorMap leaves FieldRequested alone, so the dialog opens with the indicator and steps
  // used last.
  Analysis::EIndicator indicator = a.FieldRequested.Indicator;
  int steps = a.FieldRequested.Steps;
  if (!InputIndicatorMap(&FWindow.Window(), indicator, steps)) return;
  StartIndicatorMap(indicator, steps);
}

void TIndicatorOverlays::StartIndicatorMap(Analysis::EIndicator Indicator, int Steps) {
  TIndicatorState& a = FState;
  a.FieldOn = true;
  a.FieldRequested.Indicator = Indicator;
  a.FieldRequested.Steps = Steps;
  a.FieldRequested.Width = 0;  // whatever the view, it is computed
  aIndicatorMap->setChecked(true);
  Changed();
  RequestField();
}

void TIndicatorOverlays::StopIndicatorMap() {
  TIndicatorState& a = FState;
  // Read before Stop, so that the progress bar is hidden only when this map's computation was
  // using it.
  const bool running = a.FieldWorker.Running();
  a.FieldWorker.Stop();
  a.FieldOn = false;
  a.Field = {};
  a.FieldImage = QImage();
  a.FieldStride = 0;
  a.FieldComplete = false;
  aIndicatorMap->setChecked(false);
  if (running) FWindow.HideProgress();
  Changed();
}

void TIndicatorOverlays::RequestField() {
  TIndicatorState& a = FState;
  if (!a.FieldOn) return;
  const TVisualizationControl2D& v = FWindow.Plot();
  // Starting from the last request carries over the indicator and steps; the angle, view and frame
  // size are then taken afresh.
  TFieldKey key = a.FieldRequested;
  key.Angle = GetAngle();
  key.View = {v.XMin, v.XMax, v.YMin, v.YMax};
  key.Width = v.FrameWidth();
  key.Height = v.FrameHeight();
  // The same request is not started again while it runs, once it is complete, or after Abort
  // stopped it. A new angle, view or frame size makes the key differ and clears FieldStopped, so
  // the computation resumes with the next move.
  if (key == a.FieldRequested && (a.FieldWorker.Running() || a.FieldComplete || a.FieldStopped))
    return;
  a.FieldRequested = key;
  a.FieldStopped = false;
  a.FieldPasses.clear();
  a.FieldComplete = false;  // the picture shown meanwhile is of another request
  aExportField->setEnabled(false);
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
  FWindow.ShowProgress();
  a.FieldWorker.Start(
      [this, request, key](const std::atomic<bool>& stop, const TAnalysisWorker::TPost& post) {
        Analysis::TField field;
        int pass = 0;
        const int passes = int(std::size(Analysis::FieldStrides));
        // Starts at -1 so that bucket 0 counts as new and the first call is reported. Both it and
        // the posted work outlast single calls of the callback, hence the shared ownership.
        const auto lastProgress = std::make_shared<std::atomic<long>>(-1);
        Analysis::ComputeField(
            request, field, &stop,
            [&](int stride) {
              ++pass;
              // The field is copied because ComputeField goes on filling the original in later
              // passes. The pass is complete when its count reaches the number of strides, so only
              // the last one enables the export.
              post([this, key, stride, complete = pass == passes, copy = field]() mutable {
                FieldPassArrived(key, stride, complete, std::move(copy));
              });
            },
            [&post, lastProgress, this](long done, long all) {
              // A few hundred updates at most.
              const long step = std::max(1L, all / 200);
              // Progress is posted only when the bucket changes. With all = 1000 the step is 5:
              // done 0 to 4 share bucket 0 and give one update, and 5 opens bucket 1. With all
              // below 200 the step is 1, so each new count is reported.
              const long bucket = done / step;
              if (lastProgress->exchange(bucket) == bucket) return;
              post([this, done, all] {
                // Progress is scaled to thousandths, so 50 of 200 shows as 250 of 1000. The lower
                // bound of 1 avoids a division by zero when there is nothing to do.
                FWindow.Status().SetProgress(int(1000.0 * double(done) / double(std::max(1L, all))),
                                             1000);
              });
            });
      });
}

void TIndicatorOverlays::FieldPassArrived(const TFieldKey& Key, int Stride, bool Complete,
                                          Analysis::TField Field) {
  // The field, its stride and its key are replaced together, which keeps the picture, its view and
  // the exported facts in step. Coarse passes are shown as they arrive, while the progress bar
  // stays until the last.
  TIndicatorState& a = FState;
  a.Field = std::move(Field);
  a.FieldStride = Stride;
  a.FieldComplete = Complete;
  a.FieldShown = Key;
  a.FieldPasses.push_back(Stride);
  // The scale is derived from this pass's values and must precede the image, which is coloured
  // through it.
  a.FieldScale = FieldScale(Key.Indicator, Key.Steps, a.Field);
  a.FieldImage = FieldImage(a.Field, a.FieldScale);
  if (Complete) FWindow.HideProgress();
  Changed();
}

void TIndicatorOverlays::aExportFieldExecute() {
  const TIndicatorState& a = FState;
  // The exception reaches the user through RunCommand, which wraps this command in CreateActions.
  if (!a.FieldOn || !a.FieldComplete) throw std::runtime_error(kNoCompleteMap);
  QFileDialog dialog(&FWindow.Window(), QStringLiteral("Export field"));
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
  // The default suffix follows the chosen filter, so a name typed without one gets the ending of
  // the selected format.
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, npz](const QString& filter) {
    dialog.setDefaultSuffix(filter == npz ? QStringLiteral("npz") : QStringLiteral("npy"));
  });
  if (!FSource.Folder().isEmpty()) dialog.setDirectory(FSource.Folder());
  dialog.selectFile(QStringLiteral("%1.npy").arg(
      QString::fromLatin1(Analysis::IndicatorName(a.FieldShown.Indicator))));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString fileName = dialog.selectedFiles().first();
  FSource.SetFolder(QFileInfo(fileName).absolutePath());
  // The default suffix only completes a name that has none. A name typed with another ending, such
  // as "map.txt", arrives here unchanged and is refused before anything is written.
  if (!IsFieldFileName(fileName))
    throw std::runtime_error(QStringLiteral("\"%1\" ends in neither .npy nor .npz.")
                                 .arg(QDir::toNativeSeparators(fileName))
                                 .toStdString());
  // The field of the latest pass: the dialog may have been open while it changed.
  if (!a.FieldOn || !a.FieldComplete) throw std::runtime_error(kNoCompleteMap);
  // The facts come from FieldShown, not FieldRequested, because FieldShown is the key stored
  // together with the values being written.
  TFieldFacts facts;
  facts.Indicator = a.FieldShown.Indicator;
  facts.Steps = a.FieldShown.Steps;
  facts.Angle = a.FieldShown.Angle;
  facts.View = a.FieldShown.View;
  WriteFieldFile(fileName, a.Field, facts);
  FWindow.ShowTimedMessage(QStringLiteral("Saved %1").arg(QFileInfo(fileName).fileName()));
}

void TIndicatorOverlays::Abort() {
  TIndicatorState& a = FState;
  // A stopped request is asked again by the next move or angle.
  if (a.FieldWorker.Running()) a.FieldStopped = true;
  a.ColourWorker.Stop();
  a.FieldWorker.Stop();
  a.ColoursSteps = a.HaveColours ? a.ColoursSteps : 0;
}
