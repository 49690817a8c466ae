// The main window's analysis of the map: the search for symmetric periodic orbits on a thread,
// their overlay on the picture and their table in a dock, Newton's method from a clicked point
// ("Find orbit here") and the parabola of symmetry.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QDockWidget>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QSaveFile>
#include <QScrollBar>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScreen>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "ColourBar.h"
#include "DrawJobs.h"
#include "HenonMap.h"
#include "MainPicture.h"
#include "MultiInputBox.h"
#include "PeriodicOrbitTable.h"
#include "PeriodicOrbitsDialog.h"
#include "PeriodicOverlay.h"
#include "PeriodicSearch.h"
#include "SceneLimits.h"
#include "VisualizationControl2D.h"
#include "PictureFiles.h"
#include "OrbitInspectorDock.h"
#include "mainWin.h"

namespace {

const QString kComputing = QStringLiteral("computing…");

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

// The table's Ctrl+C copies its rows (the window's Ctrl+C copies the picture elsewhere).
class TTableCopyFilter : public QObject {
 public:
  TTableCopyFilter(QObject* Parent, std::function<void()> OnCopy)
      : QObject(Parent), FOnCopy(std::move(OnCopy)) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::ShortcutOverride || Event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(Event);
      if (key->matches(QKeySequence::Copy)) {
        Event->accept();
        if (Event->type() == QEvent::KeyPress) FOnCopy();
        return true;
      }
    }
    return QObject::eventFilter(Watched, Event);
  }

 private:
  std::function<void()> FOnCopy;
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
  // The plot resized by the window's layout alone (a dock shown, hidden or resized) keeps the
  // view's scale and centre; the window's own resizes fit the view to the new shape.
  VisualizationControl2D1->installEventFilter(
      new TPlotResizeFilter(this, [this](QSize Old, QSize New) {
        // (A dock being shown resizes the plot before it counts as visible.)
        const bool dockLayout = FDockToggled || !FOrbitDock->isHidden() ||
                                (FInspector && !FInspector->Dock()->isHidden());
        if (dockLayout && size() == FPlotResizeWindowSize && Old.isValid() && !Old.isEmpty())
          KeepPlotScale(Old, New);
        FPlotResizeWindowSize = size();
        PostOnce(FResizePending, &TfrmMain::FormResize);
      }));

  connect(FOrbitDock, &QDockWidget::visibilityChanged, this, [this] { FDockToggled = true; });
  FOrbitView->installEventFilter(new TTableCopyFilter(this, [this] { CopyPeriodicOrbits(); }));
  FOrbitView->setContextMenuPolicy(Qt::ActionsContextMenu);
  // Ctrl+C reaches it through the filter above (the key is the picture's elsewhere).
  auto* copy = new QAction(QStringLiteral("&Copy\tCtrl+C"), FOrbitView);
  copy->setObjectName(QStringLiteral("aCopyOrbits"));
  connect(copy, &QAction::triggered, this, [this] { CopyPeriodicOrbits(); });
  auto* csv = new QAction(QStringLiteral("&Export as CSV..."), FOrbitView);
  csv->setObjectName(QStringLiteral("aExportOrbitsCsv"));
  connect(csv, &QAction::triggered, this, [this] {
    EndPendingClose();
    RunGuarded([this] { ExportPeriodicOrbitsCsv(); });
  });
  FOrbitView->addActions({copy, csv});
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

QList<int> TfrmMain::SelectedPeriodicRows() const {
  QList<int> rows;
  for (const QModelIndex& index : FOrbitView->selectionModel()->selectedRows()) {
    const int row = FOrbitProxy->mapToSource(index).row();
    if (!FOrbitTable->IsStatusRow(row)) rows << row;
  }
  return rows;
}

void TfrmMain::CopyPeriodicOrbits() {
  QGuiApplication::clipboard()->setText(FOrbitTable->Text(SelectedPeriodicRows(), false));
  ShowTimedMessage(QStringLiteral("Copied the periodic orbits"));
}

void TfrmMain::ExportPeriodicOrbitsCsv() {
  if (FOrbitTable->Orbits().empty()) throw std::runtime_error("There are no periodic orbits to export.");
  const QString fileName = QFileDialog::getSaveFileName(
      this, QStringLiteral("Export periodic orbits"),
      QDir(FPictures->Folder()).filePath(QStringLiteral("periodic-orbits.csv")),
      QStringLiteral("CSV file (*.csv)"));
  if (fileName.isEmpty()) return;
  QSaveFile file(fileName);
  const QByteArray text = FOrbitTable->Text({}, true).toUtf8();
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
    throw std::runtime_error(
        QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()).toStdString());
  ShowTimedMessage(QStringLiteral("Saved %1").arg(QFileInfo(fileName).fileName()));
}

void TfrmMain::FitOrbitDock() {
  if (!FOrbitDock->isVisible()) return;
  // Every column whole: the header's length, the frame and the scroll bar.
  FOrbitView->resizeColumnsToContents();
  const int wanted = FOrbitView->horizontalHeader()->length() + 2 * FOrbitView->frameWidth() +
                     FOrbitView->verticalScrollBar()->sizeHint().width() + 4;
  const int most = std::max(100, width() - 200);  // the picture keeps some room
  if (FOrbitDock->width() < wanted) resizeDocks({FOrbitDock}, {std::min(wanted, most)}, Qt::Horizontal);
}

void TfrmMain::ShowOrbitDock() {
  if (FOrbitDock->isVisible()) return;
  // The window grows by the dock's width as far as the screen has room, so that the picture
  // keeps as much of its size as it can.
  const int wanted = FOrbitView->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 100;
  const int room = screen() ? screen()->availableGeometry().right() - frameGeometry().right() : 0;
  FOrbitDock->show();
  if (room > 0) resize(width() + std::min(wanted, room), height());
  resizeDocks({FOrbitDock}, {wanted}, Qt::Horizontal);
  FitOrbitDock();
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
    FitOrbitDock();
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
  FSceneNewtonPending = false;
  if (!FScenePickedPending) FSceneOrbitsJob.Stop();
  Invalidate();
}

// ---- Find orbit here -----------------------------------------------------------------------

void TfrmMain::FindOrbitNear(TKvR X, TKvR Y, int Period) {
  const Analysis::TMap map(GetAngle());
  const Analysis::TNewtonResult result = Analysis::FindOrbitNear(map, {X, Y}, Period);
  if (!result.Ok) {
    ShowTimedMessage(QStringLiteral("No orbit of period %1 found: %2")
                         .arg(Period)
                         .arg(QString::fromStdString(result.Reason)));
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
  FitOrbitDock();
  SelectPeriodicOrbit(row);
  Invalidate();
  SceneEdited(QStringLiteral("Find orbit here"));
}

int TfrmMain::PeriodOfPoint(TKvR X, TKvR Y) {
  const Analysis::TMap map(GetAngle());
  const Analysis::TPoint start{X, Y};
  Analysis::TPoint p = start;
  for (int period = 1; period <= SceneLimits::MaxNewtonPeriod; ++period) {
    p = map.Step(p);
    if (!std::isfinite(static_cast<double>(p.X)) || !std::isfinite(static_cast<double>(p.Y)))
      return 0;
    if (std::hypot(p.X - start.X, p.Y - start.Y) <= kPeriodicPointTolerance) return period;
  }
  return 0;
}

// ---- Symmetry curves -----------------------------------------------------------------------

bool TfrmMain::HasSymmetryParabola() const { return FSymmetryCurves; }

void TfrmMain::aSymmetryCurvesExecute() {
  FSymmetryCurves = !FSymmetryCurves;
  aSymmetryCurves->setChecked(FSymmetryCurves);
  Invalidate();
}
