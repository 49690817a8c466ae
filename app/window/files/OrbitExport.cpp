/*
 * Checks that there is something to export, asks for a file and a type, then takes one of two
 * paths. Picked orbits are written at once on the calling thread; a stored set is copied and
 * written by a thread of its own. That thread leaves its outcome in the TPointsExport it was
 * given, sets Done and queues PointsExported, which tells the user on the window's thread.
 * FPointsExport is read and changed on the window's thread alone, and holds one export at a time.
 */
#include "OrbitExport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <exception>
#include <stdexcept>

#include "JobRunner.h"
#include "WindowServices.h"

namespace {

// These texts are also the keys of the choice: the dialog returns the selected one, and comparing
// it with them decides the suggested name, the extension and the writer.
const QString kPickedFilter = QStringLiteral("Picked orbits (*.csv)");
const QString kSetNpyFilter = QStringLiteral("All orbits, NumPy (*.npy)");
const QString kSetCsvFilter = QStringLiteral("All orbits (*.csv)");

const char* const kNoPickedOrbits =
    "There are no picked orbits to export: pick one with Compute → Specific orbit first.";
const char* const kNoSet = "The picture has no orbits to export yet.";
const char* const kDeepSet =
    "The picture's orbits are drawn as they are computed and not stored (the orbit length is "
    "beyond what memory holds): `quadrelle render --points FILE` writes them.";

}  // namespace

TOrbitExport::TOrbitExport(IWindowServices& Window, TOrbitExportSource Source)
    : FWindow(Window), FSource(std::move(Source)) {}

TOrbitExport::~TOrbitExport() {
  WaitForPointsExport();  // a set being written is written whole
  // The PointsExported queued by the thread is dropped with this object, so the busy cursor of an
  // unfinished export is taken back here.
  if (FPointsExport) QApplication::restoreOverrideCursor();
}

void TOrbitExport::CreateActions(QMenu* Image) {
  aExportOrbits = FWindow.MakeAction("aExportOrbits", QStringLiteral("Image"),
                                     QStringLiteral("Export or&bits..."));
  connect(aExportOrbits, &QAction::triggered, this,
          [this] { FWindow.RunCommand([this] { aExportOrbitsExecute(); }); });
  Image->addAction(aExportOrbits);
}

void TOrbitExport::aExportOrbitsExecute() {
  // The set on show: the detailed one once it is there, else the quick one.
  auto shownSet = [this]() -> const TKvSet& { return FSource.ShownSet(); };
  // With picked orbits the dialog opens even when the set is streamed or empty, so both conditions
  // are tested again once a set type has been chosen.
  const bool picked = !FSource.PickedOrbits().empty();
  if (!picked && FSource.Streamed()) throw std::runtime_error(kDeepSet);
  if (!picked && shownSet().RealVectors.empty())
    throw std::runtime_error(
        "There are no orbits to export: pick an orbit with Compute → "
        "Specific orbit, or wait for the picture's orbits.");

  QFileDialog dialog(&FWindow.Window(), QStringLiteral("Export orbits"));
  dialog.setObjectName(QStringLiteral("ExportOrbitsDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilters({kPickedFilter, kSetNpyFilter, kSetCsvFilter});
  const QString first = picked ? kPickedFilter : kSetNpyFilter;
  dialog.selectNameFilter(first);
  auto nameOf = [](const QString& filter) {
    return filter == kPickedFilter   ? QStringLiteral("orbits.csv")
           : filter == kSetNpyFilter ? QStringLiteral("points.npy")
                                     : QStringLiteral("points.csv");
  };
  auto suffixOf = [](const QString& filter) {
    return filter == kSetNpyFilter ? QStringLiteral("npy") : QStringLiteral("csv");
  };
  // Qt appends this suffix to a name typed without one: "run" becomes "run.npy" under the NumPy
  // type and passes the extension check below.
  dialog.setDefaultSuffix(suffixOf(first));
  // Another type gives the name in the box its extension (the suggested names their own).
  connect(
      &dialog, &QFileDialog::filterSelected, &dialog,
      [&dialog, &suffixOf, &nameOf](const QString& filter) {
        dialog.setDefaultSuffix(suffixOf(filter));
        const QStringList files = dialog.selectedFiles();
        // With no name in the box the dialog gives its folder, which must not be turned into a
        // file name.
        if (files.isEmpty() || QFileInfo(files.first()).isDir()) return;
        // Only the last extension goes: "run.v2.csv" switched to NumPy becomes "run.v2.npy", while
        // the suggested "orbits.csv" becomes "points.npy".
        const QString base = QFileInfo(files.first()).completeBaseName();
        const bool suggested = base == QLatin1String("orbits") || base == QLatin1String("points");
        dialog.selectFile(suggested ? nameOf(filter) : base + QLatin1Char('.') + suffixOf(filter));
      });
  if (!FSource.Folder().isEmpty()) dialog.setDirectory(FSource.Folder());
  dialog.selectFile(nameOf(first));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString fileName = dialog.selectedFiles().first();
  const QString filter = dialog.selectedNameFilter();
  FSource.SetFolder(QFileInfo(fileName).absolutePath());
  // The kind is the filter's; a name typed with the other extension is refused, so that a file
  // never holds another format than its name says.
  if (QFileInfo(fileName).suffix().compare(suffixOf(filter), Qt::CaseInsensitive) != 0)
    throw std::runtime_error(
        QStringLiteral("\"%1\" does not end in .%2, the extension of the type chosen (%3).")
            .arg(QDir::toNativeSeparators(fileName), suffixOf(filter), filter)
            .toStdString());

  // What was there when the dialog opened may have gone meanwhile.
  if (filter == kPickedFilter) {
    if (FSource.PickedOrbits().empty()) throw std::runtime_error(kNoPickedOrbits);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors stack, so the one set above has to be popped on the failing path as well.
    try {
      WritePickedOrbitsCsv(fileName, FSource.PickedOrbits());
    } catch (...) {
      QApplication::restoreOverrideCursor();
      throw;
    }
    QApplication::restoreOverrideCursor();
    FWindow.ShowTimedMessage(QStringLiteral("Saved %1").arg(QFileInfo(fileName).fileName()));
    return;
  }
  if (FSource.Streamed()) throw std::runtime_error(kDeepSet);
  const TKvSet& set = shownSet();
  if (set.RealVectors.empty()) throw std::runtime_error(kNoSet);

  // Blocks until an earlier set is written. Its Done is then certain to be set, so PointsExported
  // empties FPointsExport for the new job; the call that thread had queued later finds no job, or
  // one it may report only if Done.
  WaitForPointsExport();
  PointsExported();  // the outcome of an earlier export first
  auto job = std::make_unique<TPointsExport>();
  job->FileName = fileName;
  TPointsExport* state = job.get();
  // The thread writes a snapshot of the set and its orbits' ends, so that a set arriving
  // meanwhile (a new angle, a fade) replaces the window's without waiting for the file.
  auto points = std::make_shared<const TKvRealVectorList>(set.RealVectors);
  auto ends = std::make_shared<const std::vector<std::size_t>>(FSource.ShownSetEnds());
  QApplication::setOverrideCursor(Qt::BusyCursor);
  FSource.SetStatusText(QStringLiteral("Writing %1...").arg(QFileInfo(fileName).fileName()));
  try {
    state->Thread = std::thread([this, state, points, ends] {
      try {
        WritePoints(state->FileName, *points, *ends);
      } catch (const std::exception& error) {
        state->Error = QString::fromStdString(error.what());
      }
      // The last use of state: once Done is set, PointsExported may destroy the job. Error has to
      // be written before it.
      state->Done = true;
      QMetaObject::invokeMethod(
          this, [this] { PointsExported(); }, Qt::QueuedConnection);
    });
  } catch (...) {  // no thread could be started
    QApplication::restoreOverrideCursor();
    FSource.SetStatusText(QString());
    throw;
  }
  // The queued PointsExported cannot run before this, since it needs the event loop of the thread
  // now in this function. The move leaves the job at the same address, so state stays valid; had
  // the thread not started, FPointsExport would still be null.
  FPointsExport = std::move(job);
}

void TOrbitExport::WaitForPointsExport() {
  if (FPointsExport && FPointsExport->Thread.joinable()) FPointsExport->Thread.join();
}

void TOrbitExport::PointsExported() {
  if (!FPointsExport || !FPointsExport->Done) return;
  // Taken out first, so PointsBeingWritten is already false while the outcome is shown.
  const std::unique_ptr<TPointsExport> done = std::move(FPointsExport);
  JoinLater(std::move(done->Thread));  // it has ended: joined off the GUI thread
  QApplication::restoreOverrideCursor();
  // Cleared only if it is still this export's text; a message set since then stays.
  if (FSource.StatusText() ==
      QStringLiteral("Writing %1...").arg(QFileInfo(done->FileName).fileName()))
    FSource.SetStatusText(QString());
  if (!done->Error.isEmpty())
    FWindow.ReportError(done->Error);
  else
    FWindow.ShowTimedMessage(QStringLiteral("Saved %1").arg(QFileInfo(done->FileName).fileName()));
}
