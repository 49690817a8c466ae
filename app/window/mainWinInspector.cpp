// The main window's orbit inspector: the dock with the facts of the orbit of the last pick
// (Compute → Specific orbit, Animated specific orbit), shown and hidden by View → Orbit
// inspector.
#include <QAction>
#include <QDockWidget>
#include <QMenu>

#include "HenonMap.h"
#include "OrbitInspector.h"
#include "mainWin.h"

void TfrmMain::CreateOrbitInspector() {
  aOrbitInspector =
      MakeAction("aOrbitInspector", QStringLiteral("View"), QStringLiteral("Orbit i&nspector"));
  aOrbitInspector->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  aOrbitInspector->setCheckable(true);

  FInspectorDock = new QDockWidget(QStringLiteral("Orbit inspector"), this);
  FInspectorDock->setObjectName(QStringLiteral("OrbitInspectorDock"));
  FInspector = new TOrbitInspector(FInspectorDock);
  FInspector->SetBoard(&FJobBoard);
  FInspectorDock->setWidget(FInspector);
  addDockWidget(Qt::RightDockWidgetArea, FInspectorDock);
  connect(FInspectorDock, &QDockWidget::visibilityChanged, this, [this] { FDockToggled = true; });
  FInspectorDock->hide();

  // The command shows and hides the dock; the dock's own state (its close button included)
  // keeps the command's check mark.
  connect(aOrbitInspector, &QAction::triggered, this, [this](bool Checked) {
    EndPendingClose();
    FInspectorDock->setVisible(Checked);
    if (Checked) FInspector->setFocus();
  });
  connect(FInspectorDock->toggleViewAction(), &QAction::toggled, aOrbitInspector,
          &QAction::setChecked);
  aOrbitInspector->setChecked(FInspectorDock->toggleViewAction()->isChecked());

  // On the View menu, after the line of symmetry.
  for (QObject* object : aSymmetry->associatedObjects()) {
    auto* menu = qobject_cast<QMenu*>(object);
    if (!menu) continue;
    const QList<QAction*> items = menu->actions();
    const qsizetype at = items.indexOf(aSymmetry) + 1;
    menu->insertAction(at < items.size() ? items[at] : nullptr, aOrbitInspector);
  }
}

void TfrmMain::InspectOrbit(double X, double Y, int Length) {
  FInspector->Inspect(GetAngle(), X, Y, Length);
}
