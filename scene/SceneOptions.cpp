/*
 * Builds a scene in a local copy of the base or the defaults and writes it to the caller only at
 * the end, so a refused combination leaves the caller's scene untouched. The order matters: the
 * view is settled before the steps that depend on it, and the indicator map is decided before the
 * orbit options, which are read only without one.
 */
#include "SceneOptions.h"

#include <QSize>

#include "HenonMap.h"
#include "MainPicture.h"
#include "Random.h"
#include "SceneLimits.h"

namespace {

std::uint32_t DrawnSeed() {
  return (static_cast<std::uint32_t>(RandomInt(65536)) << 16) |
         static_cast<std::uint32_t>(RandomInt(65536));
}

}  // namespace

QString ApplySceneOptions(const TSceneOptions& Options, const TScene* Base, TScene& Scene) {
  const TSceneOptions& o = Options;
  const QSize size(o.Width, o.Height);
  TScene s;
  if (Base) {
    s = *Base;
  } else {
    s.Angle = GetAngle();
    s.Seed = DrawnSeed();
    s.PlotWidth = o.Width;
    s.PlotHeight = o.Height;
    s.View = MainPicture::FitView(MainPicture::DefaultView, size);
  }
  if (o.Angle) s.Angle = *o.Angle;
  if (o.Seed) s.Seed = *o.Seed;
  if (o.SizeGiven || !Base) {
    s.PlotWidth = o.Width;
    s.PlotHeight = o.Height;
    // A new size without a view drops the base's view for the default one, fitted to that size.
    if (!o.View && Base) s.View = MainPicture::FitView(MainPicture::DefaultView, size);
  }
  const bool viewGiven = o.View.has_value();
  if (viewGiven) s.View = *o.View;
  // The orbits clipped to the session's view only while that view is drawn.
  if (s.Deep && viewGiven) s.Deep->Clipped = false;

  // The indicator map is drawn in place of the orbits: the one asked for, or the session's
  // unless the options ask for orbits of their own kind.
  const bool orbitsAsked = o.ColourBy || o.Length || o.ShadeGiven;
  if (o.Field) {
    s.IndicatorMap = TSceneIndicatorMap{*o.Field, o.Steps.value_or(DefaultFieldSteps)};
  } else if (s.IndicatorMap && !orbitsAsked) {
    if (o.Steps) s.IndicatorMap->Steps = *o.Steps;
  } else {
    s.IndicatorMap.reset();
  }
  if (!s.IndicatorMap) {
    // A streamed base stays streamed at any length. Otherwise 100000 is still stored, and 100001
    // turns to streaming.
    if (o.Length) {
      if (s.Deep)
        s.Deep->Length = *o.Length;
      else if (*o.Length <= SceneLimits::MaxOrbitLength)
        s.Length = *o.Length;
      else
        s.Deep = TSceneDeep{*o.Length, false};
    }
    if (o.ShadeGiven) s.DensityShading = o.ShadeDensity;
    if (o.ColourBy) {
      s.ColourBy = o.ColourBy;
      s.ColourBySteps = o.Steps.value_or(0);
    } else if (o.Steps) {
      s.ColourBy.reset();
      s.ColourBySteps = 0;
    }
    // Zero steps stand for the orbit length, which may exceed what an indicator accepts.
    if (s.ColourBy && s.ColourBySteps == 0 &&
        s.DetailedLength() > SceneLimits::MaxIndicatorSteps)
      return QStringLiteral("--colour-by: the orbit length %1 is not from 1 to %2; give --steps")
          .arg(s.DetailedLength())
          .arg(SceneLimits::MaxIndicatorSteps);
  }
  if (o.ManifoldArc) s.Manifolds = TSceneManifolds{true, 0, 0, 1, *o.ManifoldArc, true, true};
  // The search window is the view as settled above.
  if (o.Periodic) s.Periodic = TScenePeriodic{(*o.Periodic)[0], (*o.Periodic)[1], s.View};
  if (o.Frame) s.FramedAxes = true;
  Scene = s;
  return QString();
}
