/*
 * Runs the dock that lists periodic orbits and the two ways to fill it: a threaded search over
 * periods and a window, and Newton's method from a picked point. CreateActions builds the table,
 * proxy and view that the other methods use, so it has to run before them. Orbits are numbered by
 * their row in FOrbitTable, and rows of the sorted view are mapped through the proxy first.
 * FSelectedOrbit holds such a number, or -1. FPeriodicRequest and FNewtonOrbits keep what goes
 * into the scene; a new angle repeats the search from the former.
 */
#include "PeriodicOrbitsPanel.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QDockWidget>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "HenonMap.h"
#include "MultiInputBox.h"
#include "PeriodicOrbitTable.h"
#include "PeriodicOrbitsDialog.h"
#include "PeriodicSearch.h"
#include "SceneLimits.h"
#include "SceneRender.h"
#include "StatusBar.h"
#include "VisualizationControl2D.h"
#include "WindowServices.h"

namespace {

const QString kComputing = QStringLiteral("computing…");

// The table's Ctrl+C copies its rows (the window's Ctrl+C copies the picture elsewhere).
class TTableCopyFilter : public QObject {
 public:
  TTableCopyFilter(QObject* Parent, std::function<void()> OnCopy)
      : QObject(Parent), FOnCopy(std::move(OnCopy)) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // Qt first offers a key to the focused widget as a ShortcutOverride; accepting that keeps the
    // window's Ctrl+C shortcut from firing and lets the key arrive as a KeyPress. The copy waits
    // for this second event, so one stroke doesn't copy twice.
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

TPeriodicOrbitsPanel::TPeriodicOrbitsPanel(IWindowServices& Window, TPeriodicOrbitsSource Source)
    : FWindow(Window), FSource(std::move(Source)) {
  FPeriodicSearch = new TPeriodicSearch();
  FPeriodicSearch->SetBoard(&FWindow.Board());
}

TPeriodicOrbitsPanel::~TPeriodicOrbitsPanel() {
  // The callbacks given to the search hold this, so it has to end before the panel's members are
  // destroyed.
  delete FPeriodicSearch;  // stops and joins its threads
}

// ---- The dock ------------------------------------------------------------------------------

void TPeriodicOrbitsPanel::CreateActions(QMenu* Analysis) {
  const QString analysis = QStringLiteral("Analysis");
  aPeriodicOrbits =
      FWindow.MakeAction("aPeriodicOrbits", analysis, QStringLiteral("&Periodic orbits..."));
  aPeriodicOrbits->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  aFindOrbit = FWindow.MakeAction("aFindOrbit", analysis, QStringLiteral("&Find orbit here"));
  aFindOrbit->setShortcut(QKeySequence(Qt::Key_P));
  connect(aPeriodicOrbits, &QAction::triggered, this,
          [this] { FWindow.RunCommand([this] { aPeriodicOrbitsExecute(); }); });
  connect(aFindOrbit, &QAction::triggered, this,
          [this] { FWindow.RunCommand([this] { FSource.BeginPick(); }); });
  Analysis->addActions({aPeriodicOrbits, aFindOrbit});

  QMainWindow& window = FWindow.Window();
  FOrbitTable = new TPeriodicOrbitTable(&window);
  FOrbitProxy = new TPeriodicOrbitProxy(&window);
  FOrbitProxy->setSourceModel(FOrbitTable);

  FOrbitDock = new QDockWidget(QStringLiteral("Periodic orbits"), &window);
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
  window.addDockWidget(Qt::RightDockWidgetArea, FOrbitDock);
  FOrbitDock->hide();

  // setModel gives the view a new selection model, so this connection has to come after it. The
  // row is mapped back to the table's because the frame looks the orbit up there; the status row
  // counts as no selection.
  connect(FOrbitView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    const QModelIndexList rows = FOrbitView->selectionModel()->selectedRows();
    const int row = rows.isEmpty() ? -1 : FOrbitProxy->mapToSource(rows.first()).row();
    FSelectedOrbit = row >= 0 && !FOrbitTable->IsStatusRow(row) ? row : -1;
    FWindow.Invalidate();
  });
  // A reset drops the selection without a word.
  connect(FOrbitTable, &QAbstractItemModel::modelReset, this, [this] {
    // After a reset the old number could mean another orbit. AddNewtonOrbit needs no such step: it
    // appends after the orbits, so their numbers stay valid.
    FSelectedOrbit = -1;
    FWindow.Invalidate();
  });
  connect(FOrbitView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& Index) {
    const int row = FOrbitProxy->mapToSource(Index).row();
    if (!FOrbitTable->IsStatusRow(row)) CentreOnPeriodicOrbit(row);
  });
  connect(FOrbitDock, &QDockWidget::visibilityChanged, this, [this] {
    if (OnDockToggled) OnDockToggled();
  });
  FOrbitView->installEventFilter(new TTableCopyFilter(this, [this] { CopyPeriodicOrbits(); }));
  FOrbitView->setContextMenuPolicy(Qt::ActionsContextMenu);
  // Ctrl+C reaches it through the filter above (the key is the picture's elsewhere).
  auto* copy = new QAction(QStringLiteral("&Copy\tCtrl+C"), FOrbitView);
  copy->setObjectName(QStringLiteral("aCopyOrbits"));
  connect(copy, &QAction::triggered, this, [this] { CopyPeriodicOrbits(); });
  auto* csv = new QAction(QStringLiteral("&Export as CSV..."), FOrbitView);
  csv->setObjectName(QStringLiteral("aExportOrbitsCsv"));
  connect(csv, &QAction::triggered, this,
          [this] { FWindow.RunCommand([this] { ExportPeriodicOrbitsCsv(); }); });
  FOrbitView->addActions({copy, csv});
}

// Gives the table's rows, as Text expects. With nothing selected, or just the status row, the list
// is empty and Text takes that as all orbits, so a copy without a selection copies the whole
// table.
QList<int> TPeriodicOrbitsPanel::SelectedPeriodicRows() const {
  QList<int> rows;
  for (const QModelIndex& index : FOrbitView->selectionModel()->selectedRows()) {
    const int row = FOrbitProxy->mapToSource(index).row();
    if (!FOrbitTable->IsStatusRow(row)) rows << row;
  }
  return rows;
}

void TPeriodicOrbitsPanel::CopyPeriodicOrbits() {
  QGuiApplication::clipboard()->setText(FOrbitTable->Text(SelectedPeriodicRows(), false));
  FWindow.ShowTimedMessage(QStringLiteral("Copied the periodic orbits"));
}

void TPeriodicOrbitsPanel::ExportPeriodicOrbitsCsv() {
  if (FOrbitTable->Orbits().empty())
    throw std::runtime_error("There are no periodic orbits to export.");
  const QString fileName = QFileDialog::getSaveFileName(
      &FWindow.Window(), QStringLiteral("Export periodic orbits"),
      QDir(FSource.Folder()).filePath(QStringLiteral("periodic-orbits.csv")),
      QStringLiteral("CSV file (*.csv)"));
  if (fileName.isEmpty()) return;
  QSaveFile file(fileName);
  // The empty list exports all orbits whatever is selected, in the table's order rather than the
  // view's.
  const QByteArray text = FOrbitTable->Text({}, true).toUtf8();
  // QSaveFile writes to a temporary file and puts it in place of fileName at commit, so a failed
  // open or write leaves an earlier file as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
    throw std::runtime_error(
        QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()).toStdString());
  FWindow.ShowTimedMessage(QStringLiteral("Saved %1").arg(QFileInfo(fileName).fileName()));
}

void TPeriodicOrbitsPanel::FitOrbitDock() {
  if (!FOrbitDock->isVisible()) return;
  // Every column whole: the header's length, the frame and the scroll bar.
  FOrbitView->resizeColumnsToContents();
  const int wanted = FOrbitView->horizontalHeader()->length() + 2 * FOrbitView->frameWidth() +
                     FOrbitView->verticalScrollBar()->sizeHint().width() + 4;
  QMainWindow& window = FWindow.Window();
  // The dock is widened here but not narrowed, and gets at most the window's width less 200
  // pixels, with 100 as the least limit: in a window 1000 wide, a wanted 900 becomes 800.
  const int most = std::max(100, window.width() - 200);  // the picture keeps some room
  if (FOrbitDock->width() < wanted)
    window.resizeDocks({FOrbitDock}, {std::min(wanted, most)}, Qt::Horizontal);
}

void TPeriodicOrbitsPanel::ShowOrbitDock() {
  if (FOrbitDock->isVisible()) return;
  // The window grows by the dock's width as far as the screen has room, so that the picture
  // keeps as much of its size as it can.
  QMainWindow& window = FWindow.Window();
  const int wanted = FOrbitView->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 100;
  // The room lies between the right edges of the window and the screen. With 800 wanted and 300
  // free, the window grows by 300 and the picture gives up the rest.
  const int room = window.screen() ? window.screen()->availableGeometry().right() -
                                         window.frameGeometry().right()
                                   : 0;
  // Shown before the fit, since FitOrbitDock does nothing for a hidden dock.
  FOrbitDock->show();
  if (room > 0) window.resize(window.width() + std::min(wanted, room), window.height());
  window.resizeDocks({FOrbitDock}, {wanted}, Qt::Horizontal);
  FitOrbitDock();
}

void TPeriodicOrbitsPanel::SelectPeriodicOrbit(int Orbit) {
  // A number outside the orbits, such as -1, clears the selection. In both cases the
  // selectionChanged handler updates FSelectedOrbit and asks for the repaint, so neither is done
  // here.
  if (Orbit < 0 || Orbit >= static_cast<int>(FOrbitTable->Orbits().size())) {
    FOrbitView->clearSelection();
    return;
  }
  const QModelIndex index = FOrbitProxy->mapFromSource(FOrbitTable->index(Orbit, 0));
  FOrbitView->selectRow(index.row());
  FOrbitView->scrollTo(index);
}

void TPeriodicOrbitsPanel::CentreOnPeriodicOrbit(int Orbit) {
  const std::vector<Analysis::TPeriodicOrbit>& orbits = FOrbitTable->Orbits();
  if (Orbit < 0 || Orbit >= static_cast<int>(orbits.size())) return;
  const Analysis::TPoint p = orbits[static_cast<std::size_t>(Orbit)].Points.at(0);
  TVisualizationControl2D& plot = FWindow.Plot();
  // The view keeps its size and moves until the orbit's first point is its middle: with X = 1 and
  // a width of 4 it spans -1 to 3.
  plot.SetView(p.X - plot.ViewWidth / 2, p.X + plot.ViewWidth / 2, p.Y - plot.ViewHeight / 2,
               p.Y + plot.ViewHeight / 2);
  FWindow.Invalidate();
}

std::optional<Analysis::TPeriodicOrbit> TPeriodicOrbitsPanel::SelectedOrbit() const {
  if (FSelectedOrbit < 0 || FSelectedOrbit >= int(FOrbitTable->Orbits().size()))
    return std::nullopt;
  return FOrbitTable->Orbits()[std::size_t(FSelectedOrbit)];
}

// ---- The scene and the frame ---------------------------------------------------------------

void TPeriodicOrbitsPanel::AddToScene(TScene& Scene) const {
  // The scene gets the request, not its results, and without a search Scene.Periodic is left as it
  // came. A Newton orbit goes in as one point and its period.
  if (FHavePeriodicSearch)
    Scene.Periodic = TScenePeriodic{FPeriodicRequest.PeriodMin,
                                    FPeriodicRequest.PeriodMax,
                                    {FPeriodicRequest.XMin, FPeriodicRequest.XMax,
                                     FPeriodicRequest.YMin, FPeriodicRequest.YMax}};
  Scene.NewtonOrbits = FNewtonOrbits;
}

void TPeriodicOrbitsPanel::AddToFrame(TSceneFrame& Frame) const {
  // The frame borrows the table's own vector, so it must not outlive the table; SelectedPeriodic
  // is an index into that vector, or -1.
  Frame.Periodic = &FOrbitTable->Orbits();
  Frame.SelectedPeriodic = FSelectedOrbit;
}

// ---- Search --------------------------------------------------------------------------------

void TPeriodicOrbitsPanel::aPeriodicOrbitsExecute() {
  // The last search's periods, in the current view.
  Analysis::TOrbitSearch initial;
  if (FHavePeriodicSearch) initial = FPeriodicRequest;
  const TVisualizationControl2D& plot = FWindow.Plot();
  initial.XMin = plot.XMin;
  initial.XMax = plot.XMax;
  initial.YMin = plot.YMin;
  initial.YMax = plot.YMax;
  TPeriodicOrbitsDialog dialog(&FWindow.Window(), initial);
  if (dialog.exec() != QDialog::Accepted) return;
  StartPeriodicSearch(dialog.Search());
  ShowOrbitDock();
}

void TPeriodicOrbitsPanel::StartPeriodicSearch(const Analysis::TOrbitSearch& Search) {
  // Remembered before the search starts, so the scene holds it and a change of angle can repeat it
  // even while it is still computing.
  FHavePeriodicSearch = true;
  FPeriodicRequest = Search;
  FOrbitTable->SetSearchOrbits({});
  FOrbitTable->SetStatus(kComputing);
  FWindow.ShowProgress();
  TPeriodicSearch::TRequest request;
  request.Angle = GetAngle();
  request.Search = Search;
  // The three callbacks change widgets, which Qt allows on the GUI thread alone, so they have to
  // be called there.
  request.Progress = [this](int done, int parts) { FWindow.Status().SetProgress(done, parts); };
  request.Done = [this](std::vector<Analysis::TPeriodicOrbit> orbits) {
    FOrbitTable->SetStatus(QString());
    FOrbitTable->SetSearchOrbits(std::move(orbits));
    FitOrbitDock();
    FWindow.HideProgress();
    FWindow.Invalidate();
  };
  request.Failed = [this](const QString& error) {
    FOrbitTable->SetStatus(QString());
    FWindow.Status().HideProgress(TStatusBar::TOutcome::OutOfMemory);
    FWindow.ReportError(error);
  };
  FPeriodicSearch->Start(std::move(request));
  FWindow.Invalidate();
}

void TPeriodicOrbitsPanel::ClearPeriodicOrbits() {
  // Stopped before the table is emptied, because Done would fill it again.
  FPeriodicSearch->Stop();
  // With the flag off, AddToScene leaves the search out and AngleChanged does not repeat it.
  FHavePeriodicSearch = false;
  FOrbitTable->Clear();
  FNewtonOrbits.clear();
  if (FSource.Cleared) FSource.Cleared();
  FWindow.Invalidate();
}

void TPeriodicOrbitsPanel::AngleChanged() {
  // Orbits belong to the map of one angle, so the Newton ones go too; just the search is run
  // again, with its old periods and window. Clear resets the model, and that drops the selection
  // and asks for a repaint.
  FOrbitTable->Clear();
  FNewtonOrbits.clear();
  if (FHavePeriodicSearch) StartPeriodicSearch(FPeriodicRequest);
}

void TPeriodicOrbitsPanel::Abort() {
  if (!FPeriodicSearch->Running()) return;
  FPeriodicSearch->Stop();
  // FHavePeriodicSearch stays set, so an aborted search remains in the scene and starts again when
  // the angle changes. The previous search's rows went when this one started, which leaves the
  // Newton orbits and this status.
  FOrbitTable->SetStatus(QStringLiteral("aborted"));
}

// ---- Find orbit here -----------------------------------------------------------------------

void TPeriodicOrbitsPanel::FindOrbitHere(TKvR X, TKvR Y) {
  // A point on a periodic orbit gives its period; only other points ask for one.
  if (const int own = PeriodOfPoint(X, Y); own > 0) {
    FindOrbitNear(X, Y, own);
    return;
  }
  // The box offers the period entered last and edits a copy of it, so a cancel leaves
  // FNewtonPeriod as it was.
  int period = FNewtonPeriod;
  if (!TMultiInputBox::InputInteger(&FWindow.Window(), QGuiApplication::applicationDisplayName(),
                                    QStringLiteral("Please enter the period of the orbit:"), 1,
                                    SceneLimits::MaxNewtonPeriod, period))
    return;
  FNewtonPeriod = period;
  FindOrbitNear(X, Y, period);
}

void TPeriodicOrbitsPanel::FindOrbitNear(TKvR X, TKvR Y, int Period) {
  const Analysis::TMap map(GetAngle());
  const Analysis::TNewtonResult result = Analysis::FindOrbitNear(map, {X, Y}, Period);
  if (!result.Ok) {
    FWindow.ShowTimedMessage(QStringLiteral("No orbit of period %1 found: %2")
                                 .arg(Period)
                                 .arg(QString::fromStdString(result.Reason)));
    return;
  }
  // An orbit the table holds already is selected rather than listed twice.
  const std::vector<Analysis::TPeriodicOrbit>& orbits = FOrbitTable->Orbits();
  int row = -1;
  // The same orbit may be listed from another starting point, so the new one's first point is
  // compared with each point of an orbit of equal period. The tolerance grows with the distance
  // from O: 1e-9 close to it, 4e-9 at distance 3.
  for (std::size_t i = 0; i < orbits.size() && row < 0; ++i) {
    if (orbits[i].Period != result.Orbit.Period) continue;
    for (const Analysis::TPoint& p : orbits[i].Points)
      if (std::hypot(p.X - result.Orbit.Points[0].X, p.Y - result.Orbit.Points[0].Y) <=
          1e-9L * (1 + std::hypot(p.X, p.Y)))
        row = static_cast<int>(i);
  }
  if (row < 0) {
    // The table and FNewtonOrbits take the orbit together, one for the dock and one for the scene.
    row = FOrbitTable->AddNewtonOrbit(result.Orbit);
    FNewtonOrbits.push_back(TSceneNewtonOrbit{
        double(result.Orbit.Points[0].X), double(result.Orbit.Points[0].Y), result.Orbit.Period});
  }
  ShowOrbitDock();
  // ShowOrbitDock returns early when the dock is already open, so the fit to the new row is asked
  // for here.
  FitOrbitDock();
  SelectPeriodicOrbit(row);
  FWindow.Invalidate();
  FSource.SceneEdited(QStringLiteral("Find orbit here"));
}

// Adds to the table alone. The scene's list is set through SetNewtonOrbits, so a caller needs both
// to keep the two in step.
void TPeriodicOrbitsPanel::AddNewtonOrbit(const Analysis::TPeriodicOrbit& Orbit) {
  FOrbitTable->AddNewtonOrbit(Orbit);
}

void TPeriodicOrbitsPanel::SetNewtonOrbits(std::vector<TSceneNewtonOrbit> Orbits) {
  FNewtonOrbits = std::move(Orbits);
}

int TPeriodicOrbitsPanel::PeriodOfPoint(TKvR X, TKvR Y) {
  const Analysis::TMap map(GetAngle());
  const Analysis::TPoint start{X, Y};
  Analysis::TPoint p = start;
  // Counts steps of the map until the point is back at its start, so the first hit is the smallest
  // period within the tolerance: a fixed point gives 1. The result 0 means no return within
  // MaxNewtonPeriod steps, and FindOrbitHere then asks the user.
  for (int period = 1; period <= SceneLimits::MaxNewtonPeriod; ++period) {
    p = map.Step(p);
    // A point that escapes ends the loop early; through the cast, a value too large for a double
    // counts as infinite.
    if (!std::isfinite(static_cast<double>(p.X)) || !std::isfinite(static_cast<double>(p.Y)))
      return 0;
    if (std::hypot(p.X - start.X, p.Y - start.Y) <= kPeriodicPointTolerance) return period;
  }
  return 0;
}
