// The window's document: the scene the window shows and the steps it went through, for
// Edit → Undo and Redo. Each change of the scene a command makes is one step, named after the
// command ("Fade", "Set angle"); undoing a step gives the scene before it back, redoing it the
// scene after it. A change that leaves the scene as it was is no step.
#pragma once

#include <QString>
#include <vector>

#include "Scene.h"

class TSceneDocument {
 public:
  // The scene shown; no step is recorded for it.
  void Reset(const TScene& Scene);
  const TScene& Scene() const { return FScene; }
  // The scene shown changed without a step of its own (a new size of the plot, a scene shown
  // as the window could show it): the steps stay.
  void Replace(const TScene& Scene) { FScene = Scene; }

  // The scene after the command Name: a step when it differs from the one shown, after which
  // nothing is left to redo. True when it was one.
  bool Record(const TScene& Scene, const QString& Name);

  bool CanUndo() const { return !FUndo.empty(); }
  bool CanRedo() const { return !FRedo.empty(); }
  // The name of the step Undo (Redo) would take back (make again); empty when none.
  QString UndoName() const { return FUndo.empty() ? QString() : FUndo.back().Name; }
  QString RedoName() const { return FRedo.empty() ? QString() : FRedo.back().Name; }
  // The scene before the last step (after the step undone last), which becomes the one shown.
  // Call only when CanUndo (CanRedo).
  const TScene& Undo();
  const TScene& Redo();

  // Steps kept; the oldest go first.
  static constexpr std::size_t MaxSteps = 200;

 private:
  struct TStep {
    TScene Scene;  // the scene on the other side of the step
    QString Name;
  };
  TScene FScene;
  std::vector<TStep> FUndo, FRedo;
};
