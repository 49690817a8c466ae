// TOrbitExport: Image → Export orbits writes the picked orbits (CSV) or the picture's stored
// set (NumPy .npy or CSV) for other programs (PointExport.h). The stored set, up to some
// hundred million points, is written from a snapshot on a thread of its own while the window
// answers: the window's sets change meanwhile as they would without it.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "KvStruct.h"
#include "PointExport.h"

class QAction;
class QMenu;
class IWindowServices;

// What Export orbits reads of the window.
struct TOrbitExportSource {
  // The picked orbits, in pick order.
  std::function<const std::vector<TPickedOrbit>&()> PickedOrbits;
  // The picture's orbits are drawn as they are computed, not stored (deep mode).
  std::function<bool()> Streamed;
  // The stored set on show (the detailed one once it is there, else the quick one), and where
  // each of its orbits ends.
  std::function<const TKvSet&()> ShownSet;
  std::function<const std::vector<std::size_t>&()> ShownSetEnds;
  // The status bar's single message: set it, and read it (empty while the bar shows panels).
  std::function<void(const QString& Text)> SetStatusText;
  std::function<QString()> StatusText;
  // The folder of the files last chosen, shared with the window's other files.
  std::function<QString()> Folder;
  std::function<void(const QString& Folder)> SetFolder;
};

class TOrbitExport : public QObject {
 public:
  TOrbitExport(IWindowServices& Window, TOrbitExportSource Source);
  // A set being written is written whole before it goes.
  ~TOrbitExport() override;

  // The command, at the end of Image.
  void CreateActions(QMenu* Image);

  void aExportOrbitsExecute();
  // A stored set is still being written on the export's thread, or its outcome not yet shown.
  bool PointsBeingWritten() const { return FPointsExport != nullptr; }

 private:
  void WaitForPointsExport();
  void PointsExported();

  IWindowServices& FWindow;
  TOrbitExportSource FSource;
  QAction* aExportOrbits = nullptr;
  struct TPointsExport {
    std::thread Thread;
    QString FileName;
    QString Error;                  // set by the thread before Done: empty when written
    std::atomic<bool> Done{false};  // the thread has finished
  };
  std::unique_ptr<TPointsExport> FPointsExport;
};
