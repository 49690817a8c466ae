/*
 * Puts an orbit inspector in a dock of the window, with a checkable command to show it, and passes
 * orbits and angles on to it. CreateActions must come before Inspect, Clear, AngleChanged and
 * Abort, which use the inspector unchecked.
 */
#include "OrbitInspectorDock.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>

#include "HenonMap.h"
#include "OrbitInspector.h"
#include "WindowServices.h"

TOrbitInspectorDock::TOrbitInspectorDock(IWindowServices& Window) : FWindow(Window) {}

TOrbitInspectorDock::~TOrbitInspectorDock() {
  // The inspector belongs to the dock and the dock to the window, so it can outlive this object;
  // it is detached from the board here.
  if (FInspector) FInspector->SetBoard(nullptr);
}

void TOrbitInspectorDock::CreateActions(QMenu* Menu, QAction* After) {
  QMainWindow& window = FWindow.Window();
  aOrbitInspector = FWindow.MakeAction("aOrbitInspector", QStringLiteral("View"),
                                       QStringLiteral("Orbit i&nspector"));
  aOrbitInspector->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  aOrbitInspector->setCheckable(true);

  FDock = new QDockWidget(QStringLiteral("Orbit inspector"), &window);
  FDock->setObjectName(QStringLiteral("OrbitInspectorDock"));
  FInspector = new TOrbitInspector(FDock);
  FInspector->SetBoard(&FWindow.Board());
  FDock->setWidget(FInspector);
  window.addDockWidget(Qt::RightDockWidgetArea, FDock);
  connect(FDock, &QDockWidget::visibilityChanged, this, [this] {
    if (OnDockToggled) OnDockToggled();
  });
  FDock->hide();

  connect(aOrbitInspector, &QAction::triggered, this, [this](bool Checked) {
    FWindow.RunCommand([this, Checked] {
      FDock->setVisible(Checked);
      if (Checked) FInspector->setFocus();
    });
  });
  // The check follows the dock however it is closed. setChecked emits toggled, not triggered, so
  // the command does not run again.
  connect(FDock->toggleViewAction(), &QAction::toggled, aOrbitInspector, &QAction::setChecked);
  aOrbitInspector->setChecked(FDock->toggleViewAction()->isChecked());

  const QList<QAction*> items = Menu->actions();
  // An After not in the menu gives 0, and a last one gives the size; both append. With After at
  // index 2 of 5, the command goes before items[3].
  const qsizetype at = items.indexOf(After) + 1;
  Menu->insertAction(at > 0 && at < items.size() ? items[at] : nullptr, aOrbitInspector);
}

void TOrbitInspectorDock::Inspect(double X, double Y, int Length) {
  FInspector->Inspect(GetAngle(), X, Y, Length);
}

void TOrbitInspectorDock::Clear() { FInspector->Clear(); }

void TOrbitInspectorDock::AngleChanged(double Alpha) { FInspector->SetAngle(Alpha); }

void TOrbitInspectorDock::Abort() { FInspector->Abort(); }
