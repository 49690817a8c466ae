/*
 * Keeps undo and redo as two stacks of whole scenes: going back or forward pushes the scene shown
 * onto one stack and shows the one popped from the other.
 */
#include "SceneDocument.h"

void TSceneDocument::Reset(const TScene& Scene) {
  FScene = Scene;
  FUndo.clear();
  FRedo.clear();
}

bool TSceneDocument::Record(const TScene& Scene, const QString& Name) {
  if (Scene == FScene) return false;
  FUndo.push_back({FScene, Name});
  // The 201st step pushes out the oldest.
  if (FUndo.size() > MaxSteps) FUndo.erase(FUndo.begin());
  FRedo.clear();
  FScene = Scene;
  return true;
}

const TScene& TSceneDocument::Undo() {
  TStep step = std::move(FUndo.back());
  FUndo.pop_back();
  FRedo.push_back({FScene, step.Name});
  FScene = std::move(step.Scene);
  return FScene;
}

const TScene& TSceneDocument::Redo() {
  TStep step = std::move(FRedo.back());
  FRedo.pop_back();
  FUndo.push_back({FScene, step.Name});
  FScene = std::move(step.Scene);
  return FScene;
}
