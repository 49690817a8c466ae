// The main window's analysis of the map: the search for symmetric periodic orbits on a thread,
// their overlay on the picture and their table in a dock, Newton's method from a clicked point
// ("Find orbit here") and the parabola of symmetry.
#include <QDockWidget>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScreen>
#include <QTableView>
#include <algorithm>
#include <cmath>

#include "ColourBar.h"
#include "DrawJobs.h"
#include "HenonMap.h"
#include "MainPicture.h"
#include "MultiInputBox.h"
#include "PeriodicOrbitTable.h"
#include "PeriodicOrbitsDialog.h"
#include "PeriodicOverlay.h"
#include "PeriodicSearch.h"
#include "VisualizationControl2D.h"
#include "mainWin.h"

namespace {

const QString kComputing = QStringLiteral("computing…");

// Handles the plot's resizes that come from the window's layout alone (the dock shown, hidden
// or resized) as the window's own resizes are handled: the view fitted to the new shape.
class TPlotResizeFilter : public QObject {
 public:
  TPlotResizeFilter(QObject* Parent, std::function<void()> OnResize)
      : QObject(Parent), FOnResize(std::move(OnResize)) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Resize) FOnResize();
    return QObject::eventFilter(Watched, Event);
  }

 private:
  std::function<void()> FOnResize;
};

}  // namespace

// ---- The dock ------------------------------------------------------------------------------

void TfrmMain::CreateOrbitDock() {
  FPeriodicSearch = new TPeriodicSearch();
  FOrbitTable = new TPeriodicOrbitTable(this);
  FOrbitProxy = new TPeriodicOrbitProxy(this);
  FOrbitProxy->setSourceModel(FOrbitTable);

  FOrbitDock = new QDockWidget(QStringLiteral("Periodic orbits"), this);
  FOrbitDock->setObjectName(QStringLiteral("PeriodicOrbitsDock"));
  FOrbitView = new QTableView(FOrbitDock);
  FOrbitView->setObjectName(QStringLiteral("PeriodicOrbitsTable"));
  FOrbitView->setModel(FOrbitProxy);
  FOrbitView->setSortingEnabled(true);
  FOrbitView->sortByColumn(TPeriodicOrbitTable::Period, Qt::AscendingOrder);
  FOrbitView->setSelectionBehavior(QAbstractItemView::SelectRows);
  FOrbitView->setSelectionMode(QAbstractItemView::SingleSelection);
  FOrbitView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FOrbitView->verticalHeader()->hide();
  FOrbitView->verticalHeader()->setDefaultSectionSize(FOrbitView->fontMetrics().height() + 4);
  FOrbitView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  FOrbitDock->setWidget(FOrbitView);
  addDockWidget(Qt::RightDockWidgetArea, FOrbitDock);
  FOrbitDock->hide();

  connect(FOrbitView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    const QModelIndexList rows = FOrbitView->selectionModel()->selectedRows();
    const int row = rows.isEmpty() ? -1 : FOrbitProxy->mapToSource(rows.first()).row();
    FSelectedOrbit = row >= 0 && !FOrbitTable->IsStatusRow(row) ? row : -1;
    Invalidate();
  });
  // A reset drops the selection without a word.
  connect(FOrbitTable, &QAbstractItemModel::modelReset, this, [this] {
    FSelectedOrbit = -1;
    Invalidate();
  });
  connect(FOrbitView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& Index) {
    const int row = FOrbitProxy->mapToSource(Index).row();
    if (!FOrbitTable->IsStatusRow(row)) CentreOnPeriodicOrbit(row);
  });
  VisualizationControl2D1->installEventFilter(
      new TPlotResizeFilter(this, [this] { PostOnce(FResizePending, &TfrmMain::FormResize); }));
}

void TfrmMain::ShowOrbitDock() {
  if (FOrbitDock->isVisible()) return;
  // The window grows by the dock's width as far as the screen has room, so that the picture
  // keeps as much of its size as it can.
  const int wanted = FOrbitView->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 80;
  const int room = screen() ? screen()->availableGeometry().right() - frameGeometry().right() : 0;
  FOrbitDock->show();
  if (room > 0) resize(width() + std::min(wanted, room), height());
  resizeDocks({FOrbitDock}, {wanted}, Qt::Horizontal);
}

void TfrmMain::SelectPeriodicOrbit(int Orbit) {
  if (Orbit < 0 || Orbit >= static_cast<int>(FOrbitTable->Orbits().size())) {
    FOrbitView->clearSelection();
    return;
  }
  const QModelIndex index = FOrbitProxy->mapFromSource(FOrbitTable->index(Orbit, 0));
  FOrbitView->selectRow(index.row());
  FOrbitView->scrollTo(index);
}

void TfrmMain::CentreOnPeriodicOrbit(int Orbit) {
  const std::vector<Analysis::TPeriodicOrbit>& orbits = FOrbitTable->Orbits();
  if (Orbit < 0 || Orbit >= static_cast<int>(orbits.size())) return;
  const Analysis::TPoint p = orbits[static_cast<std::size_t>(Orbit)].Points.at(0);
  TVisualizationControl2D& plot = *VisualizationControl2D1;
  plot.SetView(p.X - plot.ViewWidth / 2, p.X + plot.ViewWidth / 2, p.Y - plot.ViewHeight / 2,
               p.Y + plot.ViewHeight / 2);
  Invalidate();
}

// ---- Search --------------------------------------------------------------------------------

void TfrmMain::aPeriodicOrbitsExecute() {
  // The last search's periods, in the current view.
  Analysis::TOrbitSearch initial;
  if (FHavePeriodicSearch) initial = FPeriodicRequest;
  const TVisualizationControl2D& plot = *VisualizationControl2D1;
  initial.XMin = plot.XMin;
  initial.XMax = plot.XMax;
  initial.YMin = plot.YMin;
  initial.YMax = plot.YMax;
  TPeriodicOrbitsDialog dialog(this, initial);
  if (dialog.exec() != QDialog::Accepted) return;
  StartPeriodicSearch(dialog.Search());
  ShowOrbitDock();
}

void TfrmMain::StartPeriodicSearch(const Analysis::TOrbitSearch& Search) {
  FHavePeriodicSearch = true;
  FPeriodicRequest = Search;
  FOrbitTable->SetSearchOrbits({});
  FOrbitTable->SetStatus(kComputing);
  ShowProgress();
  TPeriodicSearch::TRequest request;
  request.Angle = GetAngle();
  request.Search = Search;
  request.Progress = [this](int done, int parts) { StatusBar1->SetProgress(done, parts); };
  request.Done = [this](std::vector<Analysis::TPeriodicOrbit> orbits) {
    FOrbitTable->SetStatus(QString());
    FOrbitTable->SetSearchOrbits(std::move(orbits));
    HideProgress();
    Invalidate();
  };
  request.Failed = [this](const QString& error) {
    FOrbitTable->SetStatus(QString());
    StatusBar1->HideProgress(TStatusBar::TOutcome::OutOfMemory);
    ReportError(error);
  };
  FPeriodicSearch->Start(std::move(request));
  Invalidate();
}

void TfrmMain::ClearPeriodicOrbits() {
  FPeriodicSearch->Stop();
  FHavePeriodicSearch = false;
  FOrbitTable->Clear();
  FNewtonOrbits.clear();
  Invalidate();
}

// ---- Find orbit here -----------------------------------------------------------------------

void TfrmMain::FindOrbitNear(TKvR X, TKvR Y, int Period) {
  const Analysis::TMap map(GetAngle());
  const Analysis::TNewtonResult result = Analysis::FindOrbitNear(map, {X, Y}, Period);
  if (!result.Ok) {
    ReportError(QString::fromStdString(result.Reason));
    return;
  }
  // An orbit the table holds already is selected rather than listed twice.
  const std::vector<Analysis::TPeriodicOrbit>& orbits = FOrbitTable->Orbits();
  int row = -1;
  for (std::size_t i = 0; i < orbits.size() && row < 0; ++i) {
    if (orbits[i].Period != result.Orbit.Period) continue;
    for (const Analysis::TPoint& p : orbits[i].Points)
      if (std::hypot(p.X - result.Orbit.Points[0].X, p.Y - result.Orbit.Points[0].Y) <=
          1e-9L * (1 + std::hypot(p.X, p.Y)))
        row = static_cast<int>(i);
  }
  if (row < 0) {
    row = FOrbitTable->AddNewtonOrbit(result.Orbit);
    FNewtonOrbits.push_back(TSceneNewtonOrbit{double(result.Orbit.Points[0].X),
                                              double(result.Orbit.Points[0].Y),
                                              result.Orbit.Period});
  }
  ShowOrbitDock();
  SelectPeriodicOrbit(row);
  Invalidate();
  SceneEdited(QStringLiteral("Find orbit here"));
}

// ---- Symmetry curves -----------------------------------------------------------------------

bool TfrmMain::HasSymmetryParabola() const { return FSymmetryCurves; }

void TfrmMain::aSymmetryCurvesExecute() {
  FSymmetryCurves = !FSymmetryCurves;
  aSymmetryCurves->setChecked(FSymmetryCurves);
  Invalidate();
}
