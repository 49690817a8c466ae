// The main window's layout around its docks, and the parabola of symmetry: the plot resized by
// the window's layout alone keeps its scale; Analysis → Symmetry curves.
#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QResizeEvent>
#include <cmath>
#include <functional>

#include "OrbitInspectorDock.h"
#include "PeriodicOrbitsPanel.h"
#include "VisualizationControl2D.h"
#include "mainWin.h"

namespace {

// Hands the plot's resizes to the window before the plot takes them up, with the old and the
// new size (logical pixels).
class TPlotResizeFilter : public QObject {
 public:
  TPlotResizeFilter(QObject* Parent, std::function<void(QSize Old, QSize New)> OnResize)
      : QObject(Parent), FOnResize(std::move(OnResize)) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Resize) {
      const auto* resize = static_cast<QResizeEvent*>(Event);
      FOnResize(resize->oldSize(), resize->size());
    }
    return QObject::eventFilter(Watched, Event);
  }

 private:
  std::function<void(QSize Old, QSize New)> FOnResize;
};

}  // namespace

// ---- The plot among the docks --------------------------------------------------------------

void TfrmMain::WatchPlotResizes() {
  VisualizationControl2D1->installEventFilter(
      new TPlotResizeFilter(this, [this](QSize Old, QSize New) {
        // (A dock being shown resizes the plot before it counts as visible.)
        const bool dockLayout = FDockToggled || !FPeriodic->Dock()->isHidden() ||
                                (FInspector && !FInspector->Dock()->isHidden());
        if (dockLayout && size() == FPlotResizeWindowSize && Old.isValid() && !Old.isEmpty())
          KeepPlotScale(Old, New);
        FPlotResizeWindowSize = size();
        PostOnce(FResizePending, &TfrmMain::FormResize);
      }));
}

void TfrmMain::KeepPlotScale(QSize Old, QSize New) {
  TVisualizationControl2D& plot = *VisualizationControl2D1;
  if (!plot.IsViewValid()) return;
  const double ratio = plot.PixelRatio();
  const TKvR oldWidth = std::round(Old.width() * ratio), oldHeight = std::round(Old.height() * ratio);
  const TKvR newWidth = std::round(New.width() * ratio), newHeight = std::round(New.height() * ratio);
  if (!(oldWidth > 0 && oldHeight > 0 && newWidth > 0 && newHeight > 0)) return;
  const TKvR cx = (plot.XMin + plot.XMax) / 2, cy = (plot.YMin + plot.YMax) / 2;
  const TKvR halfWidth = plot.ViewWidth * newWidth / oldWidth / 2;
  const TKvR halfHeight = plot.ViewHeight * newHeight / oldHeight / 2;
  plot.SetView(cx - halfWidth, cx + halfWidth, cy - halfHeight, cy + halfHeight);
}

// ---- Symmetry curves -----------------------------------------------------------------------

bool TfrmMain::HasSymmetryParabola() const { return FSymmetryCurves; }

void TfrmMain::aSymmetryCurvesExecute() {
  FSymmetryCurves = !FSymmetryCurves;
  aSymmetryCurves->setChecked(FSymmetryCurves);
  Invalidate();
}
