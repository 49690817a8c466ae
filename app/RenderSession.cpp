/*
 * Completes the render options from a saved session and draws over a picture what those options
 * cannot hold. MergeSessionOptions fills what the command line left open and puts the rest into
 * Extras, whose orbits and manifolds are in the form the two Paint functions take.
 * PaintSessionOrbits follows the map's current angle, so that has to be set before the call, while
 * PaintSessionManifolds builds its own map from Alpha.
 */
#include "RenderSession.h"

#include <QPainter>

#include "AnalysisDialogs.h"
#include "DrawJobs.h"
#include "HenonMap.h"
#include "ManifoldCurves.h"
#include "Manifolds.h"
#include "OrbitGrid.h"
#include "PeriodicOrbits.h"
#include "PlotItems.h"
#include "PlotMap.h"
#include "PlotPainter.h"
#include "RenderAnalysis.h"

QString MergeSessionOptions(const TSession& Session, TProgramOptions& Options,
                            TSessionRender& Extras) {
  const TSession& s = Session;
  TProgramOptions& o = Options;
  // AngleFrom stands for the whole range: without it both ends become the session's angle, so a
  // single angle is drawn.
  if (!o.AngleFrom) {
    o.AngleFrom = s.Angle;
    o.AngleTo = s.Angle;
  }
  if (!o.Seed) o.Seed = s.Seed;
  const bool viewGiven = o.View.has_value();
  if (!viewGiven) o.View = s.View;
  if (!o.SizeGiven) o.Size = QSize(s.PlotWidth, s.PlotHeight);
  // The session's indicator map is drawn in place of the orbits unless the command line asks
  // for orbits of its own kind.
  const bool orbitsAsked = o.ColourBy || o.Length || o.ShadeGiven;
  if (!o.Field && s.IndicatorMap && !orbitsAsked) {
    o.Field = s.IndicatorMap->Indicator;
    if (!o.Steps) o.Steps = s.IndicatorMap->Steps;
  }
  // Remembered before o.View is filled, because afterwards a view from the command line and one
  // from the session look the same.
  if (!o.Field) {
    // The streamed picture's length, when there is one, goes before the session's ordinary length.
    if (!o.Length) o.Length = s.Deep ? s.Deep->Length : s.Length;
    if (!o.ShadeGiven) o.ShadeDensity = s.DensityShading;
    if (!o.ColourBy && !o.Steps) o.ColourBy = s.ColourBy;
    Extras.Orbits = s.Orbits;
    Extras.Fades = s.Fades;
    // The orbits clipped to the session's view only while that view is drawn.
    Extras.Clipped = s.Deep && s.Deep->Clipped && !viewGiven;
    // Without --steps the orbit length has to lie within the indicator's step limit. Options is
    // already partly filled when this refusal returns.
    if (o.ColourBy && !o.Steps && *o.Length > MaxIndicatorSteps)
      return QStringLiteral("--colour-by: the orbit length %1 is not from 1 to %2; give --steps")
          .arg(*o.Length)
          .arg(MaxIndicatorSteps);
  }
  if (!o.ManifoldArc && s.Manifolds) {
    Extras.Manifolds = s.Manifolds;
    Extras.UnstableRgb = s.UnstableRgb;
    Extras.StableRgb = s.StableRgb;
  }
  // The search window is taken only together with the session's periods; periods from the command
  // line leave PeriodicWindow empty.
  if (!o.Periodic && s.Periodic) {
    o.Periodic = std::array<int, 2>{s.Periodic->PeriodMin, s.Periodic->PeriodMax};
    Extras.PeriodicWindow = s.Periodic->Window;
  }
  return QString();
}

std::vector<TColor> FadedGridColours(std::uint32_t Seed, int Fades) {
  const std::vector<int> drawn = TOrbitGrid::DrawColours(Seed);
  std::vector<TColor> colours(drawn.size());
  for (std::size_t k = 0; k < drawn.size(); ++k) {
    std::uint32_t c = std::uint32_t(drawn[k]);
    // One fade halves the three channels at once. The mask clears the bit that each channel's
    // shift drops into its lower neighbour: 0x00FF00 becomes 0x007F80, then 0x007F00.
    for (int f = 0; f < Fades; ++f) c = (c >> 1) & 0x7F7F7Fu;
    colours[k] = c;
  }
  return colours;
}

void PaintSessionOrbits(QImage& Picture, const std::array<TKvR, 4>& View,
                        const std::vector<TSessionOrbit>& Orbits) {
  if (Orbits.empty()) return;
  TKvSet points;
  for (const TSessionOrbit& start : Orbits) {
    TKvSet orbit;
    ComputeOrbit(TMapPoint{start.X, start.Y}, start.Length, static_cast<int>(start.Colour), orbit);
    // The union goes into a set of its own and is then moved back, so points is not written while
    // it is being read.
    TKvSet merged;
    SetUnion(points, orbit, merged);
    points = std::move(merged);
  }
  TPlotItems items;
  // The painter gets the address of the local set, so points has to outlive the painting below.
  items.OnPointSetRequest = [&points](const QString&, PKvSet& set) { set = &points; };
  TDrawJob2D job{};
  job.Name = MainPicture::OrbitJob;
  job.Kind = diColoredPointSet;
  const TPlotMap map(MakeViewState2D(View[0], View[1], View[2], View[3]), Picture.width(),
                     Picture.height());
  TPlotPainter painter;
  painter.PaintJob(Picture, map, items, job);
  painter.Release();
}

bool PaintSessionManifolds(QImage& Picture, const std::array<TKvR, 4>& View, double Alpha,
                           const TSessionManifolds& Manifolds, std::uint32_t UnstableRgb,
                           std::uint32_t StableRgb, int Threads, const std::atomic<bool>* Stop) {
  const Analysis::TMap map(Alpha);
  std::optional<Analysis::TPeriodicOrbit> orbit;
  // The fixed point at the origin is passed over by exact comparison; of several others the last
  // would be kept.
  if (Manifolds.OfH) {
    for (const Analysis::TPeriodicOrbit& o : Analysis::FixedPoints(map))
      if (o.Points[0].X != 0 || o.Points[0].Y != 0) orbit = o;
  } else {
    const Analysis::TNewtonResult found =
        Analysis::FindOrbitNear(map, {Manifolds.X, Manifolds.Y}, Manifolds.Period);
    if (found.Ok) orbit = found.Orbit;
  }
  // True means "not stopped", so an orbit that is missing or not hyperbolic does not end the
  // render.
  if (!orbit || orbit->Kind != Analysis::EOrbitKind::Hyperbolic) return true;
  Analysis::TManifoldRequest request;
  request.Params.ArcLength = Manifolds.Arc;
  request.Unstable = Manifolds.Unstable;
  request.Stable = Manifolds.Stable;
  request.Threads = Threads;
  // QColor ignores the top byte of a QRgb, so 0xE62828 gives an opaque colour although its alpha
  // byte is 0.
  return PaintGrownManifolds(Picture, View, map, *orbit, request, QColor(QRgb(UnstableRgb)),
                             QColor(QRgb(StableRgb)), Stop);
}
