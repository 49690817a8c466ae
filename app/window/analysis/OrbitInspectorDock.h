// TOrbitInspectorDock: the window's orbit inspector, View → Orbit inspector. Its dock holds the
// facts of the orbit of the last pick (Compute → Specific orbit, Animated specific orbit),
// computed on the window's board and recomputed for a new angle; the command shows and hides
// the dock, and the dock's own state (its close button included) keeps the command's check
// mark.
#pragma once

#include <QObject>
#include <functional>

class QAction;
class QDockWidget;
class QMenu;
class TOrbitInspector;
class IWindowServices;

class TOrbitInspectorDock : public QObject {
 public:
  explicit TOrbitInspectorDock(IWindowServices& Window);
  // The facts' computation leaves the board (the dock, and the inspector with it, outlive
  // this object and the board as the window goes).
  ~TOrbitInspectorDock() override;

  // The command, on Menu after After; the dock, hidden, on the window's right.
  void CreateActions(QMenu* Menu, QAction* After);

  // The orbit of Length steps from (X, Y) at the current angle goes to the inspector.
  void Inspect(double X, double Y, int Length);
  // No orbit inspected any more.
  void Clear();
  // The inspected orbit's facts at the new angle Alpha, from the same start.
  void AngleChanged(double Alpha);
  // Abort: the facts being computed are not computed.
  void Abort();

  QDockWidget* Dock() const { return FDock; }
  // Called whenever the dock is shown or hidden (the window's layout changes).
  std::function<void()> OnDockToggled;

 private:
  IWindowServices& FWindow;
  QAction* aOrbitInspector = nullptr;
  QDockWidget* FDock = nullptr;
  TOrbitInspector* FInspector = nullptr;
};
