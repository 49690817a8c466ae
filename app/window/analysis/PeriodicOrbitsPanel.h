// TPeriodicOrbitsPanel: the window's periodic orbits. Analysis → Periodic orbits searches for
// the symmetric periodic orbits of a window of the plane on a thread of the window's board, made
// again for each angle; Analysis → Find orbit here runs Newton's method from a clicked point.
// Their orbits are listed in a dock's table (copied, exported as CSV, the one selected
// highlighted on the picture) and drawn over the picture.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "KvStruct.h"
#include "PeriodicOrbits.h"
#include "Scene.h"

class QAction;
class QDockWidget;
class QMenu;
class QTableView;
class IWindowServices;
class TPeriodicOrbitProxy;
class TPeriodicOrbitTable;
class TPeriodicSearch;
struct TSceneFrame;

// What the periodic orbits ask of the window.
struct TPeriodicOrbitsSource {
  // Find orbit here: the window's pick of a point begins (FindOrbitHere takes it).
  std::function<void()> BeginPick;
  // The scene changed by the command Name: a step of the document.
  std::function<void(const QString& Name)> SceneEdited;
  // The folder of the files last chosen, shared with the window's other files.
  std::function<QString()> Folder;
  // The orbits were cleared: a scene's Newton orbits still being found are not to be taken.
  std::function<void()> Cleared;
};

class TPeriodicOrbitsPanel : public QObject {
 public:
  TPeriodicOrbitsPanel(IWindowServices& Window, TPeriodicOrbitsSource Source);
  // Stops and joins the search's threads (the dock and the table stay the window's).
  ~TPeriodicOrbitsPanel() override;

  // The commands, on Analysis; the dock, hidden, on the window's right.
  void CreateActions(QMenu* Analysis);

  // Searches for the symmetric periodic orbits of Search at the current angle on a thread
  // (superseding a running search); the table shows "computing…" until they arrive. The
  // search is made again whenever the angle changes.
  void StartPeriodicSearch(const Analysis::TOrbitSearch& Search);
  // Newton's method from Point for an orbit of period Period at the current angle: the orbit is
  // added to the table and selected, or the status bar tells why none was found.
  void FindOrbitNear(TKvR X, TKvR Y, int Period);
  // Find orbit here at (X, Y): a point on a periodic orbit gives its period; for other points
  // the period is asked for.
  void FindOrbitHere(TKvR X, TKvR Y);
  // The least period (up to the longest Newton's method takes) after which the orbit of (X, Y)
  // comes back within kPeriodicPointTolerance of it; 0 when it does not.
  static int PeriodOfPoint(TKvR X, TKvR Y);
  static constexpr double kPeriodicPointTolerance = 1e-9;
  // A scene's orbit found again by Newton's method, listed in the table; the scene's Newton
  // orbits as they are held.
  void AddNewtonOrbit(const Analysis::TPeriodicOrbit& Orbit);
  void SetNewtonOrbits(std::vector<TSceneNewtonOrbit> Orbits);
  // The periodic orbits go from the table and the picture; the running search stops.
  void ClearPeriodicOrbits();
  // The table's selected rows (all when none) on the clipboard as tab separated text, or all of
  // them in a CSV file chosen in the file dialog.
  void CopyPeriodicOrbits();
  void ExportPeriodicOrbitsCsv();
  // Selects the table's row of the orbit with index Orbit (in the table's model) and
  // highlights it; -1 selects none.
  void SelectPeriodicOrbit(int Orbit);
  // The view centred on the first point of the orbit with index Orbit, its size kept.
  void CentreOnPeriodicOrbit(int Orbit);
  // The orbit selected in the table, if any.
  std::optional<Analysis::TPeriodicOrbit> SelectedOrbit() const;
  // Shows the dock, the window wider by its width where the screen has room.
  void ShowOrbitDock();

  // The scene's search and Newton orbits.
  void AddToScene(TScene& Scene) const;
  // The orbits' layer of the plot's frame.
  void AddToFrame(TSceneFrame& Frame) const;
  // A new angle: the orbits of the old map go, the search is made again.
  void AngleChanged();
  // Abort: a running search stops, and the table says so.
  void Abort();

  QDockWidget* Dock() const { return FOrbitDock; }
  // Called whenever the dock is shown or hidden (the window's layout changes).
  std::function<void()> OnDockToggled;

  void aPeriodicOrbitsExecute();

 private:
  friend class TMainWindowProbe;

  // The dock shown widens (as far as the window allows) until no column of the table is cut.
  void FitOrbitDock();
  QList<int> SelectedPeriodicRows() const;

  IWindowServices& FWindow;
  TPeriodicOrbitsSource FSource;
  QAction* aPeriodicOrbits = nullptr;
  QAction* aFindOrbit = nullptr;
  // The search on its thread, the last search asked for (made again for a new angle), the dock
  // with the table of the orbits and the orbit highlighted.
  TPeriodicSearch* FPeriodicSearch = nullptr;  // owned
  bool FHavePeriodicSearch = false;
  Analysis::TOrbitSearch FPeriodicRequest;
  QDockWidget* FOrbitDock = nullptr;
  QTableView* FOrbitView = nullptr;
  TPeriodicOrbitTable* FOrbitTable = nullptr;
  TPeriodicOrbitProxy* FOrbitProxy = nullptr;
  int FSelectedOrbit = -1;  // index into FOrbitTable's orbits, or -1
  int FNewtonPeriod = 1;    // the period "Find orbit here" asked for last
  // The orbits "Find orbit here" added to the table, as the scene holds them.
  std::vector<TSceneNewtonOrbit> FNewtonOrbits;
};
