/*
 * Copies the parsed command-line options into a scene option record, with the angle of frame 0
 * when one is given, and leaves it to ApplySceneOptions to lay them over the base and report an
 * error.
 */
#include "RenderScene.h"

#include "SceneOptions.h"

QString SceneFromOptions(const TProgramOptions& Options, const TScene* Base, TScene& Scene) {
  const TProgramOptions& o = Options;
  TSceneOptions scene;
  if (o.AngleFrom) scene.Angle = FrameAngle(o, 0);
  scene.Seed = o.Seed;
  scene.Width = o.Size.width();
  scene.Height = o.Size.height();
  scene.SizeGiven = o.SizeGiven;
  scene.View = o.View;
  scene.Length = o.Length;
  scene.ShadeGiven = o.ShadeGiven;
  scene.ShadeDensity = o.ShadeDensity;
  scene.Field = o.Field;
  scene.ColourBy = o.ColourBy;
  scene.Steps = o.Steps;
  scene.ManifoldArc = o.ManifoldArc;
  scene.Periodic = o.Periodic;
  scene.Frame = o.Frame;
  return ApplySceneOptions(scene, Base, Scene);
}
