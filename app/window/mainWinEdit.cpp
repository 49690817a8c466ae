// The main window's Edit menu: Undo and Redo step through the changes of the scene the window
// shows (angle, lengths, fades, picks, overlays, colours, a settled view), each named after the
// command that made it. A change of the plot's size alone is no step, and undoing keeps the
// plot's size: the scene's view is fitted to it.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "VisualizationControl2D.h"
#include "mainWin.h"

namespace {

// "&Set angle..." as "Set angle".
QString StepName(QString Caption) {
  Caption.remove(QLatin1Char('&'));
  if (Caption.endsWith(QStringLiteral("..."))) Caption.chop(3);
  return Caption;
}

}  // namespace

void TfrmMain::CreateEditActions() {
  const QString edit = QStringLiteral("Edit");
  aUndo = MakeAction("aUndo", edit, QStringLiteral("&Undo"));
  aUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  aRedo = MakeAction("aRedo", edit, QStringLiteral("&Redo"));
  aRedo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  connect(aUndo, &QAction::triggered, this, [this] {
    EndPendingClose();
    RunGuarded([this] { aUndoExecute(); });
  });
  connect(aRedo, &QAction::triggered, this, [this] {
    EndPendingClose();
    RunGuarded([this] { aRedoExecute(); });
  });
  // Every other command is a step when it changed the scene (after its own handler ran).
  for (QAction* action : findChildren<QAction*>()) {
    if (action == aUndo || action == aRedo) continue;
    connect(action, &QAction::triggered, this,
            [this, action] { SceneEdited(StepName(action->text())); });
  }
  // Before Help, so that the menus of the picture keep their places.
  QMenuBar* bar = menuBar();
  auto* menu = new QMenu(QStringLiteral("&Edit"), bar);
  menu->setObjectName(QStringLiteral("EditMenu"));
  menu->addActions({aUndo, aRedo});
  bar->insertMenu(bar->actions().last(), menu);
  UpdateUndoActions();
}

void TfrmMain::SceneEdited(const QString& Name) {
  if (FApplyingScene || !FDocumentStarted) return;
  const TScene now = CurrentSession();
  const TScene& was = FDocument.Scene();
  if (now.PlotWidth != was.PlotWidth || now.PlotHeight != was.PlotHeight)
    FDocument.Replace(now);  // a new size of the plot is no step
  else if (!FDocument.Record(now, Name))
    return;
  UpdateUndoActions();
}

void TfrmMain::StartDocument() {
  FDocument.Reset(CurrentSession());
  FDocumentStarted = true;
  UpdateUndoActions();
}

void TfrmMain::UpdateUndoActions() {
  aUndo->setEnabled(FDocument.CanUndo());
  aRedo->setEnabled(FDocument.CanRedo());
  aUndo->setText(FDocument.CanUndo() ? QStringLiteral("&Undo %1").arg(FDocument.UndoName())
                                     : QStringLiteral("&Undo"));
  aRedo->setText(FDocument.CanRedo() ? QStringLiteral("&Redo %1").arg(FDocument.RedoName())
                                     : QStringLiteral("&Redo"));
}

void TfrmMain::ShowScene(TScene Scene) {
  const TVisualizationControl2D& plot = *VisualizationControl2D1;
  const int width = plot.FrameWidth(), height = plot.FrameHeight();
  if (width > 0 && height > 0 && (Scene.PlotWidth != width || Scene.PlotHeight != height)) {
    Scene.View = MainPicture::FitView(Scene.View, QSize(width, height));
    Scene.PlotWidth = width;
    Scene.PlotHeight = height;
  }
  FApplyingScene = true;
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } done{FApplyingScene};
  ApplySession(Scene);
}

void TfrmMain::aUndoExecute() {
  if (!FDocument.CanUndo()) return;
  ShowScene(FDocument.Undo());
  FDocument.Replace(CurrentSession());
  UpdateUndoActions();
}

void TfrmMain::aRedoExecute() {
  if (!FDocument.CanRedo()) return;
  ShowScene(FDocument.Redo());
  FDocument.Replace(CurrentSession());
  UpdateUndoActions();
}
